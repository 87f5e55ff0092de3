#pragma once
// The table checks that `tessaro-cli check` runs: one named check per table
// window of a product type (and its settings), each reporting the table's
// first error the way the window would on OK.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/catalogue.hpp"

namespace tessaro {

struct TableIssue {
  TableIssue() = default;
  TableIssue(std::string table, int row, std::string message, std::string note = {})
      : table(std::move(table)), row(row), message(std::move(message)), note(std::move(note)) {}

  std::string table;    // file name, e.g. "J1939_Receive.xml"
  int row = 0;          // 1-based grid row; 0 when the table as a whole is at fault
  std::string message;  // the dialog's message text
  std::string note;     // where a bare message (a map check code) came from; may be empty
  // A warning names something the build leaves out (a row whose frame is
  // gone) or a device file that cannot be written; the banks still build.
  bool warning = false;
  std::string attribute;  // the attribute or element at fault, where one is
};

// The issues of one table: at most one error (the first, as the dialog's OK
// stops at it) and the warnings met before or beside it.
using TableIssues = std::vector<TableIssue>;

struct TableCheck {
  std::string table;
  std::function<TableIssues(const std::filesystem::path& projectDir)> run;
};

// Runs every check and returns the issues of every table, table by table.
std::vector<TableIssue> runTableChecks(const std::vector<TableCheck>& checks, const std::filesystem::path& projectDir);

struct ProjectTableChecks {
  std::vector<TableCheck> checks;      // in the order of the step buttons
  std::vector<std::string> unchecked;  // windows of the type that have no check here
};

// For every window that a step button of the type opens: the check its OK
// runs (load the file, then the validator). In the types whose step dialogs
// follow the device kind, a window that the project's kind does not open is
// not checked (its file belongs to the other window).
ProjectTableChecks projectTableChecks(ProductType type);

// Whether a step button opens `window` for the project in `projectDir`
// (the device kind of types 7 and 9 read from its ParGen.xml).
bool openedForProject(ProductType type, const std::string& window, const std::filesystem::path& projectDir);

}  // namespace tessaro
