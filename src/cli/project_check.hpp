#pragma once
// `tessaro-cli check`: one verdict with the build. The checks of every table
// and of the settings (as the dialogs' OK runs them), then the whole build in
// memory (nothing is written): what it refuses is an error, so a project that
// passes the check builds. Then the device file of the type (EDS, GSD) is
// made in memory: what refuses it is a warning, since the banks still build.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"
#include "tables/table_checks.hpp"

namespace tessaro {

struct ProjectCheckReport {
  std::vector<TableIssue> issues;  // table by table, then the build, then the device file
  std::size_t tablesChecked = 0;
  std::vector<std::string> unchecked;  // windows the project opens that have no check here
  std::size_t errors() const;
  std::size_t warnings() const;
};

// The project folder must exist (the caller says so otherwise).
ProjectCheckReport checkProject(const std::filesystem::path& projectDir, ProductType type);

// Prints the report as tessaro-cli does: each issue on a line of `out`
// ("<file>: row N: attribute "A": message  (note)", warnings begun with
// "warning: "), then the count; the windows not checked on `err`. Returns the
// exit code: 1 when there is an error, or a warning and `strict`; else 0.
int printCheckReport(const ProjectCheckReport& report, bool strict, std::ostream& out, std::ostream& err);

}  // namespace tessaro
