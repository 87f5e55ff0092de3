// CAN database files: reading them, taking J1939 identifiers apart, and
// appending their messages to every kind of J1939 frame table.
#include <gtest/gtest.h>

#include <sstream>

#include "common/atomic_file.hpp"
#include "shell/project_vocabulary.hpp"
#include "tables/dbc_file.hpp"
#include "tables/dbc_import.hpp"
#include "tables/j1939_frames.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_slave_j1939.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// The database every test reads, under the test data folder that the TESSARO_TEST_DATA macro
// names.
const fs::path kDbc = fs::path(TESSARO_TEST_DATA) / "tables" / "engine.dbc";

// The file is parsed once, on the first call, into a function-local static set by a lambda; a
// failed read throws with the reader's error text, so each test that needs it fails there and not
// on an empty optional.
const DbcFile& engineDbc() {
  static const DbcFile db = [] {
    DbcReadResult r = readDbcFile(kDbc);
    if (!r.file) throw std::runtime_error(r.error);
    return *r.file;
  }();
  return db;
}

// Looks a message up by name and throws instead of returning null, so a missing message stops the
// test and names the message.
const DbcMessage& message(const char* name) {
  const DbcMessage* m = engineDbc().find(name);
  if (!m) throw std::runtime_error(std::string("no message ") + name);
  return *m;
}

// When the schema has no column for the attribute, this returns a marker text instead of indexing
// with -1, so the comparison fails and shows why.
std::string cellOf(const TableSchema& schema, const TableGrid& grid, int row, const char* attribute) {
  const int c = schema.columnOf(attribute);
  return c < 0 ? "<no column>" : grid.cell(row, c);
}

}  // namespace

TEST(DbcFile, ReadsMessagesSignalsCommentsAndAttributes) {
  const DbcFile& db = engineDbc();
  ASSERT_EQ(db.messages.size(), 8u);  // the pseudo-message of unplaced signals is left out
  const DbcMessage& eec1 = message("EEC1");
  EXPECT_TRUE(eec1.extended());
  EXPECT_EQ(eec1.id(), 0x0CF00400u);
  EXPECT_EQ(eec1.length, 8);
  EXPECT_EQ(eec1.transmitter, "Engine");
  EXPECT_EQ(eec1.cycleTime, 20);
  EXPECT_EQ(eec1.frameFormat, "J1939PG");  // the attribute's default, by its enum name
  EXPECT_EQ(eec1.comment, "Electronic Engine Controller 1");
  ASSERT_EQ(eec1.signalList.size(), 4u);
  // EngineSpeed is expected as the fourth signal, so the signals are kept in the order the file
  // lists them.
  const DbcSignal& speed = eec1.signalList[3];
  EXPECT_EQ(speed.name, "EngineSpeed");
  EXPECT_EQ(speed.startBit, 24);
  EXPECT_EQ(speed.length, 16);
  EXPECT_TRUE(speed.littleEndian);
  EXPECT_FALSE(speed.isSigned);
  EXPECT_DOUBLE_EQ(speed.factor, 0.125);
  EXPECT_DOUBLE_EQ(speed.offset, 0);
  // The maximum is the value written in the file, not the range the bits allow: 16 bits at a
  // factor of 0.125 would reach 65535 × 0.125 = 8191.875.
  EXPECT_DOUBLE_EQ(speed.maximum, 8031.875);
  EXPECT_EQ(speed.unit, "rpm");
  // A comment spanning two lines in the file keeps its line break.
  EXPECT_EQ(speed.comment, "Actual engine speed, calculated\nover a minimum crankshaft angle");
  EXPECT_DOUBLE_EQ(eec1.signalList[1].offset, -125);

  EXPECT_FALSE(message("VI").cycleTime);  // default 0: not cyclic
  // Twenty bytes is more than one 8-byte frame holds, which is why the import tables later mark VI
  // for the transport protocol.
  EXPECT_EQ(message("VI").length, 20);
  EXPECT_TRUE(message("PropB_DP1").signalList[0].isSigned);
  EXPECT_FALSE(message("DiagRequest").extended());
  EXPECT_EQ(message("DiagRequest").frameFormat, "StandardCAN");
}

// bytes() lists every byte a signal touches: Intel 24|16 starts at bit 24, which is byte 3, and
// its 16 bits run on into byte 4; Motorola 23|16 starts at the top bit of byte 2 and runs down
// into byte 3.
TEST(DbcFile, SignalBytesFollowTheByteOrder) {
  EXPECT_EQ(message("EEC1").signalList[3].bytes(), (std::vector<int>{3, 4}));  // Intel 24|16
  EXPECT_EQ(message("EEC1").signalList[0].bytes(), (std::vector<int>{0}));     // Intel 0|4
  EXPECT_EQ(message("ET1").signalList[2].bytes(), (std::vector<int>{2, 3}));   // Motorola 23|16
  EXPECT_EQ(message("VI").signalList[0].bytes().size(), 20u);
  // Byte 4 is the upper byte of EngineSpeed, so that signal is named with its unit; byte 7 is
  // covered by no EEC1 signal and gives an empty text.
  EXPECT_EQ(signalsAtByte(message("EEC1"), 4), "EngineSpeed (rpm)");
  EXPECT_EQ(signalsAtByte(message("EEC1"), 7), "");
}

// The 29-bit identifier splits into priority (bits 26–28), extended data page (25), data page
// (24), PDU format (16–23), PDU specific (8–15) and source address (0–7); 0x0CF00400 gives
// priority 3, PF 0xF0, PS 0x04 and SA 0.
TEST(DbcFile, SplitsJ1939Identifiers) {
  struct Case {
    std::uint32_t id;
    int priority, edp, dp, pf, ps, sa, pgn;
    std::optional<int> destination;
  };
  // A PDU format below 240 makes PDU specific a destination and zeroes it in the PGN (0x18EF1027:
  // PGN 0xEF00, destination 0x10); from 240 up it stays in the PGN. The expected PGNs leave the
  // page bits out: 0x19FF1020 has DP 1, yet its PGN is 0xFF10.
  const Case cases[] = {
      {0x0CF00400, 3, 0, 0, 0xF0, 0x04, 0x00, 0xF004, std::nullopt},  // PDU2: the group extension is in the PGN
      {0x18FEEE00, 6, 0, 0, 0xFE, 0xEE, 0x00, 0xFEEE, std::nullopt},
      {0x0C001027, 3, 0, 0, 0x00, 0x10, 0x27, 0x0000, 0x10},  // PDU1: the destination is not
      {0x18EF1027, 6, 0, 0, 0xEF, 0x10, 0x27, 0xEF00, 0x10},
      {0x19FF1020, 6, 0, 1, 0xFF, 0x10, 0x20, 0xFF10, std::nullopt},  // data page 1
      {0x1EF00000, 7, 1, 0, 0xF0, 0x00, 0x00, 0xF000, std::nullopt},  // extended data page
      {0x18F0FFFE, 6, 0, 0, 0xF0, 0xFF, 0xFE, 0xF0FF, std::nullopt},  // PDU format 240: PDU2's first
      {0x18EFFFFE, 6, 0, 0, 0xEF, 0xFF, 0xFE, 0xEF00, 0xFF},          // 239: PDU1's last, to all
  };
  for (const Case& c : cases) {
    const J1939Id j = splitJ1939Id(c.id);
    SCOPED_TRACE(c.id);
    EXPECT_EQ(j.priority, c.priority);
    EXPECT_EQ(j.extendedDataPage, c.edp);
    EXPECT_EQ(j.dataPage, c.dp);
    EXPECT_EQ(j.pduFormat, c.pf);
    EXPECT_EQ(j.pduSpecific, c.ps);
    EXPECT_EQ(j.sourceAddress, c.sa);
    EXPECT_EQ(j.pgn(), c.pgn);
    EXPECT_EQ(j.destination(), c.destination);
  }
}

// Errors are matched as substrings, so the reader may add text around them, but each line number
// must count from 1.
TEST(DbcFile, RefusesWhatIsNotADatabaseNamingTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string head = "VERSION \"\"\nBS_:\nBU_: A\n";
  // The explicit length keeps the NUL bytes, which a plain string literal would cut off at the
  // first one.
  const Case cases[] = {
      {"", "not a CAN database"},
      {"hello world\n", "not a CAN database"},
      {"<ReceiveJ1939/>", "not a CAN database"},
      {std::string("VERSION \"\"\n\0\0", 14), "NUL bytes"},
      {head + "BO_ 2364539904 EEC1: 8 A\n SG_ S : 0|8@2+ (1,0) [0|1] \"\" A\n", "line 5: byte order"},
      {head + " SG_ S : 0|8@1+ (1,0) [0|1] \"\" A\n", "line 4: a signal (SG_) before any message"},
      {head + "BO_ 2364539904 EEC1: 8 A\n SG_ S : 60|8@1+ (1,0) [0|1] \"\" A\n", "line 5: signal S lies beyond"},
      {head + "BO_ 1 A: 8 A\nBO_ 1 B: 8 A\n", "line 5: message B: its identifier 1"},
      {head + "BO_ 1 A: 8 A\nCM_ BO_ 1 \"open\n", "line 5: a quoted text is not closed"},
      {head + "BO_ 99999999999 A: 8 A\n", "line 4: the message identifier 99999999999 is outside"},
      {head + "BO_ 1 A: 8 A\nFOO_ 1;\n", "line 5: unknown keyword \"FOO_\""},
      {head + "BA_ \"GenMsgCycleTime\" BO_ 1 10\n", "line 4: \";\" expected"},
      {head + "BO_ 1 A 8 A\n", "line 4: \":\" expected, found \"8\""},
  };
  // Each text must yield no file and an error that contains the expected words.
  for (const Case& c : cases) {
    const DbcReadResult r = parseDbc(c.text);
    EXPECT_FALSE(r.file) << c.text;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << "\n -> " << r.error;
  }
  // File-system failures carry the file name in the error, not a parser line.
  const DbcReadResult missing = readDbcFile("/nonexistent/engine.dbc");
  EXPECT_NE(missing.error.find("engine.dbc: the file does not exist"), std::string::npos);
  const DbcReadResult folder = readDbcFile(TESSARO_TEST_DATA);
  EXPECT_NE(folder.error.find("it is a folder"), std::string::npos) << folder.error;
}

TEST(DbcFile, SaysWhyAMessageIsNoJ1939Frame) {
  // An empty text means the message is accepted as a J1939 frame.
  EXPECT_EQ(j1939Refusal(message("EEC1")), "");
  EXPECT_EQ(j1939Refusal(message("DiagRequest")), "a standard 11-bit identifier: not a J1939 frame");
  DbcMessage edp = message("ET1");
  // A copy of ET1 whose raw identifier gets the top bit and the identifier 0x1EF00000, which the
  // split cases show has extended data page 1.
  edp.rawId = 0x80000000u | 0x1EF00000u;
  EXPECT_NE(j1939Refusal(edp).find("extended data page"), std::string::npos);
}

// One case a kind of J1939 table: the cells every column gets from EEC1
// (cyclic, 8 bytes), VI (20 bytes, not cyclic) and PropB_DP1 (data page 1).
TEST(DbcImport, FillsEveryColumnOfEachKindOfJ1939Table) {
  struct Case {
    const char* name;
    ProductType type;
    TableSchema schema;
    ValidateTable validate;
    // For each attribute, the cells expected in rows 1, 2 and 3, which receive EEC1, VI and
    // PropB_DP1 in that order.
    std::vector<std::pair<const char*, std::vector<std::string>>> expected;  // attribute: cells of the three rows
  };
  // The same three messages give different cells per table: the start byte is blank for single
  // frames but "1" or "0" for VI depending on the table, and with type 4 the fixed-length transmit
  // table writes 8 bytes even for VI.
  const Case cases[] = {
      {"master receive",
       5,
       receiveJ1939_803Schema(5),
       validateReceiveJ1939_803,
       {{attr::DataPage, {"0", "0", "1"}},
        {attr::PGN, {"0xF004", "0xFEEC", "0xFF10"}},
        {attr::SourceAddress, {"0", "0", "32"}},
        {attr::TransportProtocol, {"N", "Y", "N"}},
        {attr::StartByte, {"0", "0", "0"}},
        {attr::NumBytes, {"8", "20", "4"}},
        {attr::CancelData, {"N", "N", "N"}},
        {attr::Mnemonic, {"EEC1", "VI", "PropB_DP1"}}}},
      {"master transmit",
       5,
       transmitJ1939_803Schema(5),
       validateTransmitJ1939_803,
       {{attr::Priority, {"3", "6", "6"}},
        {attr::PGN, {"0xF004", "0xFEEC", "0xFF10"}},
        {attr::NumByte, {"8", "20", "4"}},
        {attr::OnTimer, {"Y", "N", "N"}},
        {attr::DataChange, {"N", "Y", "Y"}},
        {attr::SendTimer, {"20", "", ""}},
        {attr::DefaultValues, {"", "", ""}}}},
      {"slave receive",
       0,
       receiveJ1939Schema(0),
       validateReceiveJ1939,
       {{attr::TransportProtocol, {"N", "Y", "N"}},
        {attr::StartByte, {"", "1", ""}},  // this table counts its bytes from 1
        {attr::NumBytes, {"", "20", ""}}}},
      {"slave transmit",
       0,
       transmitJ1939Schema(0),
       validateTransmitJ1939,
       {{attr::Priority, {"3", "6", "6"}},
        {attr::TransmitionType, {"On Timer", "On Data Change", "On Data Change"}},
        {attr::SendTimer, {"20", "", ""}}}},
      {"byte budget receive",
       4,
       receiveJ1939Frame805Schema(4),
       validateReceiveJ1939Frame805,
       {{attr::TransportProtocol, {"N", "Y", "N"}},
        {attr::StartByte, {"", "0", ""}},
        {attr::NumBytes, {"", "20", ""}},
        {attr::OnRequest, {"N", "N", "N"}},
        {attr::OnReq_Time, {"1000", "1000", "1000"}}}},
      {"byte budget transmit",
       10,
       transmitJ1939Frame805Schema(10),
       validateTransmitJ1939Frame805,
       {{attr::NumByte, {"8", "20", "4"}},
        {attr::OnTimer, {"Y", "N", "N"}},
        {attr::OnTimer_Time, {"20", "1000", "1000"}}}},
      {"byte budget transmit, fixed length",
       4,
       transmitJ1939Frame805Schema(4),
       validateTransmitJ1939Frame805,
       {{attr::NumByte, {"8", "8", "8"}}}},
      {"type 7 receive",
       7,
       receiveJ1939Schema(7),
       validateReceiveJ1939,
       {{attr::ID_DEV, {"0", "0", "32"}}, {attr::MultiFrame, {"N", "Y", "N"}}, {attr::NByte, {"", "20", ""}}}},
      {"simple transmit",
       7,
       transmitJ1939FrameAtmel808Schema(7),
       validateTransmitJ1939FrameAtmel808,
       {{attr::Priority, {"3", "6", "6"}},
        {attr::DP, {"0", "0", "1"}},
        {attr::PGN, {"0xF004", "0xFEEC", "0xFF10"}},
        {attr::ID_DEV, {"0", "0", "32"}},
        {attr::Mnemonic, {"EEC1", "VI", "PropB_DP1"}}}},
  };
  const TextTable texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each of these schemas must be one that accepts imported messages at all.
    ASSERT_TRUE(takesDbcMessages(c.schema));
    TableGrid grid(c.schema);
    // The rules pair the schema with its validator, and the product type selects the table's
    // variant; the messages are appended to the grid in the order given.
    const DbcImportResult r = appendDbcMessages({c.schema, c.validate}, texts, c.type,
                                                {&message("EEC1"), &message("VI"), &message("PropB_DP1")}, grid);
    ASSERT_TRUE(r.ok) << r.error;
    // In an empty grid the first data row is row 1, and exactly one row is added per message.
    EXPECT_EQ(r.firstRow, 1);
    EXPECT_EQ(r.rowsAdded, 3);
    for (const auto& [attribute, cells] : c.expected)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(cellOf(c.schema, grid, k + 1, attribute), cells[k]) << attribute;
    // After the import, the table's own validator must find nothing to report for these rows.
    EXPECT_FALSE(c.validate(grid, texts, c.type));
  }
}

// Every refusal must leave each cell of the grid as it was, header row and column 0 included.
TEST(DbcImport, RefusesWhatTheTableCannotTakeAndChangesNothing) {
  const TextTable texts;
  const TableSchema rx8 = receiveJ1939Frame805Schema(8);  // 30 frames, 244 bytes
  const TableRules rules8{rx8, validateReceiveJ1939Frame805};
  // Builds a grid whose rows 1 to rows each hold ET1's cells; column 0 is left alone.
  auto filled = [&](int rows) {
    TableGrid g(rx8);
    for (int r = 1; r <= rows; ++r) {
      const std::vector<std::string> cells = dbcRowCells(rx8, 8, message("ET1"));
      for (int c = 1; c < g.columns(); ++c) g.setCell(r, c, cells[static_cast<std::size_t>(c)]);
    }
    return g;
  };
  struct Case {
    const char* name;
    TableGrid grid;
    std::vector<const DbcMessage*> messages;
    std::string error;
  };
  // One data row and a stray cell in row 3, so row 2 is an empty gap above data.
  TableGrid gap = filled(1);
  gap.setCell(3, rx8.columnOf(attr::Mnemonic), "kept");
  // Capacity: 29 rows plus 2 messages exceed the 30 frames. Byte budget: each ET1 row counts 8
  // bytes, so 29 × 8 + 20 = 252 exceeds 244, and the error names VI by PGN and source address.
  const Case cases[] = {
      {"standard identifier",
       filled(0),
       {&message("EEC1"), &message("DiagRequest")},
       "DiagRequest (identifier 0x07DF): a standard 11-bit identifier: not a J1939 frame"},
      {"capacity", filled(29), {&message("EEC1"), &message("ETC1")}, "so 1 of the 2 messages fit"},
      {"byte budget",
       filled(29),
       {&message("VI")},
       "VI (PGN 0xFEEC, SA 0): Error in row 30!! The Configuration use more of 244 bytes"},
      {"data below the table", gap, {&message("EEC1")}, "row 3 holds data below the end of the table"},
      {"nothing chosen", filled(0), {}, "no message chosen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case keeps its grid untouched so the copy can be compared with it after the call.
    TableGrid grid = c.grid;
    const DbcImportResult r = appendDbcMessages(rules8, texts, 8, c.messages, grid);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    for (int row = 0; row < grid.rows(); ++row)
      for (int col = 0; col < grid.columns(); ++col) ASSERT_EQ(grid.cell(row, col), c.grid.cell(row, col));
  }
  // 28 single frames and the 20 bytes of VI are exactly 244.
  TableGrid fits = filled(28);
  // 28 × 8 + 20 = 244 reaches the budget exactly, and that is accepted.
  EXPECT_TRUE(appendDbcMessages(rules8, texts, 8, {&message("VI")}, fits).ok);
}
