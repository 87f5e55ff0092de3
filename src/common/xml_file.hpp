#pragma once
// The project's XML conventions: loading takes the document's first node as
// the root (a declaration or comment in front therefore yields no data);
// saving writes the root, then the "SW_VERSION = ..." comment as a sibling
// after it, UTF-8, no declaration, no indentation, atomically.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "common/atomic_file.hpp"

namespace tessaro {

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
  std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();

  bool ok() const { return status == Status::Ok; }
  // The document's first node, whatever it is (empty node when none).
  pugi::xml_node root() const { return doc->first_child(); }
};

// How element texts are read. Normalised: every line break becomes "\n" and
// a text made of blanks alone is dropped. Exact: both stand as in the file,
// so a settings file reads back exactly the texts that were saved into it
// (the writer puts line breaks and blanks out as they are).
enum class XmlTexts { Normalised, Exact };

// Lenient: whatever the parser can take is Ok, with `notWellFormed` saying
// what is wrong with it. Only a name under which nothing exists is Missing.
XmlFile loadXmlFile(const std::filesystem::path& path, XmlTexts texts = XmlTexts::Normalised);
XmlFile parseXml(const std::string& text, XmlTexts texts = XmlTexts::Normalised);
// Strict: a document that is not well-formed XML is Malformed.
XmlFile parseXmlStrict(const std::string& text, XmlTexts texts = XmlTexts::Normalised);

// What makes `text` not well-formed XML, as "line N: reason"; empty when it
// is. Beyond the parser's own errors this finds what the parser lets
// through: a second root element or text beside the root, a declaration or
// DOCTYPE out of place, an attribute given twice, "<" or a bare "&" in an
// attribute value, a reference to an undefined entity or to a character XML
// forbids, control characters, "--" inside a comment, "]]>" in text.
std::string xmlWellFormednessProblem(const std::string& text);

// A document whose first node is not an element (a declaration or comment in
// front) has its root elsewhere and yields no data. Whether the element it
// hides holds anything, which saving over the file would then lose.
bool hidesContent(const XmlFile& file);

// Empties `doc`, appends the root element and, after it, the version comment.
pugi::xml_node startXmlDocument(pugi::xml_document& doc, const char* rootName, const std::string& versionComment);

std::string serializeXml(const pugi::xml_document& doc);
IoResult saveXmlFile(const std::filesystem::path& path, const pugi::xml_document& doc);

// Text of the child element `name` of `parent`: all its text pieces joined,
// comments and processing instructions skipped; nullopt when it is missing.
std::optional<std::string> childText(pugi::xml_node parent, const char* name);

}  // namespace tessaro
