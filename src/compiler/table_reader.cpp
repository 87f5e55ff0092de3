#include "compiler/table_reader.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "common/text.hpp"
#include "compiler/build_error.hpp"

namespace tessaro {

namespace {

// Where a parse error lies, as "line N", from the offset the parser reports.
std::string lineOfError(const std::string& bytes, const std::string& error) {
  const std::string marker = " at offset ";
  auto pos = error.rfind(marker);
  if (pos == std::string::npos) return error;
  const std::size_t offset = std::strtoull(error.c_str() + pos + marker.size(), nullptr, 10);
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < bytes.size(); ++i)
    if (bytes[i] == '\n') ++line;
  return "line " + std::to_string(line) + ": " + error;
}

// The parser takes some documents that are not well-formed XML: text or a
// second element beside the root, a declaration after it, an attribute given
// twice. A damaged file must stop the build instead of yielding part of a
// table, so those are refused here. Empty text when the document is sound.
std::string notWellFormed(const pugi::xml_document& doc) {
  int elements = 0;
  bool first = true;
  for (pugi::xml_node n : doc.children()) {
    switch (n.type()) {
      case pugi::node_element:
        ++elements;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        return "text outside the root element";
      case pugi::node_declaration:
        if (!first) return "an XML declaration after the start of the document";
        break;
      default:
        break;
    }
    first = false;
  }
  if (elements == 0) return "no root element";
  if (elements > 1) return "more than one root element";

  struct RepeatedAttribute : pugi::xml_tree_walker {
    std::string found;
    std::vector<std::string_view> names;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() != pugi::node_element) return true;
      names.clear();
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) names.push_back(a.name());
      std::sort(names.begin(), names.end());
      const auto twice = std::adjacent_find(names.begin(), names.end());
      if (twice == names.end()) return true;
      found = "the attribute \"" + std::string(*twice) + "\" appears twice in one element";
      return false;
    }
  } walker;
  doc.root().traverse(walker);  // a handle to the same document; traverse is not const
  return walker.found;
}

// Parsed as a fragment so that text beside the root stays in the tree, where
// notWellFormed sees it (a document parse drops it silently).
XmlFile parseDocument(const std::string& bytes) {
  constexpr unsigned kFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                              pugi::parse_doctype | pugi::parse_pi | pugi::parse_fragment;
  XmlFile f;
  const pugi::xml_parse_result r = f.doc->load_buffer(bytes.data(), bytes.size(), kFlags, pugi::encoding_auto);
  if (!r) {
    f.status = XmlFile::Status::Malformed;
    f.error = lineOfError(bytes, std::string(r.description()) + " at offset " + std::to_string(r.offset));
  } else if (std::string problem = notWellFormed(*f.doc); !problem.empty()) {
    f.status = XmlFile::Status::Malformed;
    f.error = std::move(problem);
  } else {
    f.status = XmlFile::Status::Ok;
  }
  return f;
}

}  // namespace

std::string RowFields::text(const char* attribute) const {
  return node_.attribute(attribute).value();
}

std::int32_t RowFields::integer(const char* attribute, std::int32_t fallback) const {
  pugi::xml_attribute a = node_.attribute(attribute);
  return a ? Text_To_Int(a.value(), fallback) : fallback;
}

std::int32_t RowFields::strictInteger(const char* attribute) const {
  pugi::xml_attribute a = node_.attribute(attribute);
  if (!a) fail(attribute, "the attribute is missing");
  auto v = textToIntStrict(a.value());
  if (!v) fail(attribute, "\"" + std::string(a.value()) + "\" is not a valid integer value");
  return *v;
}

bool RowFields::flagExact(const char* attribute) const {
  return std::string_view(node_.attribute(attribute).value()) == "Y";
}

bool RowFields::flagUpper(const char* attribute) const {
  return toUpperAscii(node_.attribute(attribute).value()) == "Y";
}

void RowFields::fail(const char* attribute, const std::string& reason) const {
  throw BuildError(file_, row_, attribute, reason);
}

TableFile TableFile::open(const ProjectSource& source, const std::string& name) {
  TableFile t;
  t.name_ = name;
  SourceFile f = source.read(name);
  switch (f.status) {
    case SourceFile::Status::Missing:
      return t;
    case SourceFile::Status::Unreadable:
      throw BuildError(name, 0, "", f.error);
    case SourceFile::Status::Ok:
      break;
  }
  t.xml_ = parseDocument(f.bytes);
  if (!t.xml_.ok()) throw BuildError(name, 0, "", "not well-formed XML (" + t.xml_.error + ")");
  return t;
}

std::vector<RowFields> TableFile::rows() const& {
  std::vector<RowFields> out;
  if (!present()) return out;
  int n = 0;
  for (pugi::xml_node child : root().children()) out.emplace_back(name_, ++n, child);
  return out;
}

std::vector<RowFields> TableFile::documentElementRows() const& {
  std::vector<RowFields> out;
  if (!present()) return out;
  int n = 0;
  for (pugi::xml_node child : xml_.doc->document_element().children()) out.emplace_back(name_, ++n, child);
  return out;
}

SettingsFile SettingsFile::open(const ProjectSource& source, const std::string& name) {
  SettingsFile s;
  s.table_ = TableFile::open(source, name);
  return s;
}

std::optional<std::string> SettingsFile::text(const char* element) const {
  if (!present()) return std::nullopt;
  return childText(table_.root(), element);
}

std::int32_t SettingsFile::integer(const char* element, std::int32_t elementDefault) const {
  auto t = text(element);
  return t ? Text_To_Int(*t, elementDefault) : elementDefault;
}

std::int32_t SettingsFile::strictInteger(const char* element) const {
  auto t = text(element);
  const std::string name = std::string("element ") + element;
  if (!t) throw BuildError(table_.name(), 0, "", name + " is missing");
  auto v = textToIntStrict(*t);
  if (!v) throw BuildError(table_.name(), 0, "", name + ": \"" + *t + "\" is not a valid integer value");
  return *v;
}

}  // namespace tessaro
