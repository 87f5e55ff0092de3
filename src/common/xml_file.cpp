#include "common/xml_file.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

namespace tessaro {

namespace {

constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_doctype | pugi::parse_pi;

unsigned parseFlags(XmlTexts texts) {
  if (texts == XmlTexts::Normalised) return kParseFlags;
  return (kParseFlags & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
}

// 1-based line of a byte offset.
std::size_t lineAt(std::string_view bytes, std::size_t offset) {
  const std::size_t end = std::min(offset, bytes.size());
  return 1 +
         static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

std::string atLine(std::string_view bytes, std::ptrdiff_t offset, const std::string& reason) {
  if (offset < 0) return reason;
  return "line " + std::to_string(lineAt(bytes, static_cast<std::size_t>(offset))) + ": " + reason;
}

bool isXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool isNameChar(unsigned char c) { return isNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

std::string hexCode(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

struct RawProblem {
  std::size_t at = 0;  // index in the raw text
  std::string reason;
};

enum class RawKind { Attribute, Text, Other };

// A character reference "#65" or "#x41" (without & and ;): its problem, if any.
std::optional<std::string> characterReferenceProblem(std::string_view name) {
  const bool hex = name.size() > 1 && name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return "is malformed";
  std::uint64_t v = 0;
  for (char d : digits) {
    const auto u = static_cast<unsigned char>(d);
    if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return "is malformed";
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(std::isdigit(u) ? u - '0' : std::tolower(u) - 'a' + 10);
  }
  if (v > 0x10FFFF || !isXmlChar(static_cast<std::uint32_t>(v))) return "names a character XML does not allow";
  return std::nullopt;
}

// Character data as it stands in the file (references not expanded).
std::optional<RawProblem> rawTextProblem(std::string_view raw, RawKind kind) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
      return RawProblem{i, "the control character " + hexCode(c) + " is not allowed in XML"};
    if (c == 0xEF && i + 2 < raw.size() && static_cast<unsigned char>(raw[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(raw[i + 2]) & 0xFE) == 0xBE)
      return RawProblem{i, "the character U+FFFE or U+FFFF is not allowed in XML"};
    if (kind == RawKind::Other) continue;
    if (c == '<' && kind == RawKind::Attribute)
      return RawProblem{i, "\"<\" inside an attribute value (it must be written &lt;)"};
    if (c == ']' && kind == RawKind::Text && raw.substr(i, 3) == "]]>")
      return RawProblem{i, "\"]]>\" in text (it must be written ]]&gt;)"};
    if (c != '&') continue;
    const std::size_t semi = raw.find(';', i + 1);
    const std::string_view name = semi == std::string_view::npos ? std::string_view{} : raw.substr(i + 1, semi - i - 1);
    if (!name.empty() && name[0] == '#') {
      if (auto why = characterReferenceProblem(name))
        return RawProblem{i, "the character reference &" + std::string(name) + "; " + *why};
    } else {
      const bool isName =
          !name.empty() && isNameStart(static_cast<unsigned char>(name[0])) &&
          std::all_of(name.begin(), name.end(), [](char n) { return isNameChar(static_cast<unsigned char>(n)); });
      if (!isName) return RawProblem{i, "a bare \"&\" (it must be written &amp;)"};
      if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
        return RawProblem{i, "the entity &" + std::string(name) + "; is not defined"};
    }
    i = semi;
  }
  return std::nullopt;
}

// Where a raw value lies in the file: searched from its node's offset (the
// parser gives offsets of nodes, not of attributes).
std::ptrdiff_t offsetOf(std::string_view bytes, std::ptrdiff_t from, std::string_view raw, std::size_t at) {
  if (from < 0) return -1;
  const std::size_t found = raw.empty() ? std::string_view::npos : bytes.find(raw, static_cast<std::size_t>(from));
  if (found == std::string_view::npos) return from;
  return static_cast<std::ptrdiff_t>(found + at);
}

std::string structureProblem(std::string_view bytes, const pugi::xml_document& doc) {
  int elements = 0;
  bool first = true;
  for (pugi::xml_node n : doc.children()) {
    switch (n.type()) {
      case pugi::node_element:
        if (++elements > 1) return atLine(bytes, n.offset_debug(), "more than one root element");
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata: return atLine(bytes, n.offset_debug(), "text outside the root element");
      case pugi::node_declaration:
        if (!first) return atLine(bytes, n.offset_debug(), "an XML declaration after the start of the document");
        break;
      case pugi::node_doctype:
        if (elements > 0) return atLine(bytes, n.offset_debug(), "a DOCTYPE after the root element");
        break;
      default: break;
    }
    first = false;
  }
  if (elements == 0) return "no root element";
  return {};
}

// Everything below the structure: attributes given twice, and the raw
// character data of every node.
struct RawWalker : pugi::xml_tree_walker {
  explicit RawWalker(std::string_view b) : bytes(b) {}
  std::string_view bytes;
  std::string found;
  std::vector<std::string_view> names;

  bool fail(std::ptrdiff_t offset, const std::string& reason) {
    found = atLine(bytes, offset, reason);
    return false;
  }
  bool rawFail(std::ptrdiff_t offset, const RawProblem& p) {
    return fail(offset < 0 ? offset : offset + static_cast<std::ptrdiff_t>(p.at), p.reason);
  }
  bool for_each(pugi::xml_node& n) override {
    const std::ptrdiff_t offset = n.offset_debug();
    switch (n.type()) {
      case pugi::node_element: {
        names.clear();
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
          names.push_back(a.name());
          if (auto p = rawTextProblem(a.value(), RawKind::Attribute))
            return fail(offsetOf(bytes, offset, a.value(), p->at),
                        p->reason + " in the attribute \"" + std::string(a.name()) + "\"");
        }
        std::sort(names.begin(), names.end());
        const auto twice = std::adjacent_find(names.begin(), names.end());
        if (twice != names.end())
          return fail(offset, "the attribute \"" + std::string(*twice) + "\" appears twice in one element");
        return true;
      }
      case pugi::node_pcdata:
        if (auto p = rawTextProblem(n.value(), RawKind::Text)) return rawFail(offset, *p);
        return true;
      case pugi::node_comment: {
        const std::string_view v = n.value();
        if (v.find("--") != std::string_view::npos || (!v.empty() && v.back() == '-'))
          return fail(offset, "\"--\" inside a comment");
        if (auto p = rawTextProblem(v, RawKind::Other)) return rawFail(offset, *p);
        return true;
      }
      case pugi::node_cdata:
      case pugi::node_pi:
      case pugi::node_declaration:
      case pugi::node_doctype:
        if (auto p = rawTextProblem(n.value(), RawKind::Other)) return rawFail(offset, *p);
        return true;
      default: return true;
    }
  }
};

XmlFile parsed(const std::string& text, XmlTexts texts, bool strict);

}  // namespace

std::string xmlWellFormednessProblem(const std::string& text) {
  // Parsed as it stands: references unexpanded, line ends as they are, and
  // as a fragment so that text beside the root stays in the tree.
  constexpr unsigned kRaw = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                            pugi::parse_doctype | pugi::parse_fragment;
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), kRaw, pugi::encoding_auto);
  if (!r) return atLine(text, r.offset, r.description());
  if (std::string problem = structureProblem(text, doc); !problem.empty()) return problem;
  RawWalker walker(text);
  doc.traverse(walker);
  return walker.found;
}

XmlFile loadXmlFile(const std::filesystem::path& path, XmlTexts texts) {
  ExistingFile e = readExistingFile(path);
  XmlFile f;
  if (e.status == ExistingFile::Status::Missing) return f;
  if (e.status == ExistingFile::Status::Unreadable) {
    f.status = XmlFile::Status::Unreadable;
    f.error = e.error;
    return f;
  }
  return parsed(e.bytes, texts, false);
}

XmlFile parseXml(const std::string& text, XmlTexts texts) { return parsed(text, texts, false); }

XmlFile parseXmlStrict(const std::string& text, XmlTexts texts) { return parsed(text, texts, true); }

namespace {

XmlFile parsed(const std::string& text, XmlTexts texts, bool strict) {
  XmlFile f;
  std::string problem = xmlWellFormednessProblem(text);
  if (strict && !problem.empty()) {
    f.status = XmlFile::Status::Malformed;
    f.error = std::move(problem);
    return f;
  }
  const pugi::xml_parse_result r = f.doc->load_buffer(text.data(), text.size(), parseFlags(texts), pugi::encoding_auto);
  if (!r) {
    f.status = XmlFile::Status::Malformed;
    f.error = atLine(text, r.offset, r.description());
    return f;
  }
  f.status = XmlFile::Status::Ok;
  f.notWellFormed = std::move(problem);
  return f;
}

}  // namespace

bool hidesContent(const XmlFile& file) {
  if (!file.ok() || file.root().type() == pugi::node_element) return false;
  for (pugi::xml_node n : file.doc->children())
    if (n.type() == pugi::node_element && n.first_child()) return true;
  return false;
}

pugi::xml_node startXmlDocument(pugi::xml_document& doc, const char* rootName, const std::string& versionComment) {
  doc.reset();
  pugi::xml_node root = doc.append_child(rootName);
  doc.append_child(pugi::node_comment).set_value(versionComment.c_str());
  return root;
}

std::string serializeXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

IoResult saveXmlFile(const std::filesystem::path& path, const pugi::xml_document& doc) {
  return writeFileAtomic(path, serializeXml(doc));
}

std::optional<std::string> childText(pugi::xml_node parent, const char* name) {
  pugi::xml_node n = parent.child(name);
  if (!n) return std::nullopt;
  // The value is every piece of text of the element joined: a comment or a
  // processing instruction between the pieces is not part of it, and must
  // not cut it either.
  std::string text;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
  return text;
}

}  // namespace tessaro
