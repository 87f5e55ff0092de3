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
  // Malformed: the parser's reason with the byte offset; Unreadable: why the
  // file cannot be read (a folder, a link that leads nowhere ...).
  std::string error;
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

// Only a name under which nothing exists is Missing.
XmlFile loadXmlFile(const std::filesystem::path& path, XmlTexts texts = XmlTexts::Normalised);
XmlFile parseXml(const std::string& text, XmlTexts texts = XmlTexts::Normalised);

// A document whose first node is not an element (a declaration or comment in
// front) has its root elsewhere and yields no data. Whether the element it
// hides holds anything, which saving over the file would then lose.
bool hidesContent(const XmlFile& file);

// Empties `doc`, appends the root element and, after it, the version comment.
pugi::xml_node startXmlDocument(pugi::xml_document& doc, const char* rootName,
                                const std::string& versionComment);

std::string serializeXml(const pugi::xml_document& doc);
IoResult saveXmlFile(const std::filesystem::path& path, const pugi::xml_document& doc);

// Text of the child element `name` of `parent`; nullopt when it is missing.
std::optional<std::string> childText(pugi::xml_node parent, const char* name);

}  // namespace tessaro
