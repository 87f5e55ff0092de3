#pragma once
// `tessaro-cli table export|import`: a grid table of a project as CSV and
// back, with the window's own checks.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"

namespace tessaro {

extern const char* const kTableHelp;

// Arguments after the command's name: export|import PROJECT_DIR TABLE
// FILE.csv. Exit 0: done; 1: refused (import: the table file untouched;
// export: the CSV file untouched); 2: usage. The product type is the one the
// project folder names, else `given` (--type), else `fallback`.
int runTableCommand(const std::vector<std::string>& args, std::optional<ProductType> given, ProductType fallback,
                    std::ostream& out, std::ostream& err);

}  // namespace tessaro
