#pragma once
// Decodes bank.bin of the J1939 / CAN gateways (product types 6, 1006 and 10)
// into readable text or JSON, and checks it: size, checksum, the fixed words
// and addresses, the counts against the tables, and that every slot past a
// count is empty.
#include <vector>

#include "compiler/image_registry.hpp"

namespace tessaro::can_gateway {

DumpReport dumpCanBank(const std::vector<BankInput>& banks, DumpFormat format);       // product type 6
DumpReport dumpCustomBank(const std::vector<BankInput>& banks, DumpFormat format);    // product type 1006
DumpReport dumpEthernetBank(const std::vector<BankInput>& banks, DumpFormat format);  // product type 10

}  // namespace tessaro::can_gateway
