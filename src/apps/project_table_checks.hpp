#pragma once
// The table checks of `tessaro-cli check`: for every window that a step
// button of the product type opens, the check its OK runs (load the file,
// then the validator), reporting the first error with the dialog's text.
#include <string>
#include <vector>

#include "compiler/table_checks.hpp"
#include "shell/catalogue.hpp"

namespace tessaro {

struct ProjectTableChecks {
  std::vector<TableCheck> checks;    // in the order of the step buttons
  std::vector<std::string> unchecked;  // windows of the type that have no check here
};

ProjectTableChecks projectTableChecks(ProductType type);

}  // namespace tessaro
