#pragma once
// The images of the Modbus TCP slave gateways: product type 1 (bank.bin) and
// product type 7 (bank_pg.bin, bank_data.bin, bank.bin).
#include "compiler/bank_set.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::modbus_slave_tcp {

// Read ParGen.xml, the two J1939 frame tables and the two register mappings
// and return the bank files in the catalogue's order. Throw BuildError.
BankSet buildImageType1(const ProjectSource& project);
BankSet buildImageType7(const ProjectSource& project);

// Decode and check the bank files given.
DumpReport dumpBanksType1(const std::vector<BankInput>& banks, DumpFormat format);
DumpReport dumpBanksType7(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::modbus_slave_tcp
