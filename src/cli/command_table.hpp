#pragma once
// The PROJECT_DIR TABLE pair of the table commands: the folder checked, its
// product type chosen (the folder's word over --type over the program's), the
// table found among the windows the project opens.
#include <filesystem>
#include <optional>
#include <string>

#include "tables/project_table.hpp"

namespace tessaro {

struct CommandTable {
  std::optional<ProjectTable> table;
  ProductType type = 0;
  int exitCode = 0;     // when refused: 1, or 2 for a --type the folder contradicts
  std::string message;  // when refused: what to print
};

CommandTable findCommandTable(const std::filesystem::path& projectDir, const std::string& name,
                              std::optional<ProductType> given, ProductType fallback);

}  // namespace tessaro
