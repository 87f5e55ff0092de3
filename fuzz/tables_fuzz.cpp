// Feeds arbitrary files to every project table window of every product type
// (the table registry). The first byte picks the window (its place in the
// registry); the second the product type (bits 0-6, over the catalogue's
// types; a type whose step buttons do not open the window gives way to the
// first that does) and the input's meaning (bit 7). The rest is the
// project's files in `Set_Files` order, split at NUL bytes: the window's own
// files and those its lists and limits come from. With bit 7 set, a grid
// window's own file holds the cells as the user typed them instead (0x1F ends
// a cell, 0x1E a row; one holding what an XML file cannot hold is refused as
// the window refuses it). Checked besides "no crash":
// - a load never reports more rows than the grid holds;
// - a failed validation names a grid row and begins with the table's prefix;
// - what saveTable writes, loadTable reads back cell for cell: the table rows
//   of the grid become rows 1, 2, ... of the reloaded grid (a column whose
//   value the product type fixes holds that value), and every other row is
//   empty; saving the reloaded grid writes the same bytes again;
// - an accepted table is accepted again after the round trip (the tables
//   whose validation stops at a blank key excepted: they save the rows below
//   it unchecked);
// - the map dialog opened on a request row with a valid map, and closed,
//   gives a map that is still valid and holds the same pairs;
// - a window that is not one grid: its check names a table and a message
//   for every issue, and the server SDO and service frame windows save what
//   they loaded so that it loads back to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.hpp"
#include "common/xml_file.hpp"
#include "fuzz_files.hpp"
#include "project_input.hpp"
#include "tables/canopen_server_sdo.hpp"
#include "tables/canopen_services.hpp"
#include "tables/modbus_master_registers.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"

using namespace tessaro;

namespace {

bool opens(ProductType type, const char* window) {
  for (const std::string& name : windowsOfType(type))
    if (name == window) return true;
  return false;
}

// The product type the second byte asks for, or the first that opens the window.
ProductType typeFor(const TableRecord& record, std::uint8_t byte) {
  const ProductType asked = kProductTypes[(byte & 0x7F) % std::size(kProductTypes)];
  if (opens(asked, record.window)) return asked;
  for (ProductType t : kProductTypes)
    if (opens(t, record.window)) return t;
  return asked;
}

void checkValidation(const TableSchema& schema, const TableGrid& grid, const std::optional<ValidationError>& e) {
  if (!e) return;
  if (e->row < 1 || e->row >= grid.rows()) std::abort();
  if (!e->informationBox && e->message.rfind(fuzz::texts()[schema.errorPrefixText], 0) != 0) std::abort();
  if (e->informationBox && e->message != "2" && e->message != "3" && e->message != "4") std::abort();
}

// The map dialog on every request row whose map is valid: decoded and built
// again, the map keeps its pairs. The point kind is the table's own reading
// of the row's Type, as the dialog takes it.
void checkMaps(const RequestTableRules& rules, const TableGrid& grid) {
  if (rules.map < 0) return;
  for (int r = 1; r < grid.rows(); ++r) {
    if (!canEditMap(rules, grid, r)) continue;
    const MapRequest request = mapRequestOf(rules, grid, r);
    const MapKind kind = requestKind(rules, request.type);
    const int points = Text_To_Int(request.nPoint, 0);
    if (points < 1 || points > kMaxMapPoints || Check_Map(request.map, points, kind) != 1) continue;
    ConfRegs806Model model;
    model.show(request);
    const std::string rebuilt = model.mapString();
    if (Check_Map(rebuilt, points, kind) != 1) std::abort();
    if (decodeMapPairs(rebuilt, kind, points) != decodeMapPairs(request.map, kind, points)) std::abort();
  }
}

bool holdsUnsavable(const TableGrid& grid) {
  for (int r = 1; r < grid.rows(); ++r)
    for (int c = 1; c < grid.columns(); ++c)
      if (xmlCharacterProblem(grid.cell(r, c))) return true;
  return false;
}

// What the user types into the grid. A cell refuses what the file could not
// hold, as the window does; a frame-reference cell is a drop-down of the
// other table's frames, so the text typed there chooses its item by number
// (none when there is no such item).
void typeCells(const TableSchema& schema, std::string_view cells, TableGrid& grid) {
  int row = 1, col = 1;
  std::string cell;
  for (std::size_t i = 0; i <= cells.size() && row < grid.rows(); ++i) {
    const char c = i < cells.size() ? cells[i] : '\x1E';
    if (c == '\x1F' || c == '\x1E') {
      if (col < grid.columns() && !xmlCharacterProblem(cell)) {
        const ColumnSchema& column = schema.columns[static_cast<std::size_t>(col)];
        if (column.frameList) {
          const int k = Text_To_Int(cell, 0);
          cell = k >= 1 && k <= static_cast<int>(column.items.size()) ? column.items[static_cast<std::size_t>(k - 1)]
                                                                      : std::string();
        }
        grid.setCell(row, col, cell);
      }
      cell.clear();
      if (c == '\x1E')
        ++row, col = 1;
      else
        ++col;
    } else {
      cell += c;
    }
  }
}

void fuzzGrid(const TableRecord& record, ProductType type, const ProjectFiles& files, std::string_view own,
              bool typed) {
  const TableRules rules = tableRulesFor(record, type, files);
  const TableSchema& schema = rules.schema;
  const std::filesystem::path& original = fileOf(files, schema.file);
  TableGrid grid(schema);
  bool sound = true;  // the file is well-formed, or the cells were typed
  if (typed) {
    typeCells(schema, own, grid);
  } else {
    const TableLoadResult loaded = loadTable(schema, original, grid);
    if (loaded.rowsRead < 0 || loaded.rowsRead > schema.dataRows()) std::abort();
    sound = loaded.message.empty();
  }

  const auto error = rules.validate(grid, fuzz::texts(), type);
  checkValidation(schema, grid, error);
  const RequestTableRules* requestRules = record.requestRules ? &record.requestRules() : nullptr;
  if (requestRules) checkMaps(*requestRules, grid);
  if (schema.file == ProjectFile::J1939Receive || schema.file == ProjectFile::J1939Transmit)
    (void)loadJ1939Frames(schema.file == ProjectFile::J1939Receive ? MapOrientation::Write : MapOrientation::Read,
                          original);

  // Round trip.
  // A file read leniently may hand the grid what no XML file can hold; the
  // save then refuses (and says so) rather than write a file that does not
  // read back.
  const auto saved = fuzz::scratchFolder() / "saved.xml";
  const IoResult written = saveTable(schema, grid, type, saved);
  if (!written) {
    if (sound || written.message.empty() || !holdsUnsavable(grid)) std::abort();
    return;
  }
  TableGrid again(schema);
  const TableLoadResult reloaded = loadTable(schema, saved, again);
  if (!reloaded.ok || !reloaded.message.empty()) std::abort();
  const std::vector<int> rows = tableRows(schema, grid);
  if (reloaded.rowsRead != static_cast<int>(rows.size())) std::abort();
  for (int r = 1; r < again.rows(); ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    for (int c = 1; c < again.columns(); ++c) {
      // A column whose value is fixed in this product type reads back as that value.
      const std::optional<std::string>& fixed = schema.columns[static_cast<std::size_t>(c)].fixedValue;
      const std::string& expected = i >= rows.size() ? std::string() : fixed ? *fixed : grid.cell(rows[i], c);
      if (again.cell(r, c) != expected) std::abort();
    }
  }
  pugi::xml_document first, second;
  buildTableDocument(schema, grid, type, first);
  buildTableDocument(schema, again, type, second);
  if (serializeXml(first) != serializeXml(second)) std::abort();

  const auto errorAgain = rules.validate(again, fuzz::texts(), type);
  checkValidation(schema, again, errorAgain);
  const bool stopsAtBlankKey = requestRules && requestRules->validationStopsAtBlankKey;
  if (!error && errorAgain && !stopsAtBlankKey) std::abort();
}

// A model's document, saved and loaded again, is the same document.
template <class Save, class Load>
void checkSavedLoadsBack(const std::string& document, Save save, Load load) {
  const auto path = fuzz::scratchFolder() / "saved.xml";
  if (!save(path)) std::abort();
  if (load(path) != document) std::abort();
}

void fuzzForm(const TableRecord& record, ProductType type, const ProjectFiles& files) {
  for (const TableIssue& issue : record.check(type, files))
    if (issue.table.empty() || issue.message.empty()) std::abort();
  for (const ServerSdoWindow* w : {&serverSdoReadWindow(), &serverSdoWriteWindow()}) {
    if (std::string_view(record.window) != w->window) continue;
    ServerSdoModel model(*w);
    if (!model.load(files).ok) return;
    pugi::xml_document doc;
    model.buildDocument(doc, type);
    auto documentOf = [&](const std::filesystem::path& p) {
      ProjectFiles moved = files;
      moved[static_cast<std::size_t>(w->file)] = p;
      ServerSdoModel back(*w);
      if (!back.load(moved).ok) std::abort();
      pugi::xml_document d;
      back.buildDocument(d, type);
      return serializeXml(d);
    };
    checkSavedLoadsBack(
        serializeXml(doc), [&](const std::filesystem::path& p) { return static_cast<bool>(model.save(p, type)); },
        documentOf);
  }
  for (const ServiceFrameSet* set : {&clientSdoFrames(), &nodeGuardFrames()}) {
    if (record.files.empty() || record.files.back() != set->file) continue;
    const ServiceFramesLoad loaded = loadServiceFrames(*set, fileOf(files, set->file));
    const std::string document = serviceFramesDocument(*set, loaded.frames, type);
    (void)validateServiceFrames(*set, loaded.frames, fuzz::texts());
    checkSavedLoadsBack(
        document, [&](const std::filesystem::path& p) { return static_cast<bool>(writeFileAtomic(p, document)); },
        [&](const std::filesystem::path& p) {
          return serviceFramesDocument(*set, loadServiceFrames(*set, p).frames, type);
        });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const TableRecord& record = tableRegistry()[data[0] % tableRegistry().size()];
  const ProductType type = typeFor(record, data[1]);
  const bool typed = (data[1] & 0x80) && record.isGrid();
  std::vector<std::string> chunks = fuzz::splitAtNul(data + 2, size - 2, kProjectFileCount);
  chunks.resize(kProjectFileCount);
  std::string cells;
  if (typed) std::swap(cells, chunks[static_cast<std::size_t>(record.schema(type).file)]);

  const std::filesystem::path dir = fuzz::scratchFolder() / "project";
  fuzz::writeProject(dir, type, chunks);
  const ProjectFiles files = Set_Files(type, dir);
  if (record.isGrid())
    fuzzGrid(record, type, files, cells, typed);
  else
    fuzzForm(record, type, files);
  return 0;
}
