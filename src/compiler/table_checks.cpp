#include "compiler/table_checks.hpp"

#include <exception>

namespace tessaro {

std::vector<TableIssue> runTableChecks(const std::vector<TableCheck>& checks,
                                       const std::filesystem::path& projectDir) {
  std::vector<TableIssue> issues;
  for (const TableCheck& c : checks) {
    try {
      if (auto issue = c.run(projectDir)) issues.push_back(std::move(*issue));
    } catch (const std::exception& e) {  // a check that cannot run is an error of its table
      issues.push_back({c.table, 0, e.what(), {}});
    }
  }
  return issues;
}

}  // namespace tessaro
