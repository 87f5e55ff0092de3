#pragma once
// Decodes the bank files of the Modbus master gateway (product type 5) into
// readable text or JSON, and checks them: checksum, sizes, table addresses
// and status-map slices.
#include <vector>

#include "compiler/image_registry.hpp"

namespace tessaro::modbus_master {

// The dump of the image registry: bank1.bin and bank2.bin by their catalogue
// names. bank2.bin is laid out by the counts in bank1.bin's parameter block.
DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::modbus_master
