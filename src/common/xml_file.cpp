/*
 * Reads, checks and writes the project's XML files on top of pugixml. Every parse first runs a
 * well-formedness check in four steps: characters, a raw fragment parse, document structure, then
 * a tree walk over attributes, text and comments. The check's message either rejects the text
 * (strict parsing) or is kept as notWellFormed beside a tree loaded with the normal flags. A
 * layout check then reports content that a table or settings root has no place for. Saving checks
 * every name, value and text for characters XML cannot hold before the atomic write.
 */
#include "common/xml_file.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "common/text.hpp"

namespace tessaro {

namespace {

// Keeps declarations, comments, DOCTYPE and processing instructions in the tree, on top of the
// default flags.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_doctype | pugi::parse_pi;

unsigned parseFlags(XmlTexts texts) {
  if (texts == XmlTexts::Normalised) return kParseFlags;
  // Verbatim texts keep line ends as written. They also keep a whitespace-only text node when it
  // is an element's only child.
  return (kParseFlags & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
}

// 1-based line of a byte offset.
std::size_t lineAt(std::string_view bytes, std::size_t offset) {
  // An offset past the end is clamped, so the last line is reported.
  const std::size_t end = std::min(offset, bytes.size());
  return 1 +
         static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

std::string atLine(std::string_view bytes, std::ptrdiff_t offset, const std::string& reason) {
  // A negative offset means the position is unknown; the reason then stands without a line.
  if (offset < 0) return reason;
  return "line " + std::to_string(lineAt(bytes, static_cast<std::size_t>(offset))) + ": " + reason;
}

bool isXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Bytes 0x80 and above count as name characters, so a UTF-8 name passes.
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
bool isNameChar(unsigned char c) { return isNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

struct RawProblem {
  std::size_t at = 0;  // index in the raw text
  std::string reason;
};

enum class RawKind { Attribute, Text };

// A character reference "#65" or "#x41" (without & and ;): its problem, if any.
std::optional<std::string> characterReferenceProblem(std::string_view name) {
  // name still starts with '#'. Only a lowercase x marks hexadecimal, so "#X41" is read as decimal
  // and is malformed.
  const bool hex = name.size() > 1 && name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  // Refusing more than 8 digits before summing keeps v far below 64-bit overflow.
  if (digits.empty() || digits.size() > 8) return "is malformed";
  std::uint64_t v = 0;
  for (char d : digits) {
    const auto u = static_cast<unsigned char>(d);
    if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return "is malformed";
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(std::isdigit(u) ? u - '0' : std::tolower(u) - 'a' + 10);
  }
  // "#0" names NUL and "#xD800" a surrogate; both are refused.
  if (v > 0x10FFFF || !isXmlChar(static_cast<std::uint32_t>(v))) return "names a character XML does not allow";
  return std::nullopt;
}

// Character data as it stands in the file (references not expanded; the
// characters themselves were checked in the whole file before).
std::optional<RawProblem> rawTextProblem(std::string_view raw, RawKind kind) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c == '<' && kind == RawKind::Attribute)
      return RawProblem{i, "\"<\" inside an attribute value (it must be written &lt;)"};
    // In text only the sequence "]]>" is refused; a lone ">" stands.
    if (c == ']' && kind == RawKind::Text && raw.substr(i, 3) == "]]>")
      return RawProblem{i, "\"]]>\" in text (it must be written ]]&gt;)"};
    if (c != '&') continue;
    // Without a semicolon the name is empty, which is then reported as a bare "&".
    const std::size_t semi = raw.find(';', i + 1);
    const std::string_view name = semi == std::string_view::npos ? std::string_view{} : raw.substr(i + 1, semi - i - 1);
    if (!name.empty() && name[0] == '#') {
      if (auto why = characterReferenceProblem(name))
        return RawProblem{i, "the character reference " + quotedForMessage("&" + std::string(name) + ";") + " " + *why};
    } else {
      const bool isName =
          !name.empty() && isNameStart(static_cast<unsigned char>(name[0])) &&
          std::all_of(name.begin(), name.end(), [](char n) { return isNameChar(static_cast<unsigned char>(n)); });
      if (!isName) return RawProblem{i, "a bare \"&\" (it must be written &amp;)"};
      // Only the five predefined entities are accepted; entities declared in a DOCTYPE are not.
      if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
        return RawProblem{i, "the entity " + quotedForMessage("&" + std::string(name) + ";") + " is not defined"};
    }
    // Jumps to the semicolon; the loop's ++i resumes after it. semi is found here, since a missing
    // one has already returned.
    i = semi;
  }
  return std::nullopt;
}

// Where a raw value lies in the file: searched from its node's offset (the
// parser gives offsets of nodes, not of attributes).
std::ptrdiff_t offsetOf(std::string_view bytes, std::ptrdiff_t from, std::string_view raw, std::size_t at) {
  if (from < 0) return -1;
  const std::size_t found = raw.empty() ? std::string_view::npos : bytes.find(raw, static_cast<std::size_t>(from));
  // When the value is empty or not found after the node, the node's own offset is used, so the
  // reported line stays near.
  if (found == std::string_view::npos) return from;
  return static_cast<std::ptrdiff_t>(found + at);
}

std::string structureProblem(std::string_view bytes, const pugi::xml_document& doc) {
  int elements = 0;
  bool first = true;
  // Only the document's direct children are walked, in order, so the first misplaced one is the
  // one reported.
  for (pugi::xml_node n : doc.children()) {
    switch (n.type()) {
      case pugi::node_element:
        if (++elements > 1) return atLine(bytes, n.offset_debug(), "more than one root element");
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata: return atLine(bytes, n.offset_debug(), "text outside the root element");
      case pugi::node_declaration:
        // first is cleared after every child, so a declaration is accepted only as the very first
        // node.
        if (!first) return atLine(bytes, n.offset_debug(), "an XML declaration after the start of the document");
        break;
      case pugi::node_doctype:
        if (elements > 0) return atLine(bytes, n.offset_debug(), "a DOCTYPE after the root element");
        break;
      default: break;
    }
    first = false;
  }
  // An empty string means the structure is sound.
  if (elements == 0) return "no root element";
  return {};
}

// Everything below the structure: attributes given twice, and the raw
// character data of every node.
struct RawWalker : pugi::xml_tree_walker {
  explicit RawWalker(std::string_view b) : bytes(b) {}
  std::string_view bytes;
  std::string found;
  // Reused for each element's attribute names; the views point into the parsed document.
  std::vector<std::string_view> names;

  bool fail(std::ptrdiff_t offset, const std::string& reason) {
    found = atLine(bytes, offset, reason);
    return false;
  }
  bool rawFail(std::ptrdiff_t offset, const RawProblem& p) {
    // Moves the node's offset forward by the problem's index within its value; an unknown offset
    // stays unknown.
    return fail(offset < 0 ? offset : offset + static_cast<std::ptrdiff_t>(p.at), p.reason);
  }
  bool for_each(pugi::xml_node& n) override {
    const std::ptrdiff_t offset = n.offset_debug();
    switch (n.type()) {
      case pugi::node_element: {
        names.clear();
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
          names.push_back(a.name());
          // Each attribute value is checked raw before duplicates are looked for, so a bad value
          // is reported first.
          if (auto p = rawTextProblem(a.value(), RawKind::Attribute))
            return fail(offsetOf(bytes, offset, a.value(), p->at),
                        p->reason + " in the attribute " + quotedForMessage(a.name()));
        }
        // Sorting brings equal names together, so adjacent_find finds the first pair: a, b, a
        // sorts to a, a, b.
        std::sort(names.begin(), names.end());
        const auto twice = std::adjacent_find(names.begin(), names.end());
        if (twice != names.end())
          return fail(offset, "the attribute " + quotedForMessage(*twice) + " appears twice in one element");
        return true;
      }
      case pugi::node_pcdata:
        // CDATA sections are not checked, because their content needs no escaping.
        if (auto p = rawTextProblem(n.value(), RawKind::Text)) return rawFail(offset, *p);
        return true;
      case pugi::node_comment: {
        const std::string_view v = n.value();
        // A comment ending in "-" is refused as well, because it would run into the closing "-->".
        if (v.find("--") != std::string_view::npos || (!v.empty() && v.back() == '-'))
          return fail(offset, "\"--\" inside a comment");
        return true;
      }
      default: return true;
    }
  }
};

// What stands in the root where the layout has no place for it.
std::string layoutProblem(std::string_view bytes, const pugi::xml_document& doc, XmlLayout layout) {
  if (layout == XmlLayout::Free) return {};
  const pugi::xml_node root = doc.document_element();
  const bool table = layout == XmlLayout::Table;
  const std::string where = std::string(" directly inside the ") + (table ? "table" : "settings") + " element " +
                            quotedForMessage(root.name()) + ", where only " + (table ? "rows" : "settings") + " stand";
  for (pugi::xml_node n : root.children()) {
    if (n.type() == pugi::node_cdata) return atLine(bytes, n.offset_debug(), "a CDATA section" + where);
    // Whitespace between rows or settings is allowed; any other text is reported.
    if (n.type() == pugi::node_pcdata && !isBlank(n.value())) {
      std::ptrdiff_t at = n.offset_debug();  // the line of the text itself, not of the blanks before it
      while (at >= 0 && static_cast<std::size_t>(at) < bytes.size() && static_cast<unsigned char>(bytes[at]) <= 32)
        ++at;
      return atLine(bytes, at, "the text " + quotedForMessage(trimView(n.value())) + where);
    }
    // A table's rows may hold any elements. A setting may hold only text, so an element below a
    // setting is refused.
    if (table || n.type() != pugi::node_element) continue;
    for (pugi::xml_node inner : n.children())
      if (inner.type() == pugi::node_element)
        return atLine(bytes, inner.offset_debug(),
                      "the setting " + quotedForMessage(n.name()) + " holds the element " +
                          quotedForMessage(inner.name()) + "; a setting holds its value as text alone");
  }
  return {};
}

XmlFile parsed(const std::string& text, XmlTexts texts, XmlLayout layout, bool strict);

}  // namespace

// Returns the first well-formedness problem, with its line where known, or an empty string when
// there is none.
std::string xmlWellFormednessProblem(const std::string& text) {
  // Characters first: a project file is UTF-8, and a NUL byte (what a write
  // cut short often leaves) would otherwise end the parser's reading early.
  if (auto p = xmlCharacterProblem(text)) return atLine(text, static_cast<std::ptrdiff_t>(p->at), p->what);
  // Parsed as it stands: references unexpanded, line ends as they are, and
  // as a fragment so that text beside the root stays in the tree.
  constexpr unsigned kRaw = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                            pugi::parse_doctype | pugi::parse_fragment;
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), kRaw, pugi::encoding_utf8);
  // r.offset is where the parser stopped; atLine turns it into a line number.
  if (!r) return atLine(text, r.offset, r.description());
  if (std::string problem = structureProblem(text, doc); !problem.empty()) return problem;
  RawWalker walker(text);
  // for_each returns false at the first problem, which ends the walk. found stays empty when
  // nothing is wrong.
  doc.traverse(walker);
  return walker.found;
}

std::string projectFileSizeProblem(std::uintmax_t size) {
  // A size of exactly kMaxProjectFileBytes is still accepted.
  if (size <= kMaxProjectFileBytes) return {};
  return "it is " + std::to_string(size) + " bytes, more than " + std::to_string(kMaxProjectFileBytes) +
         " (32 MiB, the largest project file the program reads)";
}

ExistingFile readProjectFile(const std::filesystem::path& path) {
  ExistingFile e = readExistingFile(path, kMaxProjectFileBytes);
  // Only the size failure gets the limit appended; other errors pass through unchanged.
  if (e.tooLarge) e.error += " (32 MiB, the largest project file the program reads)";
  return e;
}

XmlFile loadXmlFile(const std::filesystem::path& path, XmlTexts texts, XmlLayout layout) {
  ExistingFile e = readProjectFile(path);
  XmlFile f;
  // A missing file returns an XmlFile this function never set, so it keeps its default state.
  if (e.status == ExistingFile::Status::Missing) return f;
  if (e.status == ExistingFile::Status::Unreadable) {
    f.status = XmlFile::Status::Unreadable;
    f.error = e.error;
    return f;
  }
  // A file read from disk is parsed leniently: a well-formedness problem alone does not reject it.
  return parsed(e.bytes, texts, layout, false);
}

XmlFile parseXml(const std::string& text, XmlTexts texts, XmlLayout layout) {
  return parsed(text, texts, layout, false);
}

XmlFile parseXmlStrict(const std::string& text, XmlTexts texts, XmlLayout layout) {
  return parsed(text, texts, layout, true);
}

namespace {

XmlFile parsed(const std::string& text, XmlTexts texts, XmlLayout layout, bool strict) {
  XmlFile f;
  std::string problem = xmlWellFormednessProblem(text);
  // Strict parsing refuses any problem. The lenient reading goes on and keeps the problem as
  // notWellFormed if pugixml still loads the text.
  if (strict && !problem.empty()) {
    f.status = XmlFile::Status::Malformed;
    f.error = std::move(problem);
    return f;
  }
  const pugi::xml_parse_result r = f.doc->load_buffer(text.data(), text.size(), parseFlags(texts), pugi::encoding_utf8);
  if (!r) {
    // The same words and line as the strict reading, whichever reads the file.
    f.status = XmlFile::Status::Malformed;
    f.error = problem.empty() ? atLine(text, r.offset, r.description()) : std::move(problem);
    return f;
  }
  f.status = XmlFile::Status::Ok;
  f.notWellFormed = std::move(problem);
  // The layout check runs only on a document that loaded.
  f.layoutProblem = layoutProblem(text, *f.doc, layout);
  return f;
}

// Where a node stands, for a message about what it holds.
std::string placeOf(pugi::xml_node element) {
  const pugi::xml_node parent = element.parent();
  // A row is an attribute-bearing element directly under the root. It is named by its 1-based
  // position among the root's element children, so the third one is "row 3".
  if (parent.type() == pugi::node_element && parent.parent().type() == pugi::node_document) {
    int k = 0;
    for (pugi::xml_node n = element; n; n = n.previous_sibling())
      if (n.type() == pugi::node_element) ++k;
    if (element.first_attribute()) return "row " + std::to_string(k);
  }
  return "the element " + quotedForMessage(element.name());
}

// The first name, value or text of `doc` that an XML file cannot hold.
struct UnwritableFinder : pugi::xml_tree_walker {
  std::string found;
  // Stores the first problem with where it stands and returns false, which stops the walk.
  bool check(std::string_view text, const std::string& where) {
    if (auto p = xmlCharacterProblem(text)) {
      found = where + " holds " + p->what;
      return false;
    }
    return true;
  }
  bool for_each(pugi::xml_node& n) override {
    // Any other node is checked by its value. It is named after the element holding it, or as the
    // document at top level.
    if (n.type() != pugi::node_element) {
      const pugi::xml_node owner = n.parent();
      return check(n.value(), owner.type() == pugi::node_element ? placeOf(owner) : std::string("the document"));
    }
    if (!check(n.name(), "an element name")) return false;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const std::string where = placeOf(n) + ", attribute " + quotedForMessage(a.name());
      if (!check(a.name(), where) || !check(a.value(), where)) return false;
    }
    return true;
  }
};

}  // namespace

std::string readingNote(const std::filesystem::path& file, const XmlFile& xml, const std::string& shown) {
  std::string what;
  // A well-formedness note wins over a layout note; with neither, the result is empty.
  if (!xml.notWellFormed.empty())
    what = "is not well-formed XML (" + xml.notWellFormed + ")";
  else if (!xml.layoutProblem.empty())
    what = "holds what it has no place for (" + xml.layoutProblem + ")";
  else
    return {};
  // `shown` completes the sentence after the semicolon.
  return "The file " + displayPath(file) + " " + what + "; " + shown + ".";
}

std::vector<pugi::xml_node> rowElements(pugi::xml_node root) {
  std::vector<pugi::xml_node> rows;
  // Only element children count as rows; text and comments between them are skipped.
  for (pugi::xml_node n : root.children())
    if (n.type() == pugi::node_element) rows.push_back(n);
  return rows;
}

pugi::xml_node startXmlDocument(pugi::xml_document& doc, const char* rootName, const std::string& versionComment) {
  // Any earlier content of doc is discarded.
  doc.reset();
  pugi::xml_node root = doc.append_child(rootName);
  // The version comment stands after the root element, at document level.
  doc.append_child(pugi::node_comment).set_value(versionComment.c_str());
  return root;
}

std::string serializeXml(const pugi::xml_document& doc) {
  std::ostringstream out;
  // Written without indentation or declaration, so texts are saved exactly as the nodes hold them.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

IoResult saveXmlFile(const std::filesystem::path& path, const pugi::xml_document& doc) {
  UnwritableFinder finder;
  // The walk runs over a node handle of the document; the document itself is not changed.
  pugi::xml_node handle = doc;
  handle.traverse(finder);
  // A bad character stops the save before any file is touched, so the old file stays as it was.
  if (!finder.found.empty())
    return IoResult::failure("The file " + displayPath(path) + " was not written: " + finder.found + ".");
  return writeFileAtomic(path, serializeXml(doc));
}

std::optional<std::string> childText(pugi::xml_node parent, const char* name) {
  // Only the first child with that name is read.
  pugi::xml_node n = parent.child(name);
  // A missing element gives nullopt; an empty one gives an empty string.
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
