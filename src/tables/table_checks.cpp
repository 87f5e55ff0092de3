/*
 * Builds, for one product type, the checks a command-line run applies to a project directory, and
 * runs them. Each window of the type becomes one of three kinds of check. A ParGen settings check
 * loads the settings and then runs their data check. A grid check loads the table file and then
 * runs its validator. A form check calls the record's own check. The grid and form checks are
 * wrapped so they only run when a step button opens that window for the project's device variant.
 * Each check is a table name plus a closure over the project directory. The closures hold the
 * registry record by reference, which stays valid because it lives in the registry's static
 * vector.
 */
#include "tables/table_checks.hpp"

#include <exception>

#include "tables/modbus_master_requests.hpp"
#include "tables/pargen.hpp"
#include "tables/table_registry.hpp"

namespace tessaro {

namespace {

namespace fs = std::filesystem;

// Built once, on first call, with the TextTable's default texts. Every check shares it, so all
// messages come out in those same texts.
const TextTable& englishTexts() {
  static const TextTable texts;
  return texts;
}

// What the request dialogs' bare map code means in this row: the check that
// failed and the pair at fault.
std::string mapCodeNote(const TableSchema& schema, const RequestTableRules& rules, const ValidationError& e) {
  // Falls back to the literal "map" when the rules' map index lies past the schema's columns. For
  // example, map 7 with 5 columns gives "map check of map: ...".
  std::string column = "map";
  if (rules.map < static_cast<int>(schema.columns.size()))
    column = schema.columns[static_cast<std::size_t>(rules.map)].attribute;
  // The error's detail is preferred. Without one, the message is taken to be a bare map check code
  // and is labelled as such.
  return "map check of " + column + ": " + (e.detail.empty() ? "map check code " + e.message : e.detail);
}

std::string fileName(ProductType type, ProjectFile file) { return projectFileName(type, file); }

TableCheck gridCheck(ProductType type, const TableRecord& record) {
  // Computed once from the schema's file for the type and copied into the closure. A load failure
  // is then reported under the same name.
  const std::string table = fileName(type, record.schema(type).file);
  return {table, [type, &record, table](const fs::path& dir) -> TableIssues {
            // The project files are resolved from `dir` on each run, so one check list can be run
            // against any project directory.
            const ProjectFiles files = Set_Files(type, dir);
            const TableRules rules = tableRulesFor(record, type, files);
            const TableSchema& schema = rules.schema;
            TableGrid grid(schema);
            const TableLoadResult loaded = loadTable(schema, fileOf(files, schema.file), grid);
            // The dialog shows a load message before anything else; rows it
            // could not show would be lost by its OK, so that is an error here too.
            if (!loaded.message.empty()) return {TableIssue{table, 0, loaded.message, {}}};
            // Runs only on a table that loaded without a message. It yields at most the first
            // error, so the check reports at most one issue.
            const std::optional<ValidationError> e = rules.validate(grid, englishTexts(), type);
            if (!e) return {};
            std::string note;
            // A note is added only for information-box errors of records that have request rules.
            // Every other error goes out without one.
            if (e->informationBox && record.requestRules) note = mapCodeNote(schema, record.requestRules(), *e);
            return {TableIssue{table, e->row, e->message, note}};
          }};
}

TableCheck formCheck(ProductType type, const TableRecord& record) {
  const std::vector<ProjectFile> files = filesOf(record, type);
  // A form window that lists no files is reported under its window name instead of a file name.
  const std::string table = files.empty() ? record.window : fileName(type, files.front());
  // The record's check returns its own list, which may hold warnings as well as an error.
  return {table, [type, &record](const fs::path& dir) { return record.check(type, Set_Files(type, dir)); }};
}

TableCheck parGenCheck(ProductType type) {
  const std::string table = fileName(type, ProjectFile::ParGen);
  return {table, [type, table](const fs::path& dir) -> TableIssues {
            ParGenSettings settings(type);
            const auto loaded = settings.load(fileOf(Set_Files(type, dir), ProjectFile::ParGen));
            // As for the tables: settings the dialog could not show would be
            // replaced by its OK.
            if (!loaded.message.empty()) return {TableIssue{table, 0, loaded.message, {}}};
            const std::optional<ParGenError> e = settings.Controllo_Dati(englishTexts());
            if (!e) return {};
            // Settings errors have no grid row, so the row is 0 and the element at fault goes into
            // the note.
            return {TableIssue{table, 0, e->message, "element " + e->element}};
          }};
}

// The check of `window`, run only for projects that open it.
TableCheck forOpeningProjects(ProductType type, const std::string& window, TableCheck check) {
  // The inner closure is moved out before `check.run` is replaced. The new closure then owns it
  // and calls it, rather than calling itself.
  auto run = std::move(check.run);
  check.run = [type, window, run](const fs::path& dir) -> TableIssues {
    // A window the project does not open gives no issues rather than an error.
    if (!openedForProject(type, window, dir)) return {};
    return run(dir);
  };
  return check;
}

}  // namespace

bool openedForProject(ProductType type, const std::string& window, const fs::path& projectDir) {
  const ProductInfo* p = productInfo(type);
  if (!p) return false;
  // The settings window counts as opened for any known type, without reading the project.
  if (window == "TFParGen") return true;
  // The device variant is read from the project's ParGen file on every call. The window is then
  // compared with the dialog of every button in every step.
  const int variant = Select_Type_808(type, fileOf(Set_Files(type, projectDir), ProjectFile::ParGen));
  for (const auto& step : p->steps)
    for (const char* button : step)
      if (dialogForButton(type, button, variant) == window) return true;
  return false;
}

std::vector<TableIssue> runTableChecks(const std::vector<TableCheck>& checks, const fs::path& projectDir) {
  std::vector<TableIssue> issues;
  for (const TableCheck& c : checks) {
    try {
      // One check's issues are appended in the order it returned them, so the result is grouped
      // table by table in check order.
      for (TableIssue& issue : c.run(projectDir)) issues.push_back(std::move(issue));
    } catch (const std::exception& e) {  // a check that cannot run is an error of its table
      // Row 0 marks the whole table as at fault.
      issues.push_back({c.table, 0, e.what(), {}});
    }
  }
  return issues;
}

ProjectTableChecks projectTableChecks(ProductType type) {
  ProjectTableChecks result;
  for (const std::string& w : windowsOfType(type)) {
    // The settings window is checked as settings only when the type has a ParGen schema. Otherwise
    // it goes through the registry lookup like any other window.
    if (w == "TFParGen" && parGenSchema(type)) {
      result.checks.push_back(parGenCheck(type));
      continue;
    }
    // Windows with no record, or with a non-grid record that has no check, end up in `unchecked`.
    const TableRecord* record = findTableRecord(w);
    if (record && record->isGrid())
      result.checks.push_back(forOpeningProjects(type, w, gridCheck(type, *record)));
    else if (record && record->check)
      result.checks.push_back(forOpeningProjects(type, w, formCheck(type, *record)));
    else
      result.unchecked.push_back(w);
  }
  return result;
}

}  // namespace tessaro
