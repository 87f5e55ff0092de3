/*
 * Reads project files into rows and settings under loose rules. TableFile::open loads and strictly
 * parses one file, and rows() or rowsUnder() wrap each row element in a RowFields that keeps the
 * file name and 1-based row number. RowFields and SettingsFile then read each value with a
 * default, or strictly through BuildError. SettingsFile reads the children of a TableFile opened
 * with the settings layout, so the same missing-file and parse rules apply to it.
 */
#include "compiler/table_reader.hpp"

#include <string_view>

#include "common/text.hpp"
#include "compiler/build_error.hpp"

namespace tessaro {

// A missing attribute gives pugixml's empty value, so this never throws.
std::string RowFields::text(const char* attribute) const { return node_.attribute(attribute).value(); }

std::int32_t RowFields::integer(const char* attribute, std::int32_t fallback) const {
  pugi::xml_attribute a = node_.attribute(attribute);
  // The fallback covers both a missing attribute and a text that Text_To_Int cannot read.
  return a ? Text_To_Int(a.value(), fallback) : fallback;
}

// fail is [[noreturn]], so *v is only reached when the text parsed.
std::int32_t RowFields::strictInteger(const char* attribute) const {
  pugi::xml_attribute a = node_.attribute(attribute);
  if (!a) fail(attribute, "the attribute is missing");
  auto v = textToIntStrict(a.value());
  if (!v) fail(attribute, quotedForMessage(a.value()) + " is not a valid integer value");
  return *v;
}

std::int64_t RowFields::strictInteger64(const char* attribute) const {
  pugi::xml_attribute a = node_.attribute(attribute);
  if (!a) fail(attribute, "the attribute is missing");
  auto v = textToInt64Strict(a.value());
  if (!v) fail(attribute, quotedForMessage(a.value()) + " is not a valid integer value");
  return *v;
}

// Only the single character "Y" is true; "y" and " Y" are false.
bool RowFields::flagExact(const char* attribute) const {
  return std::string_view(node_.attribute(attribute).value()) == "Y";
}

bool RowFields::flagUpper(const char* attribute) const {
  // "y" is also true here, but " Y" is not.
  return toUpperAscii(node_.attribute(attribute).value()) == "Y";
}

bool RowFields::flagTrimmedUpper(const char* attribute) const {
  // " y " is true here.
  return toUpperAscii(trimView(node_.attribute(attribute).value())) == "Y";
}

void RowFields::fail(const char* attribute, const std::string& reason) const {
  // The row number and attribute name go into the error, so the message can point at the exact
  // field.
  throw BuildError(file_, row_, attribute, reason);
}

// A missing file is not an error: the table keeps its name but has no parsed document, so
// present() is false. Only an unreadable file, bad XML or a layout problem throws, each with row
// 0.
TableFile TableFile::open(const ProjectSource& source, const std::string& name, XmlLayout layout) {
  TableFile t;
  t.name_ = name;
  SourceFile f = source.read(name);
  switch (f.status) {
    case SourceFile::Status::Missing: return t;
    case SourceFile::Status::Unreadable: throw BuildError(name, 0, "", f.error);
    case SourceFile::Status::Ok: break;
  }
  t.xml_ = parseXmlStrict(f.bytes, XmlTexts::Normalised, layout);
  if (!t.xml_.ok()) throw BuildError(name, 0, "", "not well-formed XML (" + t.xml_.error + ")");
  if (!t.xml_.layoutProblem.empty()) throw BuildError(name, 0, "", t.xml_.layoutProblem);
  return t;
}

std::vector<RowFields> TableFile::rowsOf(pugi::xml_node root) const {
  std::vector<RowFields> out;
  int n = 0;
  // Rows are numbered by their position among row elements only, starting at 1.
  for (pugi::xml_node row : rowElements(root)) out.emplace_back(name_, ++n, row);
  return out;
}

std::vector<RowFields> TableFile::rows() const& { return rowsOf(root()); }

std::vector<RowFields> TableFile::rowsUnder(const char* element) const& {
  // A mismatched root name becomes a null node, which yields the empty row list.
  return rowsOf(root().name() == std::string_view(element) ? root() : pugi::xml_node());
}

SettingsFile SettingsFile::open(const ProjectSource& source, const std::string& name) {
  SettingsFile s;
  // The settings layout makes the parser reject a setting that holds an element.
  s.table_ = TableFile::open(source, name, XmlLayout::Settings);
  return s;
}

std::optional<std::string> SettingsFile::text(const char* element) const {
  // A missing file answers nullopt for every element, so each reader below falls back to its
  // default.
  if (!present()) return std::nullopt;
  return childText(table_.root(), element);
}

std::int32_t SettingsFile::integer(const char* element, std::int32_t elementDefault) const {
  auto t = text(element);
  // A present element whose text does not parse also gives elementDefault.
  return t ? Text_To_Int(*t, elementDefault) : elementDefault;
}

std::int32_t SettingsFile::strictInteger(const char* element) const {
  auto t = text(element);
  const std::string name = std::string("element ") + element;
  // Settings are not rows, so errors carry row 0 and no attribute; the element name goes into the
  // message instead.
  if (!t) throw BuildError(table_.name(), 0, "", name + " is missing");
  auto v = textToIntStrict(*t);
  if (!v) throw BuildError(table_.name(), 0, "", name + ": " + quotedForMessage(*t) + " is not a valid integer value");
  return *v;
}

}  // namespace tessaro
