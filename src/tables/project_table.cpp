/*
 * Resolves a table name given as a window or a file name to one grid table that the project's
 * steps open, and then loads it. findProjectTable walks the windows of the product type and builds
 * the rules and file path of the first match. If nothing matches, it reports every table that was
 * offered. loadProjectTable needs a table from that lookup and hands back a grid only when the
 * whole file could be read.
 */
#include "tables/project_table.hpp"

#include "tables/table_checks.hpp"

namespace tessaro {

ProjectTableLookup findProjectTable(ProductType type, const std::filesystem::path& projectDir,
                                    const std::string& name) {
  ProjectTableLookup r;
  const ProjectFiles files = Set_Files(type, projectDir);
  std::vector<std::string> offered;
  // Only the windows of this product type are tried, in the order windowsOfType gives them, and
  // the first match wins.
  for (const std::string& w : windowsOfType(type)) {
    const TableRecord* record = findTableRecord(w);
    // Records that are unknown, that are not grids, or that no step of this project opens are
    // neither matched nor offered.
    if (!record || !record->isGrid() || !openedForProject(type, w, projectDir)) continue;
    const TableSchema schema = record->schema(type);
    const std::string fileName = projectFileName(type, schema.file);
    // Each table considered is offered under its file name and its window, e.g. "J1939_Receive.xml
    // (TFReceive_J1939_803)", for the error text below.
    offered.push_back(fileName + " (" + w + ")");
    // The name may match either the window or the file name.
    if (name != w && name != fileName) continue;
    ProjectTable t;
    t.record = record;
    t.rules = tableRulesFor(*record, type, files);
    t.file = fileOf(files, t.rules.schema.file);
    t.fileName = fileName;
    r.table = std::move(t);
    return r;
  }
  r.error = "the project has no table " + name + " in product type " + std::to_string(type) + "; its tables: ";
  for (std::size_t i = 0; i < offered.size(); ++i) r.error += (i ? ", " : "") + offered[i];
  return r;
}

LoadedProjectTable loadProjectTable(const ProjectTable& table) {
  LoadedProjectTable r;
  TableGrid grid(table.rules.schema);
  const TableLoadResult loaded = loadTable(table.rules.schema, table.file, grid);
  // A load that is readable but incomplete is refused as well, so the caller never writes back a
  // partial table.
  if (!loaded.ok || !loaded.complete) {
    r.error = table.fileName + ": " + (loaded.message.empty() ? "the file could not be read whole" : loaded.message);
    return r;
  }
  r.grid = std::move(grid);
  return r;
}

}  // namespace tessaro
