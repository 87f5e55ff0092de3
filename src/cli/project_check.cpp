/*
 * Checks a project without writing anything. The type's table checks run first, then the whole
 * bank build in memory, then each device file of the type, and every finding joins one report in
 * that order. Build failures are errors and device-file problems are warnings. printCheckReport
 * prints each issue and a summary, and turns the counts into the exit code.
 */
#include "cli/project_check.hpp"

#include <algorithm>
#include <exception>

#include "cli/cli_command.hpp"
#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "shell/texts.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

TableIssue fromBuildError(const BuildError& e, std::string note, bool warning) {
  // An error that names no file is listed under "build".
  TableIssue issue{e.file().empty() ? "build" : e.file(), e.row(), e.reason(), std::move(note)};
  issue.attribute = e.attribute();
  issue.warning = warning;
  return issue;
}

// The build as "Update Device" and `build` run it, without writing.
void checkBuild(const fs::path& dir, ProductType type, std::vector<TableIssue>& issues) {
  constexpr const char* kStops = "the build stops here";
  try {
    // The built banks are discarded; only whether the build throws matters, and it stops at the
    // first error, so at most one build issue is added.
    Build_Bank(ProjectFolder(dir), type);
  } catch (const BuildError& e) {
    issues.push_back(fromBuildError(e, kStops, false));
  } catch (const std::exception& e) {  // never expected; reported all the same
    issues.push_back({"build", 0, e.what(), kStops});
  }
  // A problem with the bin folder is added after the build, whether or not the build stopped.
  if (auto problem = binFolderProblem(dir)) issues.push_back({"bin", 0, *problem, {}});
}

// The device files of the type, made in memory as their steps make them.
void checkDeviceFiles(const fs::path& dir, ProductType type, std::vector<TableIssue>& issues) {
  for (const DescriptorRecord& record : descriptorRegistry()) {
    // Records of other types are skipped, so a type with no device file adds nothing here.
    if (record.type != type) continue;
    const std::string kind = deviceFileKindName(record.kind);
    const std::string note = "the " + kind + " file cannot be written";
    TableIssue issue{kind + " file", 0, deviceFileStepRefusal(record, dir, englishTexts()), note};
    issue.warning = true;
    // The file is made only when its step raises no refusal; success reaches `continue` and adds
    // no issue.
    if (issue.message.empty()) {
      try {
        record.write(ProjectFolder(dir));
        continue;
      } catch (const BuildError& e) {
        // The whole issue is rebuilt from the build error, still marked as a warning.
        issue = fromBuildError(e, note, true);
      } catch (const std::exception& e) {
        issue.message = e.what();
      }
    }
    issues.push_back(std::move(issue));
  }
}

}  // namespace

// Every issue not marked as a warning counts as an error.
std::size_t ProjectCheckReport::errors() const {
  return static_cast<std::size_t>(
      std::count_if(issues.begin(), issues.end(), [](const TableIssue& i) { return !i.warning; }));
}

std::size_t ProjectCheckReport::warnings() const { return issues.size() - errors(); }

ProjectCheckReport checkProject(const fs::path& dir, ProductType type) {
  ProjectCheckReport report;
  const ProjectTableChecks checks = projectTableChecks(type);
  report.tablesChecked = checks.checks.size();
  report.issues = runTableChecks(checks.checks, dir);
  for (const std::string& w : checks.unchecked)
    if (openedForProject(type, w, dir)) report.unchecked.push_back(w);
  checkBuild(dir, type, report.issues);
  checkDeviceFiles(dir, type, report.issues);
  return report;
}

int printCheckReport(const ProjectCheckReport& report, bool strict, std::ostream& out, std::ostream& err) {
  for (const TableIssue& i : report.issues) {
    if (i.warning) out << "warning: ";
    out << i.table << ": ";
    if (i.row > 0) out << "row " << i.row << ": ";
    if (!i.attribute.empty()) out << "attribute \"" << i.attribute << "\": ";
    out << i.message;
    if (!i.note.empty()) out << "  (" << i.note << ")";
    out << "\n";
  }
  const std::size_t errors = report.errors(), warnings = report.warnings();
  // The summary line appears only when there are no errors; the error lines above stand for
  // themselves.
  if (errors == 0) {
    out << report.tablesChecked << " tables checked, no errors";
    if (warnings > 0) out << ", " << warnings << (warnings == 1 ? " warning" : " warnings");
    out << "\n";
  }
  if (!report.unchecked.empty()) {
    err << "Not checked yet:";
    for (const std::string& w : report.unchecked) err << " " << w;
    err << "\n";
  }
  // For example, 0 errors and 2 warnings exit 0, or 1 with --strict; any error exits 1.
  return errors > 0 || (strict && warnings > 0) ? 1 : 0;
}

}  // namespace tessaro
