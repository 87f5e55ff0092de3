#pragma once
// The images of the J1939 / Ethernet gateways: product type 3 (bank.bin,
// image A) and product type 9 (bank_k.bin, image A, and bank.bin, image B).
#include <cstdint>
#include <vector>

#include "compiler/bank_set.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::ethernet {

// The image registry's build: bank files in the catalogue's order. Product
// type 3 has image A (parameter block and receive slots); product type 9 has
// image A and image B (frame records, settings section and the sorted
// identifier list). Throw BuildError.
BankSet buildType3(const ProjectSource& project);
BankSet buildType9(const ProjectSource& project);

// Decode and check the banks of each type.
DumpReport dumpType3(const std::vector<BankInput>& banks, DumpFormat format);
DumpReport dumpType9(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::ethernet
