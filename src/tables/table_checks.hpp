#pragma once
// The table checks that `tessaro-cli check` runs: one named check per table
// window of a product type (and its settings), each reporting the table's
// first error the way the window would on OK.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"

namespace tessaro {

struct TableIssue {
  std::string table;    // file name, e.g. "J1939_Receive.xml"
  int row = 0;          // 1-based grid row; 0 when the table as a whole is at fault
  std::string message;  // the dialog's message text
  std::string note;     // where a bare message (a map check code) came from; may be empty
};

struct TableCheck {
  std::string table;
  std::function<std::optional<TableIssue>(const std::filesystem::path& projectDir)> run;
};

// Runs every check and returns the first issue of each table that has one.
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
