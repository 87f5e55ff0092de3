/*
 * Builds the NetLoader parameter document with pugixml: a header with the device address and
 * ports, then an Operations list holding a firmware operation and one operation per configuration
 * bank of the product's update route, each filled from a fixed template. writeNetLoaderXml then
 * replaces the file on disk atomically.
 */
#include "update/netloader.hpp"

#include <pugixml.hpp>

#include "common/xml_file.hpp"

namespace tessaro {

namespace {

// One operation's variable parts; the const char* fields point at string literals.
struct Operation {
  std::string fileName;
  std::string startAddress;
  const char* bankType;
  bool readBack;
  const char* writeCss;
  const char* addressCss;
  bool goToAppAfter;
};

void text(pugi::xml_node parent, const char* name, const std::string& value) {
  pugi::xml_node n = parent.append_child(name);
  // An empty value still appends the element, just without text.
  if (!value.empty()) n.text().set(value.c_str());
}

void appendOperation(pugi::xml_node operations, const Operation& op, NetLoaderWriter writer) {
  pugi::xml_node o = operations.append_child("Operation");
  text(o, "Ope_GoToBoot_Before", "0");
  text(o, "Ope_GoToApp_Before", "0");
  text(o, "Ope_IP_Address", "");
  text(o, "Ope_Port", "2008");
  text(o, "Ope_Port_Sec", "2007");
  text(o, "Ope_Erase_Memory", "0");
  text(o, "Ope_FileName", op.fileName);
  text(o, "Ope_Start_Address", op.startAddress);
  text(o, "Ope_Memory_Type", "0");
  text(o, "Ope_Bank_Type", op.bankType);
  text(o, "Ope_Read_Back", op.readBack ? "1" : "0");
  text(o, "Ope_Write_CSS", op.writeCss);
  text(o, "Ope_Address_CSS", op.addressCss);
  text(o, "Ope_Command_CSS", "0x0B");
  // Only the BootTCP writer adds the four internal-data elements, placed before Ope_GoToApp_After.
  if (writer == NetLoaderWriter::BootTCP) {
    text(o, "Ope_Write_Internal_Data", "0");
    text(o, "Ope_WID_Address", "0x78200");
    text(o, "Ope_WID_Command", "0x0B");
    text(o, "Ope_WID_Data", "");
  }
  text(o, "Ope_GoToApp_After", op.goToAppAfter ? "1" : "0");
}

}  // namespace

std::optional<std::string> netLoaderXml(ProductType type, const UpdateFolders& f, const std::string& ip,
                                        const UpdateOptions& o, NetLoaderWriter writer) {
  // The route's banks decide how many configuration operations follow; a route without NetLoader
  // or without banks produces nothing.
  const UpdateRoute route = updateRoute(type, 0, 1);
  const std::vector<NetLoaderBank>& banks = route.netLoaderBanks;
  if (!route.netLoaderXml || banks.empty()) return std::nullopt;

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("NetLoader");
  text(root, "Version", "1000");
  text(root, "Title", netLoaderTitle(type));
  text(root, "IP_Address_Dev", ip);
  text(root, "Application_Port", "10000");
  text(root, "Boot_Port", "2008");
  text(root, "Boot_Port_Sec", "2007");
  pugi::xml_node operations = root.append_child("Operations");

  if (o.firmware) {
    appendOperation(operations,
                    {f.masterFile(route.firmwareFile), "0x8000", "1", o.readFirmware, "1", "0x78100", !o.configuration},
                    writer);
  }
  if (o.configuration) {
    for (std::size_t i = 0; i < banks.size(); ++i) {
      // Only the last bank sets goToAppAfter; for example, with two banks, bank 1 writes 0 and
      // bank 2 writes 1.
      appendOperation(operations,
                      {f.binFile(banks[i].file), banks[i].startAddress, "2", o.readConfiguration, "0", "0x50100",
                       i + 1 == banks.size()},
                      writer);
    }
  }
  return serializeXml(doc);
}

IoResult writeNetLoaderXml(const UpdateFolders& f, const std::string& xml) {
  return writeFileAtomic(pathFromUtf8(f.netLoaderXmlPath()), xml);
}

}  // namespace tessaro
