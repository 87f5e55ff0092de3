#pragma once
// The image of the Modbus RTU slave gateway (product type 0): bank.bin.
#include "compiler/bank_set.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::modbus_slave_rtu {

// Reads ParGen.xml, the two J1939 frame tables and the two register
// mappings and returns bank.bin. Throws BuildError.
BankSet buildImage(const ProjectSource& project);

// Decodes and checks bank.bin.
DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::modbus_slave_rtu
