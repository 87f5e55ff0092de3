#include "common/xml_file.hpp"

#include <sstream>

namespace tessaro {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration |
                                 pugi::parse_comments | pugi::parse_doctype | pugi::parse_pi;

unsigned parseFlags(XmlTexts texts) {
  if (texts == XmlTexts::Normalised) return kParseFlags;
  return (kParseFlags & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
}

XmlFile fromResult(XmlFile f, const pugi::xml_parse_result& r) {
  if (r) {
    f.status = XmlFile::Status::Ok;
  } else {
    f.status = XmlFile::Status::Malformed;
    f.error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
  }
  return f;
}

}  // namespace

XmlFile loadXmlFile(const std::filesystem::path& path, XmlTexts texts) {
  ExistingFile e = readExistingFile(path);
  XmlFile f;
  if (e.status == ExistingFile::Status::Missing) return f;
  if (e.status == ExistingFile::Status::Unreadable) {
    f.status = XmlFile::Status::Unreadable;
    f.error = e.error;
    return f;
  }
  auto r = f.doc->load_buffer(e.bytes.data(), e.bytes.size(), parseFlags(texts), pugi::encoding_auto);
  return fromResult(std::move(f), r);
}

XmlFile parseXml(const std::string& text, XmlTexts texts) {
  XmlFile f;
  auto r = f.doc->load_buffer(text.data(), text.size(), parseFlags(texts), pugi::encoding_auto);
  return fromResult(std::move(f), r);
}

bool hidesContent(const XmlFile& file) {
  if (!file.ok() || file.root().type() == pugi::node_element) return false;
  for (pugi::xml_node n : file.doc->children())
    if (n.type() == pugi::node_element && n.first_child()) return true;
  return false;
}

pugi::xml_node startXmlDocument(pugi::xml_document& doc, const char* rootName,
                                const std::string& versionComment) {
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
  return std::string(n.text().get());
}

}  // namespace tessaro
