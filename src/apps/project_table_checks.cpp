/*
 * Builds, for a product type, the list of table checks a command-line check runs: one for each
 * window reachable from the type's step buttons in either hardware variant. The ParGen window gets
 * a settings check when the type has a ParGen schema. The four windows in kTableKinds get a schema
 * load followed by their validator. Any other window goes to the unchecked list. Each check is a
 * closure labelled with the table's file name that, given a project folder, loads the file and
 * returns the first issue or nullopt.
 */
#include "apps/project_table_checks.hpp"

#include <algorithm>

#include "shell/projects.hpp"
#include "tables/j1939_803.hpp"
#include "tables/modbus_req_806.hpp"
#include "tables/pargen.hpp"
#include "tables/table.hpp"

namespace tessaro {

namespace {

namespace fs = std::filesystem;

using Validate = std::optional<ValidationError> (*)(const TableGrid&, const TextTable&, ProductType);

// Pairs a table window's name with the function giving its schema for a type and the function
// validating a loaded grid; tableCheck calls both inside its closure.
struct TableKind {
  const char* window;
  TableSchema (*schema)(ProductType);
  Validate validate;
};

// The table windows whose validators live in the core.
constexpr TableKind kTableKinds[] = {
    {kReceiveJ1939_803, receiveJ1939_803Schema, validateReceiveJ1939_803},
    {kTransmitJ1939_803, transmitJ1939_803Schema, validateTransmitJ1939_803},
    {kModbusReadReq_806, modbusReadReq806Schema, validateModbusReadReq806},
    {kModbusWriteReq_806, modbusWriteReq806Schema, validateModbusWriteReq806},
};

// A default-constructed text table, built once on first use and shared by every check, so
// validator messages always come from the same default texts.
const TextTable& englishTexts() {
  static const TextTable texts;
  return texts;
}

// What the request dialogs' information box means by its bare code.
std::string mapCodeNote(const TableSchema& schema, const ValidationError& e) {
  // The note names the request table's map column when the rules give one that lies inside the
  // schema's columns; for any other window, or an index past the end, it stays "map".
  std::string column = "map";
  if (const RequestTableRules* r = schema.window == kModbusReadReq_806    ? &modbusReadReq806Rules()
                                   : schema.window == kModbusWriteReq_806 ? &modbusWriteReq806Rules()
                                                                          : nullptr;
      r && r->map < static_cast<int>(schema.columns.size()))
    column = schema.columns[static_cast<std::size_t>(r->map)].attribute;
  // Codes 2, 3 and 4 get a sentence and any other code keeps the generic wording; e.g. message "4"
  // gives "map check of <column>: the number of map pairs differs from NPoint".
  std::string meaning = "map check code";
  if (e.message == "2") meaning = "the map string is malformed";
  else if (e.message == "3") meaning = "a position of the map is out of range";
  else if (e.message == "4") meaning = "the number of map pairs differs from NPoint";
  return "map check of " + column + ": " + meaning;
}

TableCheck tableCheck(ProductType type, const TableKind& kind) {
  // The schema and file name taken here, with an empty project folder, only label the check; the
  // closure builds the schema again and resolves the file inside the folder it is given.
  const TableSchema probe = kind.schema(type);
  const std::string table = fileOf(Set_Files(type, {}), probe.file).filename().string();
  return {table, [type, kind, table](const fs::path& dir) -> std::optional<TableIssue> {
            const TableSchema schema = kind.schema(type);
            TableGrid grid(schema);
            // The grid is shaped by the schema before loading; a non-empty load message stops the
            // check before validation, reported at row 0.
            const TableLoadResult loaded = loadTable(schema, fileOf(Set_Files(type, dir), schema.file), grid);
            // The dialog shows a load message before anything else; rows it
            // could not show would be lost by its OK, so that is an error here too.
            if (!loaded.message.empty()) return TableIssue{table, 0, loaded.message, {}};
            const std::optional<ValidationError> e = kind.validate(grid, englishTexts(), type);
            if (!e) return std::nullopt;
            // A validation error keeps its row; only errors flagged for the information box get
            // the map note as their detail, others an empty one.
            return TableIssue{table, e->row, e->message, e->informationBox ? mapCodeNote(schema, *e) : std::string()};
          }};
}

TableCheck parGenCheck(ProductType type) {
  const std::string table = fileOf(Set_Files(type, {}), ProjectFile::ParGen).filename().string();
  return {table, [type, table](const fs::path& dir) -> std::optional<TableIssue> {
            ParGenSettings settings(type);
            const auto loaded = settings.load(fileOf(Set_Files(type, dir), ProjectFile::ParGen));
            // As for the tables: settings the dialog could not show would be
            // replaced by its OK.
            if (!loaded.message.empty()) return TableIssue{table, 0, loaded.message, {}};
            // ParGen errors carry no row, so 0 is reported, with the offending element named in
            // the detail.
            const std::optional<ParGenError> e = settings.Controllo_Dati(englishTexts());
            if (!e) return std::nullopt;
            return TableIssue{table, 0, e->message, "element " + e->element};
          }};
}

}  // namespace

ProjectTableChecks projectTableChecks(ProductType type) {
  ProjectTableChecks result;
  const ProductInfo* info = productInfo(type);
  // A type missing from the catalogue yields no checks and no unchecked windows.
  if (!info) return result;
  // Both variants of every button are tried; a window reached more than once is kept only at its
  // first position, so checks follow step-button order without duplicates.
  std::vector<std::string> windows;
  for (const auto& step : info->steps)
    for (const char* button : step)
      for (int variant : {0, 1}) {
        const std::string w = dialogForButton(type, button, variant);
        if (!w.empty() && std::find(windows.begin(), windows.end(), w) == windows.end()) windows.push_back(w);
      }
  for (const std::string& w : windows) {
    if (w == "TFParGen" && parGenSchema(type)) {
      result.checks.push_back(parGenCheck(type));
      continue;
    }
    const auto kind = std::find_if(std::begin(kTableKinds), std::end(kTableKinds),
                                   [&](const TableKind& k) { return w == k.window; });
    // A window that is neither ParGen with a schema nor one of the four table kinds is listed as
    // unchecked rather than dropped.
    if (kind != std::end(kTableKinds)) result.checks.push_back(tableCheck(type, *kind));
    else result.unchecked.push_back(w);
  }
  return result;
}

}  // namespace tessaro
