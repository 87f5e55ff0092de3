// Feeds arbitrary projects to `tessaro-cli check`. The first byte picks the
// product type (over the catalogue's types); the rest is the project's files
// in `Set_Files` order, split at NUL bytes, written into a project folder.
// Checked besides "no crash": a project the check passes builds (the check
// and the build give one verdict); every issue names its table and has a
// message; the exit code is 1 exactly when there is an error, or, with
// --strict, any issue at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "cli/project_check.hpp"
#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "fuzz_files.hpp"
#include "project_input.hpp"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const ProductType type = kProductTypes[data[0] % std::size(kProductTypes)];
  const std::filesystem::path dir = fuzz::scratchFolder() / "project";
  fuzz::writeProject(dir, type, fuzz::splitAtNul(data + 1, size - 1, kProjectFileCount));

  const ProjectCheckReport report = checkProject(dir, type);
  for (const TableIssue& issue : report.issues)
    if (issue.table.empty() || issue.message.empty()) std::abort();
  std::ostringstream out, err;
  if (printCheckReport(report, false, out, err) != (report.errors() > 0 ? 1 : 0)) std::abort();
  if (printCheckReport(report, true, out, err) != (report.issues.empty() ? 0 : 1)) std::abort();
  if (report.errors() == 0) {
    try {
      (void)Build_Bank(ProjectFolder(dir), type);
    } catch (const BuildError&) {
      std::abort();  // the check passed what the build refuses
    }
  }
  return 0;
}
