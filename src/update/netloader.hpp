#pragma once
// NetLoader.xml: the parameter file of the Ethernet updater, written beside
// the configurator before NetLoader is started.
#include <optional>
#include <string>

#include "common/atomic_file.hpp"
#include "shell/catalogue.hpp"
#include "update/update_command.hpp"

namespace tessaro {

// Which dialog writes the file: `TFBootTCP` adds the internal-data elements
// to each operation, the Ethernet form of `TFBoot` does not.
enum class NetLoaderWriter { BootTCP, BootEthernet };

// `Compile_XML_Parameter`: the document text for types 2, 7 and 10; nullopt
// for a type whose route has no NetLoader. One operation for the firmware
// when `o.firmware`, and for the configuration when `o.configuration` (two in
// type 2: bank 1 and bank 2).
std::optional<std::string> netLoaderXml(ProductType type, const UpdateFolders& f, const std::string& ip,
                                        const UpdateOptions& o, NetLoaderWriter writer);

// Writes the document to <program folder>/NetLoader.xml, replacing the old one.
IoResult writeNetLoaderXml(const UpdateFolders& f, const std::string& xml);

}  // namespace tessaro
