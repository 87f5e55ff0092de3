// Feeds arbitrary files to the four table dialogs of the Modbus master
// gateway. The first byte picks the table (bits 0-1), the product type
// (bit 2: 5, else 2) and the input's meaning (bit 3): the file, or the cells
// as the user typed them (0x1F ends a cell, 0x1E a row; a cell never holds a
// NUL, and one holding what an XML file cannot hold is refused as the window
// refuses it). Checked besides "no crash":
// - a load never reports more rows than the grid holds;
// - a failed validation names a grid row and begins with the table's prefix;
// - what saveTable writes, loadTable reads back cell for cell: the table rows
//   of the grid become rows 1, 2, ... of the reloaded grid, and every other
//   row is empty; saving the reloaded grid writes the same bytes again;
// - an accepted table is accepted again after the round trip (the write
//   request table excepted: it saves rows below a blank Slave ID unchecked);
// - the map dialog opened on a request row with a valid map, and closed,
//   gives a map that is still valid and holds the same pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "common/xml_file.hpp"
#include "fuzz_files.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_registers.hpp"
#include "tables/modbus_master_requests.hpp"

using namespace tessaro;

namespace {

struct Table {
  TableSchema (*schema)(ProductType);
  TableValidator validator;
  const RequestTableRules* rules;  // request tables only
};

const Table& tableOf(int which) {
  static const Table tables[4] = {
      {receiveJ1939_803Schema, validateReceiveJ1939_803, nullptr},
      {transmitJ1939_803Schema, validateTransmitJ1939_803, nullptr},
      {modbusReadReq806Schema, validateModbusReadReq806, &modbusReadReq806Rules()},
      {modbusWriteReq806Schema, validateModbusWriteReq806, &modbusWriteReq806Rules()},
  };
  return tables[which & 3];
}

const TextTable& texts() {
  static const TextTable t;
  return t;
}

void checkValidation(const TableSchema& schema, const TableGrid& grid, const std::optional<ValidationError>& e) {
  if (!e) return;
  if (e->row < 1 || e->row >= grid.rows()) std::abort();
  if (!e->informationBox && e->message.rfind(texts()[schema.errorPrefixText], 0) != 0) std::abort();
  if (e->informationBox && e->message != "2" && e->message != "3" && e->message != "4") std::abort();
}

// The map dialog on every request row whose map is valid: decoded and built
// again, the map keeps its pairs.
void checkMaps(const RequestTableRules& rules, const TableGrid& grid) {
  for (int r = 1; r < grid.rows(); ++r) {
    if (!canEditMap(rules, grid, r)) continue;
    const MapRequest request = mapRequestOf(rules, grid, r);
    const MapKind kind = mapKindOfType(request.type);
    const int points = Text_To_Int(request.nPoint, 0);
    if (points < 1 || points > kMaxMapPoints || Check_Map(request.map, points, kind) != 1) continue;
    ConfRegs806Model model;
    model.show(request);
    const std::string rebuilt = model.mapString();
    if (Check_Map(rebuilt, points, kind) != 1) std::abort();
    if (decodeMapPairs(rebuilt, kind, points) != decodeMapPairs(request.map, kind, points)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const Table& table = tableOf(data[0]);
  const ProductType type = (data[0] & 4) ? 2 : 5;
  const TableSchema schema = table.schema(type);
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto original = fuzz::scratchFile("table.xml", file);
  TableGrid grid(schema);
  if (data[0] & 8) {
    int row = 1, col = 1;
    std::string cell;
    for (std::size_t i = 0; i <= file.size() && row < grid.rows(); ++i) {
      const char c = i < file.size() ? file[i] : '\x1E';
      if (c == '\x1F' || c == '\x1E') {
        // As the window does: a cell refuses what the file could not hold.
        if (col < grid.columns() && !xmlCharacterProblem(cell)) grid.setCell(row, col, cell);
        cell.clear();
        if (c == '\x1E')
          ++row, col = 1;
        else
          ++col;
      } else if (c != '\0') {
        cell += c;
      }
    }
  } else {
    const TableLoadResult loaded = loadTable(schema, original, grid);
    if (loaded.rowsRead < 0 || loaded.rowsRead > schema.dataRows()) std::abort();
  }

  const auto error = table.validator(grid, texts(), type);
  checkValidation(schema, grid, error);
  if (table.rules)
    checkMaps(*table.rules, grid);
  else
    (void)loadJ1939Frames(schema.file == ProjectFile::J1939Receive ? MapOrientation::Write : MapOrientation::Read,
                          original);

  // Round trip.
  const auto saved = fuzz::scratchFolder() / "saved.xml";
  if (!saveTable(schema, grid, type, saved)) std::abort();
  TableGrid again(schema);
  const TableLoadResult reloaded = loadTable(schema, saved, again);
  if (!reloaded.ok || !reloaded.message.empty()) std::abort();
  const std::vector<int> rows = tableRows(schema, grid);
  if (reloaded.rowsRead != static_cast<int>(rows.size())) std::abort();
  for (int r = 1; r < again.rows(); ++r) {
    const std::size_t i = static_cast<std::size_t>(r - 1);
    for (int c = 1; c < again.columns(); ++c) {
      const std::string& expected = i < rows.size() ? grid.cell(rows[i], c) : std::string();
      if (again.cell(r, c) != expected) std::abort();
    }
  }
  pugi::xml_document first, second;
  buildTableDocument(schema, grid, type, first);
  buildTableDocument(schema, again, type, second);
  if (serializeXml(first) != serializeXml(second)) std::abort();

  const auto errorAgain = table.validator(again, texts(), type);
  checkValidation(schema, again, errorAgain);
  if (!error && errorAgain && schema.window != kModbusWriteReq_806) std::abort();
  return 0;
}
