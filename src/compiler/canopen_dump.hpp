#pragma once
// Decoding the CANopen gateway's bank.bin (product type 4) into readable
// text or JSON, with its consistency checked: size, checksum, the fixed
// words, table addresses back to back, and every entry's references to the
// frames it names.
#include <vector>

#include "compiler/image_registry.hpp"

namespace tessaro::canopen {

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::canopen
