// Every failed test of the grid tables names the cell it read and says in
// full what it wanted, while the message box keeps its exact text. A test
// over two cells names the one to change (the count, the version); a test
// over the whole table names no cell.
#include <gtest/gtest.h>

#include "table_test_util.hpp"
#include "tables/can_gateway.hpp"
#include "tables/canopen_pdo.hpp"
#include "tables/canopen_services.hpp"
#include "tables/j1939_frames.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/modbus_slave_j1939.hpp"
#include "tables/tcp_master_alarms.hpp"

using namespace tessaro;

namespace {

using test::texts;

// One case of the table-driven test: which table to build, which validator to run, which row to
// break and the exact texts the validator must give back for that row.
struct CellCase {
  const char* name;
  // Builds the column layout of the table for a product type. The same schema feeds the grid and
  // the status line, so the headings named in the status line come from it.
  TableSchema (*schema)(ProductType);
  // Checks the whole grid and returns the first error it finds, or nothing when every row passes.
  // Each case here requires an error.
  std::optional<ValidationError> (*validate)(const TableGrid&, const TextTable&, ProductType);
  int row;                         // the faulty row; rows above it are valid
  std::vector<std::string> cells;  // columns 1..n of that row
  // Written into every row above the faulty one, so it must pass the validator for the case's
  // type. If it did not, the error would land on an earlier row and the row check would fail.
  std::vector<std::string> valid;  // a valid row of the same table
  // The 1-based column the error must name. 0 marks a check over the whole table; its status line
  // then uses the heading of column 0 rather than a data column.
  int column;
  // Can be shorter than the status text. For the map checks it is only a code such as "2". For
  // NPoint it stops at "and ", while the status line carries the limit: 125 for holding registers,
  // 2000 for input status and 1968 for coils.
  std::string message;  // the box, as before
  // Has the form "Row r, heading: text", built from the row, the heading of the named column and
  // the full text.
  std::string status;   // the line under the grid
  // Passed to both the schema and the validator, because limits depend on it. The frame byte
  // budget is 2000 in type 1 but 244 in type 8. A receive start byte of 0 passes in type 1 but
  // must be at least 1 in type 9.
  ProductType type = 5;
};

// Valid rows, one per table layout, listed as columns 1..n. The cases copy them and change one or
// two cells through with().
const std::vector<std::string> kRx = {"0", "61444", "0", "N", "", "", "N", ""};
const std::vector<std::string> kTx = {"6", "0", "65280", "128", "8", "N", "Y", "N", "", "", ""};
// Two points mapped by two pairs. The map cases break this as follows: an empty map and "[3;4]"
// give code 2; "2001", above 2000, gives code 3; a single pair for NPoint 2 gives code 4.
const std::vector<std::string> kRead = {"1", "Holding Register", "0", "2", "100", "0", "[1,2][3,4]", ""};
const std::vector<std::string> kWrite = {"1", "Holding Register", "0", "2", "0", "Y", "N", "0", "[1,2][3,4]", ""};
// The frame-table and slave rows start with the same four cells as kRx and kTx but have other
// lengths (10 cells here against 8 in kRx), so they are kept separate.
const std::vector<std::string> kRx805 = {"0", "61444", "0", "N", "0", "8", "N", "N", "1000", ""};
const std::vector<std::string> kTx805 = {"6", "0", "65280", "128", "8", "N", "N", "N", "1000", ""};
const std::vector<std::string> kTx808 = {"6", "0", "65280", "128", ""};
const std::vector<std::string> kRxSlave = {"0", "61444", "0", "N", "1", "8", "N", ""};
const std::vector<std::string> kTxSlave = {"6", "0", "65280", "128", "On Timer", "100", ""};
// Conversion Method 0 (column 5) with Version 4 (column 6) is the pairing the DM1 cases treat as
// valid. Setting column 6 to 3, or column 5 to 1, breaks it.
const std::vector<std::string> kDm1 = {"0", "0", "100", "1", "0", "4", "0", "0", "0", "0", "0", "0", "0", "0", ""};
// Cob-ID 256 is inside the 11-bit range of 0..2047. Dimension 2 has bytes 1 and 2 filled; bytes
// 3..8 are empty, and the time-out is 1000.
const std::vector<std::string> kCanRx = {"256", "2.0A (11bits)", "2", "1", "2", "", "", "", "", "", "", "1000", ""};
const std::vector<std::string> kCanTx = {"256", "2.0A (11bits)", "2", "1", "2", "", "", "", "", "", "", "N",
                                         "Y",   "100",           ""};
// Dimension 4 from start byte 1 passes the Dimension/Start Byte check. Dimension 5 from byte 5
// fails it.
const std::vector<std::string> kTpdo = {"385", "4", "1", "", "N", "N", "Y", "100", ""};
const std::vector<std::string> kRpdo = {"513", "4", "1", "", ""};
const std::vector<std::string> kNode = {"1", "1000", "3", ""};

// Returns a copy of row with 1-based column col set to v. Because row is taken by value, the
// shared constants stay untouched, and nested calls change several cells, as in with(with(kRx, 4,
// "Y"), 5, "1"). col must lie in 1..row.size().
std::vector<std::string> with(std::vector<std::string> row, std::size_t col, std::string v) {
  row[col - 1] = std::move(v);
  return row;
}

}  // namespace

// For each case, fills rows 1..row, validates, and compares the row, column, box text and status
// line the validator gives back.
TEST(ValidationCell, EveryFailedTestNamesItsCellAndWhatItWanted) {
  // Cases that change two cells show which cell gets the blame. "rx count" edits columns 4 and 5
  // but expects Num Bytes (6), which was left empty. "tx send timer" edits column 8 and expects
  // the empty column 9. "dm1: method 1" edits column 5 and expects Ver. CM (6). In the budget
  // cases, 1785 bytes in row 1 plus 300 in row 2 makes 2085, past 2000; in type 8, 240 + 5 makes
  // 245, past 244.
  const CellCase cases[] = {
      {"rx data page", receiveJ1939_803Schema, validateReceiveJ1939_803, 2, with(kRx, 1, ""), kRx, 1,
       "Error in row 2!! Data Page must be 0 or 1", "Row 2, Data Page: Data Page must be 0 or 1"},
      {"rx PGN", receiveJ1939_803Schema, validateReceiveJ1939_803, 1, with(kRx, 2, "0x1FEF1"), kRx, 2,
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF", "Row 1, PGN: PGN must be between 0x0000 and 0xFFFF"},
      {"rx source", receiveJ1939_803Schema, validateReceiveJ1939_803, 3, with(kRx, 3, "256"), kRx, 3,
       "Error in row 3!! Source Address must be between 0 and 255",
       "Row 3, Source Address: Source Address must be between 0 and 255"},
      {"rx start", receiveJ1939_803Schema, validateReceiveJ1939_803, 1, with(kRx, 5, "8"), kRx, 5,
       "Error in row 1!! Start Byte must be between 0 and 7", "Row 1, Start Byte: Start Byte must be between 0 and 7"},
      {"rx count", receiveJ1939_803Schema, validateReceiveJ1939_803, 1, with(with(kRx, 4, "Y"), 5, "1"), kRx, 6,
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785",
       "Row 1, Num Bytes: Start Byte plus Number Bytes must be between 1 and 1785"},
      {"tx priority", transmitJ1939_803Schema, validateTransmitJ1939_803, 1, with(kTx, 1, "8"), kTx, 1,
       "Error in row 1!! Priority must be between 0 and 7", "Row 1, Priority: Priority must be between 0 and 7"},
      {"tx num byte", transmitJ1939_803Schema, validateTransmitJ1939_803, 2, with(kTx, 5, "0"), kTx, 5,
       "Error in row 2!! Num Byte must be between 1 and 1785", "Row 2, Num Byte: Num Byte must be between 1 and 1785"},
      {"tx send timer", transmitJ1939_803Schema, validateTransmitJ1939_803, 1, with(kTx, 8, "y"), kTx, 9,
       "Error in row 1!! Send Timer must be between 1 and 65535 ms",
       "Row 1, Send Timer: Send Timer must be between 1 and 65535 ms"},
      {"tx default values", transmitJ1939_803Schema, validateTransmitJ1939_803, 1, with(kTx, 10, "1,2"), kTx, 10,
       "Error in row 1!! Number of Default Values must be equal to Num Byte field",
       "Row 1, Default Values: Number of Default Values must be equal to Num Byte field"},
      {"read slave", modbusReadReq806Schema, validateModbusReadReq806, 4, with(kRead, 1, "0"), kRead, 1,
       "Error row 4!! Slave ID must be between 1 and 247", "Row 4, Slave ID: Slave ID must be between 1 and 247"},
      {"read NPoint names its limit", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 4, "126"), kRead,
       4, "Error row 1!! NPoint must be between 1 and ", "Row 1, NPoint: NPoint must be between 1 and 125"},
      {"read NPoint of inputs", modbusReadReq806Schema, validateModbusReadReq806, 1,
       with(with(kRead, 2, "Input Status"), 4, "2001"), kRead, 4, "Error row 1!! NPoint must be between 1 and ",
       "Row 1, NPoint: NPoint must be between 1 and 2000"},
      {"read max error", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 6, "-1"), kRead, 6,
       "Error row 1!! Max Error must be between 0 and 100000000",
       "Row 1, Max Error: Max Error must be between 0 and 100000000"},
      {"read empty map", modbusReadReq806Schema, validateModbusReadReq806, 2, with(kRead, 7, ""), kRead, 7, "2",
       "Row 2, Registers / Status Map: 2 - Malformed map: it is empty; every point needs a pair [a,b]"},
      {"read malformed pair", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 7, "[1,2][3;4]"), kRead,
       7, "2", "Row 1, Registers / Status Map: 2 - Malformed map: pair 2 is not written as [a,b]: [3;4]"},
      {"read register out of range", modbusReadReq806Schema, validateModbusReadReq806, 1,
       with(kRead, 7, "[1,2][3,2001]"), kRead, 7, "3",
       "Row 1, Registers / Status Map: 3 - Map value out of range: pair 2 [3,2001]; both bytes must be 0 to 2000"},
      {"read wrong count", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 7, "[1,2]"), kRead, 7, "4",
       "Row 1, Registers / Status Map: 4 - Wrong number of map pairs: 1 pairs for 2 points"},
      {"write NPoint of coils", modbusWriteReq806Schema, validateModbusWriteReq806, 1,
       with(with(kWrite, 2, "Coil Status"), 4, "1969"), kWrite, 4, "Error row 1!! NPoint must be between 1 and ",
       "Row 1, NPoint: NPoint must be between 1 and 1968"},
      {"write poll time", modbusWriteReq806Schema, validateModbusWriteReq806, 1, with(kWrite, 5, "x"), kWrite, 5,
       "Error row 1!! Poll Time must be between 0 and 100000000",
       "Row 1, Poll Time: Poll Time must be between 0 and 100000000"},
      {"write max error is column 8", modbusWriteReq806Schema, validateModbusWriteReq806, 1, with(kWrite, 8, ""),
       kWrite, 8, "Error row 1!! Max Error must be between 0 and 100000000",
       "Row 1, Max Error: Max Error must be between 0 and 100000000"},
      {"write status bit 0", modbusWriteReq806Schema, validateModbusWriteReq806, 1,
       with(with(kWrite, 2, "Coil Status"), 9, "[4,1][5,0]"), kWrite, 9, "3",
       "Row 1, Registers / Status Map: 3 - Map value out of range: pair 2 [5,0]; the byte must be 0 to 2000 and "
       "the bit 1 to 8"},

      // J1939 frame tables.
      {"frames rx: start plus count names the count", receiveJ1939Frame805Schema, validateReceiveJ1939Frame805, 2,
       with(with(with(kRx805, 4, "Y"), 5, "1780"), 6, "6"), kRx805, 6,
       "Error in row 2!! Start Byte plus Number Bytes must be between 0 and 1785",
       "Row 2, Num Bytes: Start Byte plus Number Bytes must be between 0 and 1785", 1},
      {"frames rx: start from 1 in type 9", receiveJ1939Frame805Schema, validateReceiveJ1939Frame805, 1,
       with(with(kRx805, 4, "Y"), 5, "0"), kRx805, 5, "Error in row 1!! Start Byte must be between 1 and 1785",
       "Row 1, Start Byte: Start Byte must be between 1 and 1785", 9},
      {"frames rx: on-request time", receiveJ1939Frame805Schema, validateReceiveJ1939Frame805, 1,
       with(with(kRx805, 8, "Y"), 9, "1"), kRx805, 9, "Error in row 1!! Time(ms) must be between 0 and 10000000",
       "Row 1, Time(ms): Time(ms) must be between 0 and 10000000", 1},
      {"frames rx: the byte budget is the table's", receiveJ1939Frame805Schema, validateReceiveJ1939Frame805, 2,
       with(with(kRx805, 4, "Y"), 6, "300"), with(with(kRx805, 4, "Y"), 6, "1785"), 0,
       "Error in row 2!! The Configuration use more of 2000 bytes",
       "Row 2, N\xC2\xB0: The Configuration use more of 2000 bytes", 1},
      {"frames rx: so is the budget of type 8", receiveJ1939Frame805Schema, validateReceiveJ1939Frame805, 2,
       with(with(kRx805, 4, "Y"), 6, "5"), with(with(kRx805, 4, "Y"), 6, "240"), 0,
       "Error in row 2!! The Configuration use more of 244 bytes",
       "Row 2, N\xC2\xB0: The Configuration use more of 244 bytes", 8},
      {"frames tx: num byte", transmitJ1939Frame805Schema, validateTransmitJ1939Frame805, 3, with(kTx805, 5, "1786"),
       kTx805, 5, "Error in row 3!! Number Bytes must be between 1 and 1785",
       "Row 3, Num Byte: Number Bytes must be between 1 and 1785", 10},
      {"frames tx: timer behind the hidden num byte", transmitJ1939Frame805Schema, validateTransmitJ1939Frame805, 1,
       with(with(kTx805, 8, "Y"), 9, "0"), kTx805, 9, "Error in row 1!! Time(ms) must be between 0 and 10000000ms",
       "Row 1, Time(ms): Time(ms) must be between 0 and 10000000ms", 1},
      {"frames tx 808: source address", transmitJ1939FrameAtmel808Schema, validateTransmitJ1939FrameAtmel808, 2,
       with(kTx808, 4, "256"), kTx808, 4, "Error in row 2!! Source Address must be between 0 and 255",
       "Row 2, Source Address: Source Address must be between 0 and 255", 7},

      // Modbus slave J1939 tables.
      {"slave rx: start plus count names the count", receiveJ1939Schema, validateReceiveJ1939, 1,
       with(with(with(kRxSlave, 4, "Y"), 5, "1000"), 6, "786"), kRxSlave, 6,
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785",
       "Row 1, Num Bytes: Start Byte plus Number Bytes must be between 1 and 1785", 0},
      {"slave rx: start byte", receiveJ1939Schema, validateReceiveJ1939, 2, with(with(kRxSlave, 4, "Y"), 5, "0"),
       kRxSlave, 5, "Error in row 2!! Start Byte must be between 1 and 1785",
       "Row 2, Start Byte: Start Byte must be between 1 and 1785", 0},
      {"slave tx: source address", transmitJ1939Schema, validateTransmitJ1939, 1, with(kTxSlave, 4, "240"), kTxSlave, 4,
       "Error in row 1!! Source Address must be between 0 and 239",
       "Row 1, Source Address: Source Address must be between 0 and 239", 0},
      {"slave tx: transmission type", transmitJ1939Schema, validateTransmitJ1939, 1, with(kTxSlave, 5, "On Change"),
       kTxSlave, 5, "Error in row 1!! Transmition Type must be \"On Data Change\" or \"On Timer\" or \"On Request\"",
       "Row 1, Transmition Type: Transmition Type must be \"On Data Change\" or \"On Timer\" or \"On Request\"", 2},
      {"slave tx: send timer", transmitJ1939Schema, validateTransmitJ1939, 2, with(kTxSlave, 6, "65536"), kTxSlave, 6,
       "Error in row 2!! Send Timer must be between 1 and 65535 ms",
       "Row 2, Send Timer: Send Timer must be between 1 and 65535 ms", 0},

      // DM1 alarms.
      {"dm1: position names its limit", defineDM1Schema, validateDefineDM1, 1, with(kDm1, 1, "100"), kDm1, 1,
       "Error row 1!! Position must be between 0 and 99", "Row 1, Position: Position must be between 0 and 99", 2},
      {"dm1: method 0 wants version 4", defineDM1Schema, validateDefineDM1, 2, with(kDm1, 6, "3"), kDm1, 6,
       "Error row 2!! If Conversion Method (SPN) is equal to 0 the Version must be 4",
       "Row 2, Ver. CM: If Conversion Method (SPN) is equal to 0 the Version must be 4", 2},
      {"dm1: method 1 refuses version 4", defineDM1Schema, validateDefineDM1, 1, with(kDm1, 5, "1"), kDm1, 6,
       "Error row 1!! If Conversion Method (SPN) is equal to 1 the Version must be between 1 and 3",
       "Row 1, Ver. CM: If Conversion Method (SPN) is equal to 1 the Version must be between 1 and 3", 2},
      {"dm1: the last lamp", defineDM1Schema, validateDefineDM1, 1, with(kDm1, 14, "4"), kDm1, 14,
       "Error row 1!! Flash Protect Lamp must be between 0 and 3",
       "Row 1, FPL: Flash Protect Lamp must be between 0 and 3", 2},

      // CAN frame tables.
      {"can rx: type", receiveCANFramesSchema, validateReceiveCANFrames, 1, with(kCanRx, 2, " "), kCanRx, 2,
       "Error in row 1!! Type must be \"2.0A (11bits)\" or \"2.0B (29bits)\"",
       "Row 1, Type: Type must be \"2.0A (11bits)\" or \"2.0B (29bits)\"", 6},
      {"can rx: 11-bit identifier", receiveCANFramesSchema, validateReceiveCANFrames, 2, with(kCanRx, 1, "2048"),
       kCanRx, 1, "Error in row 2!! Cob-ID must be between 0 and 2047",
       "Row 2, Cob-ID: Cob-ID must be between 0 and 2047", 6},
      {"can rx: third byte", receiveCANFramesSchema, validateReceiveCANFrames, 1, with(with(kCanRx, 3, "3"), 6, "2000"),
       kCanRx, 6, "Error in row 1!! Byte3 must be between 0 and 1999", "Row 1, Byte3: Byte3 must be between 0 and 1999",
       6},
      {"can rx: time-out", receiveCANFramesSchema, validateReceiveCANFrames, 1, with(kCanRx, 12, "-1"), kCanRx, 12,
       "Error in row 1!! TimeOut must be between 0 and 100000000 ms",
       "Row 1, TimeOut: TimeOut must be between 0 and 100000000 ms", 6},
      {"can tx: cycle time", transmitCANFramesSchema, validateTransmitCANFrames, 2, with(kCanTx, 14, ""), kCanTx, 14,
       "Error in row 2!! Time(ms) must be between 0 and 100000000 ms",
       "Row 2, Time(ms): Time(ms) must be between 0 and 100000000 ms", 10},

      // CANopen PDO and node tables.
      {"tpdo: start plus dimension names the dimension", tpdoSchema, validateTPDO, 1, with(with(kTpdo, 2, "5"), 3, "5"),
       kTpdo, 2, "Error in row 1!! Dimension and Start Byte are not correct together",
       "Row 1, Dimension: Dimension and Start Byte are not correct together", 4},
      {"tpdo: send timer", tpdoSchema, validateTPDO, 2, with(kTpdo, 8, "1000001"), kTpdo, 8,
       "Error in row 2!! Send Timer must be between 1 and 1000000 ms",
       "Row 2, Send Timer: Send Timer must be between 1 and 1000000 ms", 4},
      {"rpdo: start byte", rpdoSchema, validateRPDO, 1, with(kRpdo, 3, "9"), kRpdo, 3,
       "Error in row 1!! Start Byte must be between 1 and 8", "Row 1, Start Byte: Start Byte must be between 1 and 8",
       4},
      {"rpdo: start plus dimension", rpdoSchema, validateRPDO, 2, with(with(kRpdo, 2, "8"), 3, "2"), kRpdo, 2,
       "Error in row 2!! Dimension and Start Byte are not correct together",
       "Row 2, Dimension: Dimension and Start Byte are not correct together", 4},
      {"node guarding: life time factor", nodeTableSchema, validateNodeTable, 2, with(kNode, 3, "256"), kNode, 3,
       "Error in row 2!! Life Time Factor must be between 1 and 255",
       "Row 2, Life Time Factor: Life Time Factor must be between 1 and 255", 4},
  };
  // An ASSERT inside this loop returns from the whole test, so a case that yields no error stops
  // all later cases. The EXPECT lines keep going and tag each failure with the case name.
  for (const CellCase& c : cases) {
    // Built once from the case's type and kept for the status line at the end.
    const TableSchema s = c.schema(c.type);
    // A fresh grid for each case, so no cell from an earlier case carries over.
    TableGrid g(s);
    // Rows are 1-based, the same numbering as e->row.
    for (int r = 1; r <= c.row; ++r) {
      // Rows above c.row get the valid cells and row c.row gets the broken ones. The first error
      // the validator finds must therefore be on the last row filled.
      const auto& cells = r == c.row ? c.cells : c.valid;
      // Vector index k goes to grid column k + 1; column 0 is never written.
      for (std::size_t k = 0; k < cells.size(); ++k) g.setCell(r, static_cast<int>(k) + 1, cells[k]);
    }
    // texts() is the text table the messages come from. The same table goes to
    // validationStatusLine, so the box and the status line share their wording.
    const std::optional<ValidationError> e = c.validate(g, texts(), c.type);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->row, c.row) << c.name;
    EXPECT_EQ(e->column, c.column) << c.name;
    EXPECT_EQ(e->message, c.message) << c.name;
    // For the budget cases the column is 0, and the status line names the heading of column 0.
    EXPECT_EQ(validationStatusLine(s, texts(), *e), c.status) << c.name;
  }
}
