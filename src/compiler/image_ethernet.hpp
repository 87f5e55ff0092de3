#pragma once
// The images of the J1939 / Ethernet gateways: product type 3 (bank.bin,
// image A) and product type 9 (bank_k.bin, image A, and bank.bin, image B).
#include <cstdint>
#include <vector>

#include "compiler/bank_set.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::ethernet {

// Image A of product type 3 or 9: parameter block and receive slots, from
// ParGen.xml and the receive table (J1939_Receive.xml / RCobDef.xml).
std::vector<std::uint8_t> buildImageA(const ProjectSource& project, ProductType type);
// Image B of product type 9: frame records, and with ParGen.xml the
// settings section and the sorted identifier list.
std::vector<std::uint8_t> buildImageB(const ProjectSource& project);

// The image registry's build: bank files in the catalogue's order. Throw BuildError.
BankSet buildType3(const ProjectSource& project);
BankSet buildType9(const ProjectSource& project);

// Decode and check the banks of each type.
DumpReport dumpType3(const std::vector<BankInput>& banks, DumpFormat format);
DumpReport dumpType9(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::ethernet
