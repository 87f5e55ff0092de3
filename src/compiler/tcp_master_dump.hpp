#pragma once
// Decodes the bank files of the Modbus TCP master gateway (product type 2)
// into readable text or JSON, and checks them: sizes, checksum, the fixed
// fields, the counts against the tables, and that every slot beyond a count
// holds its empty value.
#include <vector>

#include "compiler/image_registry.hpp"

namespace tessaro::tcp_master {

// The dump of the image registry: bank1.bin and bank2.bin by their catalogue
// names. bank2.bin is laid out by the counts in bank1.bin's parameter block.
DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::tcp_master
