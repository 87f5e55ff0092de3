/*
 * Tests the receive and transmit CAN frame tables for product types 6 and 10: cell validation, the
 * XML each dialog saves, loading it back, and the dialog's columns, sizes and texts. The rx and tx
 * helpers build one row of cell texts in column order, gridOf places it at row 1, and results are
 * compared as whole message texts through messageOf. The frame checks are written once as receive
 * rows and reused on the transmit table by copying their first eleven cells.
 */
#include "tables/can_gateway.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "table_test_util.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using test::gridOf;
using test::messageOf;
using test::texts;

// The two Type items: a Type equal to the first, ignoring surrounding blanks, limits the Cob-ID to
// 2047; a blank Type is refused; any other text allows up to 0x1FFFFFFF.
const std::string k11 = "2.0A (11bits)";
const std::string k29 = "2.0B (29bits)";

// A receive row: Cob-ID, Type, Dimension, Byte1..Byte8, TimeOut.
std::vector<std::string> rx(std::string cob, std::string type, std::string dim, std::vector<std::string> bytes,
                            std::string timeout = "100") {
  // Element 0 lands in grid column 1, so the order here is the table's order from Cob-ID on;
  // resize pads a short byte list with empty texts, so {"0"} fills Byte1 only and every row has 13
  // cells.
  std::vector<std::string> row{std::move(cob), std::move(type), std::move(dim)};
  bytes.resize(8);
  row.insert(row.end(), bytes.begin(), bytes.end());
  row.push_back(std::move(timeout));
  row.push_back("mnemonic");
  return row;
}

// A transmit row: Cob-ID, Type, Dimension, Byte1..Byte8, DataChange, Time, Time(ms).
std::vector<std::string> tx(std::string cob, std::string type, std::string dim, std::vector<std::string> bytes,
                            std::string time, std::string ms) {
  std::vector<std::string> row{std::move(cob), std::move(type), std::move(dim)};
  bytes.resize(8);
  row.insert(row.end(), bytes.begin(), bytes.end());
  // DataChange is fixed at "N" and Mnemonic left empty, so every transmit row has 15 cells.
  row.insert(row.end(), {"N", std::move(time), std::move(ms), ""});
  return row;
}

struct CanGatewayCase {
  const char* name;
  std::vector<std::string> row;
  std::string expected;  // whole message, or "valid"
};

}  // namespace

// The identifier, dimension and byte checks are the same in both tables;
// each is run on the receive and on the transmit table with its own texts.
TEST(CanFrameTables, FrameChecksOfBothTables) {
  // Where two cells are bad the cases show the check order: Type before Cob-ID, Dimension before
  // any byte, the lowest bad byte first. Bytes past the Dimension are skipped, and hexadecimal
  // counts by value, so 0x7CF (1999) is in range.
  const CanGatewayCase cases[] = {
      {"11-bit 0x7FF", rx("0x7FF", k11, "1", {"0"}), "valid"},
      {"11-bit 0x800", rx("0x800", k11, "1", {"0"}), "!! Cob-ID must be between 0 and 2047"},
      {"11-bit item with blanks around it", rx("0x800", " " + k11 + " ", "1", {"0"}),
       "!! Cob-ID must be between 0 and 2047"},
      {"29-bit 0x800", rx("0x800", k29, "1", {"0"}), "valid"},
      {"29-bit 0x1FFFFFFF", rx("0x1FFFFFFF", k29, "1", {"0"}), "valid"},
      {"29-bit 0x20000000", rx("0x20000000", k29, "1", {"0"}), "!! Cob-ID must be between 0 and 0x1FFFFFFF"},
      {"any other type text is 29-bit", rx("0x18FF0001", "CAN", "1", {"0"}), "valid"},
      {"negative Cob-ID", rx("-1", k29, "1", {"0"}), "!! Cob-ID must be between 0 and 0x1FFFFFFF"},
      {"Cob-ID with a trailing blank", rx("12 ", k11, "1", {"0"}), "!! Cob-ID must be between 0 and 2047"},
      {"type blank", rx("1", "  ", "1", {"0"}), "!! Type must be \"2.0A (11bits)\" or \"2.0B (29bits)\""},
      {"type blank before a bad Cob-ID", rx("x", "", "1", {"0"}),
       "!! Type must be \"2.0A (11bits)\" or \"2.0B (29bits)\""},
      {"dimension 0", rx("1", k11, "0", {}), "!! Dimension must be between 1 and 8"},
      {"dimension 9 before any byte", rx("1", k11, "9", {"5000"}), "!! Dimension must be between 1 and 8"},
      {"dimension empty", rx("1", k11, "", {}), "!! Dimension must be between 1 and 8"},
      {"byte 1999", rx("1", k11, "8", {"1999", "0", "0", "0", "0", "0", "0", "0x7CF"}), "valid"},
      {"byte 2000", rx("1", k11, "2", {"0", "2000"}), "!! Byte2 must be between 0 and 1999"},
      {"byte empty within the dimension", rx("1", k11, "8", {"1", "2", "3", "4", "5", "6", "7", ""}),
       "!! Byte8 must be between 0 and 1999"},
      {"byte past the dimension is not checked", rx("1", k11, "2", {"10", "11", "5000", "x"}), "valid"},
      {"first bad byte wins", rx("1", k11, "4", {"0", "0", "-1", "2000"}), "!! Byte3 must be between 0 and 1999"},
  };
  // Both product types run the same cases, each against its own pair of schemas.
  for (ProductType type : {6, 10}) {
    const TableSchema rs = receiveCANFramesSchema(type);
    const TableSchema ts = transmitCANFramesSchema(type);
    for (const CanGatewayCase& c : cases) {
      // A failure is the row prefix joined straight to the text, for example "Error in row 1!!
      // Dimension must be between 1 and 8".
      EXPECT_EQ(messageOf(validateReceiveCANFrames(gridOf(rs, {c.row}), texts(), type)),
                c.expected == "valid" ? c.expected : "Error in row 1" + c.expected)
          << c.name;
      // The same cells in the transmit table, not sending cyclically.
      std::vector<std::string> t(c.row.begin(), c.row.begin() + 11);
      // Elements 0 to 10 are Cob-ID, Type, Dimension and Byte1..Byte8; the four empties are
      // DataChange, Time, Time(ms) and Mnemonic, and an empty Time leaves the cycle time
      // unchecked.
      t.insert(t.end(), {"", "", "", ""});
      EXPECT_EQ(messageOf(validateTransmitCANFrames(gridOf(ts, {t}), texts(), type)),
                c.expected == "valid" ? c.expected : "Error in row 1" + c.expected)
          << c.name << " (transmit)";
    }
  }
}

TEST(CanFrameTables, TimeOutAndCycleTime) {
  const TableSchema rs = receiveCANFramesSchema(6);
  // The limit 100000000 ms is included, and an empty TimeOut is refused rather than read as 0.
  const CanGatewayCase rxCases[] = {
      {"time-out 0", rx("1", k11, "1", {"0"}, "0"), "valid"},
      {"time-out 100000000", rx("1", k11, "1", {"0"}, "100000000"), "valid"},
      {"time-out 100000001", rx("1", k11, "1", {"0"}, "100000001"),
       "Error in row 1!! TimeOut must be between 0 and 100000000 ms"},
      {"time-out empty", rx("1", k11, "1", {"0"}, ""), "Error in row 1!! TimeOut must be between 0 and 100000000 ms"},
  };
  for (const CanGatewayCase& c : rxCases)
    EXPECT_EQ(messageOf(validateReceiveCANFrames(gridOf(rs, {c.row}), texts(), 6)), c.expected) << c.name;

  const TableSchema ts = transmitCANFramesSchema(6);
  // Time(ms) is checked only when Time is exactly "Y": "N", empty and lower-case "y" all skip it,
  // so even "junk" passes.
  const CanGatewayCase txCases[] = {
      {"not cyclic, cycle time empty", tx("1", k11, "1", {"0"}, "N", ""), "valid"},
      {"not cyclic, never touched", tx("1", k11, "1", {"0"}, "", "junk"), "valid"},
      {"cyclic 0 ms", tx("1", k11, "1", {"0"}, "Y", "0"), "valid"},
      {"cyclic 100000000 ms", tx("1", k11, "1", {"0"}, "Y", "100000000"), "valid"},
      {"cyclic, cycle time empty", tx("1", k11, "1", {"0"}, "Y", ""),
       "Error in row 1!! Time(ms) must be between 0 and 100000000 ms"},
      {"cyclic 100000001 ms", tx("1", k11, "1", {"0"}, "Y", "100000001"),
       "Error in row 1!! Time(ms) must be between 0 and 100000000 ms"},
      {"lower-case y is not checked", tx("1", k11, "1", {"0"}, "y", ""), "valid"},
  };
  for (const CanGatewayCase& c : txCases)
    EXPECT_EQ(messageOf(validateTransmitCANFrames(gridOf(ts, {c.row}), texts(), 6)), c.expected) << c.name;
}

// Row 2's TimeOut "x" fails before row 3's empty Type is reached, so only the first failure comes
// back and it carries row 2.
TEST(CanFrameTables, FirstFailureNamesItsRowAndTheTableEndsAtABlankCobId) {
  const TableSchema s = receiveCANFramesSchema(10);
  auto e = validateReceiveCANFrames(
      gridOf(s, {rx("1", k11, "1", {"0"}), rx("2", k11, "1", {"0"}, "x"), rx("3", "", "1", {"0"})}), texts(), 10);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->row, 2);
  EXPECT_EQ(e->message, "Error in row 2!! TimeOut must be between 0 and 100000000 ms");
  // Rows after a blank Cob-ID are not part of the table.
  EXPECT_FALSE(validateReceiveCANFrames(
      gridOf(s, {rx("1", k11, "1", {"0"}), rx(" ", "", "", {}), rx("3", "", "1", {"0"})}), texts(), 10));
}

// What the two dialogs write, byte for byte, and that every attribute is
// required on loading.
TEST(CanFrameTables, SavedFilesAndLoading) {
  // Each saved file is named after its schema's window and goes away with this folder when the
  // test ends.
  TempDir dir;
  struct FileCase {
    TableSchema schema;
    ProductType type;
    std::vector<std::string> row;
    std::string expected;
  } cases[] = {
      {receiveCANFramesSchema(6), 6, rx("0x18FF0001", k29, "2", {"10", "11", "5000"}, "250"),
       "<Receive_CAN><row Cob-ID=\"0x18FF0001\" Type=\"2.0B (29bits)\" Dimension=\"2\" Byte1=\"10\" Byte2=\"11\" "
       "Byte3=\"5000\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" TimeOut=\"250\" Mnemonic=\"mnemonic\"/>"
       "</Receive_CAN><!--SW_VERSION = 1.102-->"},
      {transmitCANFramesSchema(10), 10, tx("0x123", k11, "1", {"7"}, "Y", "100"),
       "<Transmit_CAN><row Cob-ID=\"0x123\" Type=\"2.0A (11bits)\" Dimension=\"1\" Byte1=\"7\" Byte2=\"\" "
       "Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" DataChange=\"N\" Time=\"Y\" "
       "Time_ms=\"100\" Mnemonic=\"\"/></Transmit_CAN><!--SW_VERSION = 1.002-->"},
      // Other product types never open these tables and write no version comment.
      {transmitCANFramesSchema(5), 5, tx("1", k11, "1", {"7"}, "", ""),
       "<Transmit_CAN><row Cob-ID=\"1\" Type=\"2.0A (11bits)\" Dimension=\"1\" Byte1=\"7\" Byte2=\"\" "
       "Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" DataChange=\"N\" Time=\"\" "
       "Time_ms=\"\" Mnemonic=\"\"/></Transmit_CAN>"},
  };
  for (const FileCase& c : cases) {
    const auto file = dir.path() / (c.schema.window + ".xml");
    ASSERT_TRUE(saveTable(c.schema, gridOf(c.schema, {c.row}), c.type, file));
    // Every column is written as an attribute even when empty, in column order; types 6 and 10
    // each append their own version comment after the root.
    EXPECT_EQ(readFileBytes(file), c.expected) << c.schema.window;
    TableGrid back(c.schema);
    const TableLoadResult loaded = loadTable(c.schema, file, back);
    EXPECT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.rowsRead, 1);
    // Grid column k holds row element k-1, so this compares the third byte with its typed text; in
    // the first case that is 5000, outside the byte range, and loading keeps it unchanged.
    EXPECT_EQ(back.cell(1, canframe::Byte1 + 2), c.row[canframe::Byte1 + 1]);  // kept as typed
  }

  // A row without TimeOut stops loading at that row; the rows before it stay.
  const TableSchema s = receiveCANFramesSchema(6);
  ASSERT_TRUE(writeFileAtomic(dir.path() / "old.xml",
                              std::string("<Receive_CAN><row Cob-ID=\"1\" Type=\"2.0A (11bits)\" Dimension=\"1\" "
                                          "Byte1=\"0\" Byte2=\"\" Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" "
                                          "Byte7=\"\" Byte8=\"\" TimeOut=\"0\" Mnemonic=\"\"/>"
                                          "<row Cob-ID=\"2\" Type=\"2.0A (11bits)\" Dimension=\"1\" Byte1=\"0\" "
                                          "Byte2=\"\" Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" "
                                          "Byte8=\"\" Mnemonic=\"\"/></Receive_CAN>")));
  TableGrid g(s);
  const TableLoadResult loaded = loadTable(s, dir.path() / "old.xml", g);
  EXPECT_FALSE(loaded.ok);
  // The message names the missing attribute in double quotes.
  EXPECT_NE(loaded.message.find("\"TimeOut\""), std::string::npos) << loaded.message;
  EXPECT_EQ(g.cell(1, canframe::CobID), "1");
  EXPECT_EQ(g.cell(2, canframe::CobID), "");
}

TEST(CanFrameTables, DialogShape) {
  const TableSchema r = receiveCANFramesSchema(6), t = transmitCANFramesSchema(6);
  // Receive has N, Cob-ID, Type, Dimension, eight bytes, TimeOut and Mnemonic; transmit has Data
  // Change, Time and Time(ms) in place of TimeOut, hence 14 and 16.
  EXPECT_EQ(r.columns.size(), 14u);
  EXPECT_EQ(t.columns.size(), 16u);
  EXPECT_EQ(r.gridRows, 251);
  EXPECT_EQ(t.gridRows, 251);
  EXPECT_EQ(std::make_pair(r.clientWidth, r.clientHeight), std::make_pair(800, 337));
  EXPECT_EQ(std::make_pair(t.clientWidth, t.clientHeight), std::make_pair(913, 337));
  const TextTable& x = texts();
  EXPECT_EQ(x[r.captionText], "Receive CAN Frames");
  EXPECT_EQ(x[t.captionText], "Transmit CAN Frames");
  EXPECT_EQ(x[r.deleteQuestionText], "Are you sure to delete the Row number ");
  EXPECT_EQ(x[t.deleteQuestionText], "Are you sure to delete the Row number ");
  EXPECT_EQ(r.deleteQuestionSuffixText, -1);
  EXPECT_EQ(x[r.insertRowText], "Insert Row");
  EXPECT_EQ(x[t.insertRowText], "Insert Row");
  std::vector<std::string> headers;
  for (const ColumnSchema& c : t.columns) headers.push_back(x[c.headerText]);
  EXPECT_EQ(headers,
            (std::vector<std::string>{"N", "Cob-ID", "Type", "Dimension", "Byte1", "Byte2", "Byte3", "Byte4", "Byte5",
                                      "Byte6", "Byte7", "Byte8", "Data Change", "Time", "Time(ms)", "Mnemonic"}));
  EXPECT_EQ(x[r.columns[canrx::TimeOut].headerText], "TimeOut");
  // The Type drop-down offers exactly the two texts held in k11 and k29, in that order.
  EXPECT_EQ(r.columns[canframe::Type].items, (std::vector<std::string>{k11, k29}));
}
