#pragma once
// The image of the J1939 / PROFIBUS slave gateway (product type 8): bank.bin.
#include <vector>

#include "compiler/bank_set.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::profibus {

inline constexpr ProductType kProductType = 8;

// Reads ParGen.xml and the two J1939 frame tables. Rows beyond the 30th of a
// table are not read. Throws BuildError.
BankSet buildImage(const ProjectSource& project);

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::profibus
