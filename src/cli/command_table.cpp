/*
 * Resolves a table command's PROJECT_DIR and TABLE into a CommandTable, and fills only exitCode
 * and message at the first refusal.
 */
#include "cli/command_table.hpp"

#include "cli/project_type.hpp"
#include "common/atomic_file.hpp"

namespace tessaro {

CommandTable findCommandTable(const std::filesystem::path& projectDir, const std::string& name,
                              std::optional<ProductType> given, ProductType fallback) {
  CommandTable r;
  std::error_code ec;
  if (!std::filesystem::is_directory(projectDir, ec)) {
    r.exitCode = 1;
    r.message = displayPath(projectDir) + " is not a project folder";
    return r;
  }
  const ProjectTypeChoice choice = chooseProjectType(projectDir, given, fallback);
  if (!choice.ok) {
    // Exit 2 needs both a type the folder names and a --type; every other refusal of the type
    // choice is 1.
    r.exitCode = choice.named && given ? 2 : 1;
    r.message = choice.message;
    return r;
  }
  r.type = choice.type;
  ProjectTableLookup lookup = findProjectTable(r.type, projectDir, name);
  if (!lookup.table) {
    r.exitCode = 1;
    r.message = lookup.error;
    return r;
  }
  r.table = std::move(lookup.table);
  return r;
}

}  // namespace tessaro
