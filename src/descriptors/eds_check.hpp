#pragma once
// A conformance check of an EDS file (the INI-style device description of a
// CANopen device): its syntax, the object lists against the object sections,
// sub-index counts, data types, access types, PDO mapping flags, values
// against their types and limits, COB-IDs, and the PDO mapping entries
// against the objects they map.
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct EdsProblem {
  int line = 0;  // 1-based; 0 when the file as a whole is at fault
  std::string message;
};

std::vector<EdsProblem> checkEds(std::string_view text);

// "line 12: ..." per problem.
std::string formatEdsProblems(const std::vector<EdsProblem>& problems);

}  // namespace tessaro
