#pragma once
// The one reading of a project file, for the compiler, the checks, the device
// file writers and the windows alike: the root is the document element (a
// declaration, comments and processing instructions before it are skipped),
// the rows of a table are the root's element children, and what is not
// well-formed XML is found with its line. Saving writes the root, then the
// "SW_VERSION = ..." comment as a sibling after it, UTF-8, no declaration, no
// indentation, atomically.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/atomic_file.hpp"

namespace tessaro {

// The largest project file read. The editors' largest files (full grids of
// the longest map strings) stay far below it; a file beyond it is refused
// before any of it is read, so a runaway file cannot exhaust memory.
inline constexpr std::uintmax_t kMaxProjectFileBytes = std::uintmax_t{32} << 20;

// A project file read for its content (readExistingFile within
// kMaxProjectFileBytes; a larger file is Unreadable, saying its size and the
// limit).
ExistingFile readProjectFile(const std::filesystem::path& path);
// Why a project file of `size` bytes is not read, when it is too large; empty when it is not.
std::string projectFileSizeProblem(std::uintmax_t size);

struct XmlFile {
  enum class Status { Missing, Ok, Malformed, Unreadable };
  Status status = Status::Missing;
  // Malformed: "line N: reason"; Unreadable: why the file cannot be read
  // (a folder, a link that leads nowhere ...).
  std::string error;
  // Ok: why the file is not well-formed XML although the lenient reading
  // could take it ("line N: reason"); empty for a sound file. The windows
  // show what they could read and say this; the compiler and the checks
  // refuse the file.
  std::string notWellFormed;
  // Ok: what stands where the file's layout (XmlLayout) has no place for it,
  // "line N: reason"; empty when nothing does. The reading skips it; the
  // windows say so and the compiler refuses the file.
  std::string layoutProblem;
  std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();

  bool ok() const { return status == Status::Ok; }
  // The document element (an empty node when there is none).
  pugi::xml_node root() const { return doc->document_element(); }
};

// The two layouts of a project file: a table's root holds rows (elements;
// text there is out of place), the settings root holds one element per
// setting, each holding text alone. Free: no rule beyond XML.
enum class XmlLayout { Free, Table, Settings };

// How element texts are read. Normalised: every line break becomes "\n" and
// a text made of blanks alone is dropped. Exact: both stand as in the file,
// so a settings file reads back exactly the texts that were saved into it
// (the writer puts line breaks and blanks out as they are).
enum class XmlTexts { Normalised, Exact };

// Lenient: whatever the parser can take is Ok, with `notWellFormed` saying
// what is wrong with it. Only a name under which nothing exists is Missing;
// a file larger than kMaxProjectFileBytes is Unreadable.
XmlFile loadXmlFile(const std::filesystem::path& path, XmlTexts texts = XmlTexts::Normalised,
                    XmlLayout layout = XmlLayout::Free);
XmlFile parseXml(const std::string& text, XmlTexts texts = XmlTexts::Normalised, XmlLayout layout = XmlLayout::Free);
// Strict: a document that is not well-formed XML is Malformed, with the same
// "line N: reason" that the lenient reading gives in `notWellFormed` or
// `error`.
XmlFile parseXmlStrict(const std::string& text, XmlTexts texts = XmlTexts::Normalised,
                       XmlLayout layout = XmlLayout::Free);

// What a window tells about a file it read leniently: that it is not
// well-formed, or holds what its layout has no place for, with the line, and
// then `shown` ("the table shows what could be read of it"). Empty when the
// file is sound.
std::string readingNote(const std::filesystem::path& file, const XmlFile& xml, const std::string& shown);

// The rows of a table: the element children of `root`, in document order,
// whatever their names.
std::vector<pugi::xml_node> rowElements(pugi::xml_node root);

// What makes `text` not well-formed XML, as "line N: reason"; empty when it
// is. Beyond the parser's own errors this finds what the parser lets
// through: a second root element or text beside the root, a declaration or
// DOCTYPE out of place, an attribute given twice, "<" or a bare "&" in an
// attribute value, a reference to an undefined entity or to a character XML
// forbids, NUL bytes and other control characters, bytes that are not UTF-8
// (a project file is UTF-8), "--" inside a comment, "]]>" in text.
std::string xmlWellFormednessProblem(const std::string& text);

// Empties `doc`, appends the root element and, after it, the version comment.
pugi::xml_node startXmlDocument(pugi::xml_document& doc, const char* rootName, const std::string& versionComment);

std::string serializeXml(const pugi::xml_document& doc);
// Writes nothing, and says where, when a name, value or text of the document
// holds a character an XML file cannot hold (xmlCharacterProblem): the file
// would not read back.
IoResult saveXmlFile(const std::filesystem::path& path, const pugi::xml_document& doc);

// Text of the child element `name` of `parent`: all its text pieces joined,
// comments and processing instructions skipped; nullopt when it is missing.
std::optional<std::string> childText(pugi::xml_node parent, const char* name);

}  // namespace tessaro
