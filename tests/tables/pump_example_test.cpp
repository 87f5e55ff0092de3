// The example project must stay valid: every table loads, passes its own
// validation, saves back to the very same bytes, and every map position
// points at a byte of a frame that exists.
#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "common/text.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_registers.hpp"
#include "tables/modbus_master_requests.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

// The example project is read where it lies in the source tree; saves go to a temporary directory,
// so the example files are never written.
const std::filesystem::path kPump = std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Pump";
constexpr ProductType kType = 5;

// One table to check: its schema, the check its window runs, and the number of rows the example
// file must load.
struct ExampleTable {
  TableSchema schema;
  TableValidator validate;
  int rows;
};

}  // namespace

TEST(PumpExample, EveryTableLoadsValidatesAndSavesUnchanged) {
  const ProjectFiles files = Set_Files(kType, kPump);
  const ExampleTable tables[] = {
      {receiveJ1939_803Schema(kType), validateReceiveJ1939_803, 5},
      {transmitJ1939_803Schema(kType), validateTransmitJ1939_803, 3},
      {modbusWriteReq806Schema(kType), validateModbusWriteReq806, 4},
      {modbusReadReq806Schema(kType), validateModbusReadReq806, 4},
  };
  const TextTable texts;
  TempDir dir;
  // Each table's file is loaded, counted, validated, saved as a copy under the same file name and
  // compared byte for byte with the original.
  for (const ExampleTable& t : tables) {
    const auto& file = fileOf(files, t.schema.file);
    TableGrid grid(t.schema);
    TableLoadResult loaded = loadTable(t.schema, file, grid);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.rowsRead, t.rows) << t.schema.window;
    auto error = t.validate(grid, texts, kType);
    // Google Test builds the streamed message only when the expectation fails, which is when error
    // holds a value, so error-> is reached only then.
    EXPECT_FALSE(error) << t.schema.window << ": " << error->message;
    const auto copy = dir.path() / file.filename();
    ASSERT_TRUE(saveTable(t.schema, grid, kType, copy));
    EXPECT_EQ(readFileBytes(copy), readFileBytes(file)) << t.schema.window;
  }
}

TEST(PumpExample, MapsPointAtExistingFrameBytes) {
  const ProjectFiles files = Set_Files(kType, kPump);
  // Both request tables are checked: rules->read picks the schema, and the orientation picks which
  // J1939 frame file the map positions are looked up in.
  for (const RequestTableRules* rules : {&modbusReadReq806Rules(), &modbusWriteReq806Rules()}) {
    const TableSchema schema = rules->read ? modbusReadReq806Schema(kType) : modbusWriteReq806Schema(kType);
    TableGrid grid(schema);
    ASSERT_TRUE(loadTable(schema, fileOf(files, schema.file), grid).ok);
    const J1939FrameList frames = loadJ1939Frames(rules->orientation, j1939FileFor(rules->orientation, files));
    ASSERT_FALSE(frames.Def_J1939.empty());
    for (int r : tableRows(schema, grid)) {
      ConfRegs806Model map;
      map.show(mapRequestOf(*rules, grid, r));
      for (int k = 1; k <= map.rowCount(); ++k) {
        for (int col = 1; col <= 2; ++col) {
          // Only the first two map columns hold positions; bit columns and cells left at
          // kNoPosition have nothing to locate.
          if (map.isBitColumn(col) || map.cell(k, col) == kNoPosition) continue;
          EXPECT_TRUE(map.locateCell(frames, k, col))
              << schema.window << " row " << r << " point " << k << ": " << map.cell(k, col);
        }
      }
      // The map dialog gives back what it was handed.
      EXPECT_EQ(map.mapString(), grid.cell(r, rules->map)) << schema.window << " row " << r;
    }
  }
}
