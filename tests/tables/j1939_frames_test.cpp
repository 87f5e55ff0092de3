/*
 * Checks the J1939 frame tables that open from the step dialogs: the receive and transmit frame
 * tables and the simpler transmit table with five columns. Each validation case builds a grid from
 * the table's schema for one product type and runs the matching validator with the default texts.
 * `messageOf` turns the result into a single string to compare. Further tests pin down which XML
 * names, row counts and hidden columns each product type gets, which window a button opens for a
 * device kind, and how save and load fill or drop cells. The last test ties the project check to
 * the `Device_Type` written in `ParGen.xml`.
 */
#include "tables/j1939_frames.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "table_test_util.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using test::gridOf;
using test::messageOf;
using test::texts;

using Row = std::vector<std::string>;

// Fills grid rows 1.. from cell lists (columns 1..n).
struct FrameCase {
  // Label streamed after a failed expectation, so a failing case can be found in the array.
  const char* name;
  // Used both to pick the schema and as the type the validator checks against, so type-dependent
  // ranges follow it.
  ProductType type;
  // Cells of grid row 1 in column order, as listed in the column comment above the helpers.
  Row row;
  std::string expected;  // whole message, or "valid"
};

// DataPage, PGN, SourceAddress, TransportProtocol, StartByte, NumBytes, CancelData, OnRequest, Time, Mnemonic
Row single(const std::string& pgn = "61444") { return {"0", pgn, "0", "N", "", "", "N", "N", "1000", ""}; }
// A transport-protocol row (fourth cell "Y") on PGN 60160 with the given start byte and byte
// count. For example, multi(12) adds 12 bytes to the receive byte budget, where a single() row
// adds 8.
Row multi(int bytes, const std::string& start = "1") {
  return {"0", "60160", "0", "Y", start, std::to_string(bytes), "N", "N", "1000", ""};
}

// Builds the grid on the receive schema of the same type it validates for, so the schema and the
// rules cannot disagree on column layout.
std::string receiveMessage(ProductType type, const std::vector<Row>& rows) {
  return messageOf(validateReceiveJ1939Frame805(gridOf(receiveJ1939Frame805Schema(type), rows), texts(), type));
}
// Same path as receiveMessage, but on the transmit schema and validator.
std::string transmitMessage(ProductType type, const std::vector<Row>& rows) {
  return messageOf(validateTransmitJ1939Frame805(gridOf(transmitJ1939Frame805Schema(type), rows), texts(), type));
}

}  // namespace

// The expected rules are as follows. DataPage must hold something other than blanks. PGN is read
// after leading blanks but refused with trailing ones. A start byte and count are only read when
// the fourth cell is exactly "Y". With OnRequest "Y", times 0 and 1 are refused while 2 through
// 10000000 pass.
TEST(ReceiveJ1939Frame805, ValidationOfOneRow) {
  const FrameCase cases[] = {
      {"single frame", 4, single("0xFEEE"), "valid"},
      {"never-touched check boxes", 4, {"1", "65535", "255", "", "", "", "", "", "", ""}, "valid"},
      {"data page empty", 4, {"", "1", "0", "N", "", "", "N", "N", "", ""}, "Error in row 1!! DataPage must be 0 or 1"},
      {"data page blank",
       4,
       {" \t", "1", "0", "N", "", "", "N", "N", "", ""},
       "Error in row 1!! DataPage must be 0 or 1"},
      {"PGN 65536", 4, single("65536"), "Error in row 1!! PGN must be between 0x00000 and 0xFFFF"},
      {"PGN typed 0x1FEF1", 4, single("0x1FEF1"), "Error in row 1!! PGN must be between 0x00000 and 0xFFFF"},
      {"PGN with a trailing blank", 4, single("12 "), "Error in row 1!! PGN must be between 0x00000 and 0xFFFF"},
      {"PGN with a leading blank", 4, single(" 12"), "valid"},
      {"source address 256",
       4,
       {"0", "1", "256", "N", "", "", "N", "N", "", ""},
       "Error in row 1!! Source Address must be between 0 and 255"},
      {"source address 255", 4, {"0", "1", "0xFF", "N", "", "", "N", "N", "", ""}, "valid"},
      {"TP start 0 counts from 0", 4, multi(1785, "0"), "valid"},
      {"TP start 1 plus 1785 bytes", 4, multi(1785, "1"),
       "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
      {"TP start empty", 4, multi(8, ""), "Error in row 1!! Start Byte must be between 0 and 1785"},
      {"TP start 1786", 4, multi(1, "1786"), "Error in row 1!! Start Byte must be between 0 and 1785"},
      {"TP count 0", 4, multi(0), "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
      {"TP count empty",
       4,
       {"0", "1", "0", "Y", "0", "", "N", "N", "", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
      {"type 9 counts the start byte from 1", 9, multi(8, "0"),
       "Error in row 1!! Start Byte must be between 1 and 1785"},
      {"type 9 start 1", 9, multi(1784, "1"), "valid"},
      {"type 9 start 1786", 9, multi(8, "1786"), "Error in row 1!! Start Byte must be between 1 and 1785"},
      {"lower-case y is a single frame", 4, {"0", "1", "0", "y", "x", "x", "N", "N", "", ""}, "valid"},
      {"on request, time 1",
       4,
       {"0", "1", "0", "N", "", "", "N", "Y", "1", ""},
       "Error in row 1!! Time(ms) must be between 0 and 10000000"},
      {"on request, time 0",
       4,
       {"0", "1", "0", "N", "", "", "N", "Y", "0", ""},
       "Error in row 1!! Time(ms) must be between 0 and 10000000"},
      {"on request, time 2", 4, {"0", "1", "0", "N", "", "", "N", "Y", "2", ""}, "valid"},
      {"on request, time 10000000", 4, {"0", "1", "0", "N", "", "", "N", "Y", "10000000", ""}, "valid"},
      {"on request, time 10000001",
       4,
       {"0", "1", "0", "N", "", "", "N", "Y", "10000001", ""},
       "Error in row 1!! Time(ms) must be between 0 and 10000000"},
      {"on request off, time not checked", 4, {"0", "1", "0", "N", "", "", "N", "N", "abc", ""}, "valid"},
      {"lower-case y does not ask for a time", 4, {"0", "1", "0", "N", "", "", "N", "y", "abc", ""}, "valid"},
  };
  // Each case is validated as a one-row table, so every expected error names row 1.
  for (const FrameCase& c : cases) EXPECT_EQ(receiveMessage(c.type, {c.row}), c.expected) << c.name;
}

TEST(ReceiveJ1939Frame805, ByteBudgetAtItsLimitAndOnePast) {
  // Product type 8: 244 bytes, 30 rows.
  std::vector<Row> rows(30, single());
  // Each single() row counts 8 bytes, so 30 rows give 30 × 8 = 240, under the 244 limit of type 8.
  EXPECT_EQ(receiveMessage(8, rows), "valid");  // 240 bytes
  // Swapping the last single row for a 10-byte transport row gives 29 × 8 + 10 = 242.
  rows[29] = multi(10);
  EXPECT_EQ(receiveMessage(8, rows), "valid");  // 242
  rows[29] = multi(12);
  EXPECT_EQ(receiveMessage(8, rows), "valid");  // 244
  // Thirteen bytes give 29 × 8 + 13 = 245, one past. The error names row 30, the row whose bytes
  // push the running total over.
  rows[29] = multi(13);
  EXPECT_EQ(receiveMessage(8, rows), "Error in row 30!! The Configuration use more of 244 bytes");  // 245

  // The other types: 2000 bytes, 250 rows.
  std::vector<Row> many(250, single());
  // The full 250 rows of single frames give 250 × 8 = 2000, exactly the limit, which is still
  // accepted.
  EXPECT_EQ(receiveMessage(4, many), "valid");
  many[0] = multi(9);  // 2001 bytes, reached at the last row
  // The oversized row is row 1, yet the error names row 250. The total is compared as rows
  // accumulate, and 249 × 8 + 9 only passes 2000 when the last row is added.
  EXPECT_EQ(receiveMessage(4, many), "Error in row 250!! The Configuration use more of 2000 bytes");
  // A single 245-byte row is over the type 8 budget on its own, so row 1 is named.
  EXPECT_EQ(receiveMessage(8, {multi(245)}), "Error in row 1!! The Configuration use more of 244 bytes");
  // With start byte 0 in type 3, the rows give 1785 + 215 = 2000, the limit exactly.
  EXPECT_EQ(receiveMessage(3, {multi(1785, "0"), multi(215, "0")}), "valid");
  // Type 9 counts the start byte from 1, so 1 + 1784 stays inside 1785 for row 1. The total 1784 +
  // 217 = 2001 then fails at row 2.
  EXPECT_EQ(receiveMessage(9, {multi(1784), multi(217)}), "Error in row 2!! The Configuration use more of 2000 bytes");
}

TEST(ReceiveJ1939Frame805, BudgetComesBeforeTheTimeAndItsMessageIsNotTranslated) {
  // Thirteen bytes put this row one byte past the type 8 budget once 29 single rows precede it.
  Row bad = multi(13);
  // OnRequest ticked with time 1 would fail the time check on its own, so the expected budget
  // message shows that the budget is tested first.
  bad[7] = "Y";
  bad[8] = "1";
  // 29 single rows give 232 bytes, and the bad row then brings the total to 245.
  std::vector<Row> rows(29, single());
  rows.push_back(bad);
  EXPECT_EQ(receiveMessage(8, rows), "Error in row 30!! The Configuration use more of 244 bytes");

  // A text table with only the two row-error strings replaced, used to see which messages are
  // built from the texts.
  TextTable italian;
  italian.applyLanguageText("STR539 = Riga:\nSTR545 = !! Troppi byte");
  const TableSchema s8 = receiveJ1939Frame805Schema(8);
  // The 244-byte budget message for type 8 comes out in English even with the translated texts.
  EXPECT_EQ(messageOf(validateReceiveJ1939Frame805(gridOf(s8, rows), italian, 8)),
            "Error in row 30!! The Configuration use more of 244 bytes");
  // 250 rows with a 9-byte first row make the same 2001-byte overflow at row 250 as in the test
  // above.
  std::vector<Row> many(251 - 1, single());
  many[0] = multi(9);
  // For the 2000-byte budget the message is built as the STR539 text, the row number and the
  // STR545 text, giving "Riga:250!! Troppi byte".
  EXPECT_EQ(messageOf(validateReceiveJ1939Frame805(gridOf(receiveJ1939Frame805Schema(6), many), italian, 6)),
            "Riga:250!! Troppi byte");
}

TEST(ReceiveJ1939Frame805, TheTableEndsAtTheFirstBlankPGN) {
  // Row 2 has a PGN of one blank, so the table ends after row 1. Row 3, with an empty DataPage and
  // source address 300, is never checked.
  std::vector<Row> rows = {single(), single(" "), {"", "1", "300", "N", "", "", "N", "N", "", ""}};
  EXPECT_EQ(receiveMessage(4, rows), "valid");
  // With row 2 filled in, row 3 is inside the table. Its DataPage error is reported rather than
  // the source address of 300, so DataPage is checked first.
  rows[1] = single();
  EXPECT_EQ(receiveMessage(4, rows), "Error in row 3!! DataPage must be 0 or 1");
}

// The expected rules are as follows. Priority runs 0..7. PGN may go up to 0x1FFFF, unlike receive.
// NumByte is only checked in types 7 and 10. The time is only checked when OnTimer is exactly "Y".
TEST(TransmitJ1939Frame805, ValidationOfOneRow) {
  // Priority, DataPage, PGN, SourceAddress, NumByte, OnRequest, DataChange, OnTimer, Time, Mnemonic
  const FrameCase cases[] = {
      {"plain", 4, {"6", "0", "0x1FFFF", "255", "8", "N", "N", "Y", "1000", ""}, "valid"},
      {"priority 8",
       4,
       {"8", "0", "1", "0", "8", "N", "N", "N", "", ""},
       "Error in row 1!! Priority must be between 0 and 7"},
      {"priority -1",
       4,
       {"-1", "0", "1", "0", "8", "N", "N", "N", "", ""},
       "Error in row 1!! Priority must be between 0 and 7"},
      {"data page blank",
       4,
       {"3", " ", "1", "0", "8", "N", "N", "N", "", ""},
       "Error in row 1!! DataPage must be 0 or 1"},
      {"PGN 131072",
       4,
       {"3", "0", "131072", "0", "8", "N", "N", "N", "", ""},
       "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
      {"source address 256",
       4,
       {"3", "0", "1", "256", "8", "N", "N", "N", "", ""},
       "Error in row 1!! Source Address must be between 0 and 255"},
      {"Num Byte not checked in type 4", 4, {"3", "0", "1", "0", "abc", "N", "N", "N", "", ""}, "valid"},
      {"Num Byte 0 in type 10",
       10,
       {"3", "0", "1", "0", "0", "N", "N", "N", "", ""},
       "Error in row 1!! Number Bytes must be between 1 and 1785"},
      {"Num Byte 1786 in type 7",
       7,
       {"3", "0", "1", "0", "1786", "N", "N", "N", "", ""},
       "Error in row 1!! Number Bytes must be between 1 and 1785"},
      {"Num Byte 1785 in type 7", 7, {"3", "0", "1", "0", "1785", "N", "N", "N", "", ""}, "valid"},
      {"on timer, time 0",
       4,
       {"3", "0", "1", "0", "8", "N", "N", "Y", "0", ""},
       "Error in row 1!! Time(ms) must be between 0 and 10000000ms"},
      {"on timer, time 10000000", 4, {"3", "0", "1", "0", "8", "N", "N", "Y", "10000000", ""}, "valid"},
      {"on timer, time 10000001",
       8,
       {"3", "0", "1", "0", "8", "N", "N", "Y", "10000001", ""},
       "Error in row 1!! Time(ms) must be between 0 and 10000000ms"},
      {"lower-case y is not ticked", 4, {"3", "0", "1", "0", "8", "N", "N", "y", "0", ""}, "valid"},
  };
  // Each case is one row on the transmit schema of its own product type.
  for (const FrameCase& c : cases) EXPECT_EQ(transmitMessage(c.type, {c.row}), c.expected) << c.name;
}

TEST(TransmitJ1939Frame805, TotalBytesOfTypes7And10) {
  // A transmit row that differs only in NumByte, with every flag "N", so only the byte count can
  // fail.
  auto frame = [](int bytes) { return Row{"3", "0", "1", "0", std::to_string(bytes), "N", "N", "N", "", ""}; };
  // Each row is valid; the total of 2100 is refused without a row.
  const auto over = validateTransmitJ1939Frame805(
      gridOf(transmitJ1939Frame805Schema(10), {frame(700), frame(700), frame(700)}), texts(), 10);
  // An error is returned even though every row is valid on its own.
  ASSERT_TRUE(over);
  // Row 0 marks an error that belongs to no row, and the message then has no "in row" part.
  EXPECT_EQ(over->row, 0);
  EXPECT_EQ(over->message, "Error!! Total Number Bytes must be less of 2048");
  // Two 1024-byte rows give a total of exactly 2048, which passes despite the wording "less of".
  EXPECT_EQ(transmitMessage(7, {frame(1024), frame(1024)}), "valid");  // exactly 2048
  // 1024 + 1025 = 2049 is refused.
  EXPECT_EQ(transmitMessage(7, {frame(1024), frame(1025)}), "Error!! Total Number Bytes must be less of 2048");
  // A row error wins over the total.
  EXPECT_EQ(transmitMessage(10, {frame(1785), frame(1785), frame(0)}),
            "Error in row 3!! Number Bytes must be between 1 and 1785");
  // The other types have no transmit total.
  EXPECT_EQ(transmitMessage(4, {frame(1785), frame(1785)}), "valid");
}

// The second row's priority is one blank, so the table ends there. Row 3's priority 9 is never
// checked, and the valid row 1 alone decides.
TEST(TransmitJ1939Frame805, ARowWithABlankPriorityEndsTheTable) {
  EXPECT_EQ(transmitMessage(4, {{"3", "0", "1", "0", "8", "N", "N", "N", "", ""},
                                {" ", "0", "61444", "0", "8", "N", "N", "N", "", ""},
                                {"9", "0", "1", "0", "8", "N", "N", "N", "", ""}}),
            "valid");
}

// The table has no transport or timer columns. Its checks cover priority, data page, a PGN up to
// 0xFFFF and a source address up to 255.
TEST(TransmitJ1939FrameAtmel808, ValidationOfOneRow) {
  // Priority, DP, PGN, ID_DEV, Mnemonic
  const FrameCase cases[] = {
      {"plain", 7, {"6", "1", "0xFFFF", "255", "m"}, "valid"},
      {"priority 8", 7, {"8", "0", "1", "0", ""}, "Error in row 1!! Priority must be between 0 and 7"},
      {"data page blank", 7, {"3", "", "1", "0", ""}, "Error in row 1!! DataPage must be 0 or 1"},
      {"PGN 65536", 7, {"3", "0", "65536", "0", ""}, "Error in row 1!! PGN must be between 0x00000 and 0xFFFF"},
      {"source address 256",
       7,
       {"3", "0", "1", "256", ""},
       "Error in row 1!! Source Address must be between 0 and 255"},
  };
  // The schema is taken once for type 7. Every case also validates as type 7, so reusing it
  // matches the product type.
  const TableSchema s = transmitJ1939FrameAtmel808Schema(7);
  // A grid is built per case on the shared schema, and the validator runs with the case's type.
  for (const FrameCase& c : cases)
    EXPECT_EQ(messageOf(validateTransmitJ1939FrameAtmel808(gridOf(s, {c.row}), texts(), c.type)), c.expected) << c.name;
  // The key column is the PGN: a blank PGN ends the table.
  EXPECT_EQ(messageOf(validateTransmitJ1939FrameAtmel808(gridOf(s, {{"9", "0", "", "0", ""}}), texts(), 7)), "valid");
}

// These are the schema differences the save and load tests depend on. Types 7 and 9 use the COBID
// root and their own attribute names. Type 8 has 30 rows. The transmit NumByte column is shown
// only in types 7 and 10.
TEST(J1939Frames, SchemaPerProductType) {
  struct Expect {
    ProductType type;
    // Name of the XML root element the file is written and read under.
    const char* root;
    // Number of data rows the grid offers, as dataRows() reports it.
    int rows;
    // Whether saving appends the `<!--SW_VERSION = ...-->` comment after the root element.
    bool comment;
    // XML attribute names of the receive columns at the rx805 indices, which vary by product type.
    const char* sourceAddress;
    const char* transportProtocol;
    const char* numBytes;
    const char* cancelData;
  };
  const Expect receive[] = {
      {1, "ReceiveNMEA2000", 250, true, "SourceAddress", "TransportProtocol", "NumBytes", "CancelData"},
      {3, "ReceiveNMEA2000", 250, true, "SourceAddress", "TransportProtocol", "NumBytes", "CancelData"},
      {4, "ReceiveNMEA2000", 250, true, "SourceAddress", "TransportProtocol", "NumBytes", "CancelData"},
      {6, "ReceiveNMEA2000", 250, true, "SourceAddress", "TransportProtocol", "NumBytes", "CancelData"},
      {7, "COBID", 250, true, "ID_DEV", "MultiFrame", "NByte", "Delete"},
      {8, "ReceiveNMEA2000", 30, true, "SourceAddress", "TransportProtocol", "NumBytes", "CancelData"},
      {9, "COBID", 250, true, "ID_DEV", "MultiFrame", "NByte", "Delete"},
      {10, "ReceiveNMEA2000", 250, true, "SourceAddress", "TransportProtocol", "NumBytes", "CancelData"},
  };
  for (const Expect& e : receive) {
    // The product type is added to any failure message, since the expected values repeat across
    // types.
    SCOPED_TRACE(e.type);
    const TableSchema s = receiveJ1939Frame805Schema(e.type);
    EXPECT_EQ(s.rootName, e.root);
    EXPECT_EQ(s.dataRows(), e.rows);
    EXPECT_EQ(s.writesVersionComment, e.comment);
    EXPECT_EQ(s.columns[rx805::SourceAddress].attribute, e.sourceAddress);
    EXPECT_EQ(s.columns[rx805::TransportProtocol].attribute, e.transportProtocol);
    EXPECT_EQ(s.columns[rx805::NumBytes].attribute, e.numBytes);
    EXPECT_EQ(s.columns[rx805::CancelData].attribute, e.cancelData);
    // Every product type reads and writes the same project file entry for the receive frames.
    EXPECT_EQ(s.file, ProjectFile::J1939Receive);
  }
  struct ExpectTx {
    ProductType type;
    const char* root;
    int rows;
    bool comment;
    // Attribute names of the transmit columns at the tx805 indices.
    const char* dataPage;
    const char* sourceAddress;
    // Whether the NumByte column is visible. The test compares its hidden flag with the negation
    // of this value.
    bool numByteShown;
  };
  const ExpectTx transmit[] = {
      {1, "ReceiveNMEA2000", 250, true, "DataPage", "SourceAddress", false},
      {4, "ReceiveNMEA2000", 250, true, "DataPage", "SourceAddress", false},
      {6, "ReceiveNMEA2000", 250, true, "DataPage", "SourceAddress", false},
      {7, "COBID", 250, true, "DP", "ID_DEV", true},
      {8, "ReceiveNMEA2000", 30, true, "DataPage", "SourceAddress", false},
      {10, "ReceiveNMEA2000", 250, true, "DataPage", "SourceAddress", true},
  };
  for (const ExpectTx& e : transmit) {
    SCOPED_TRACE(e.type);
    const TableSchema s = transmitJ1939Frame805Schema(e.type);
    EXPECT_EQ(s.rootName, e.root);
    EXPECT_EQ(s.dataRows(), e.rows);
    EXPECT_EQ(s.writesVersionComment, e.comment);
    EXPECT_EQ(s.columns[tx805::DataPage].attribute, e.dataPage);
    EXPECT_EQ(s.columns[tx805::SourceAddress].attribute, e.sourceAddress);
    EXPECT_EQ(s.columns[tx805::NumByte].hidden, !e.numByteShown);
    // In every listed type a row's priority is the key column, the cell whose blankness ends the
    // table.
    EXPECT_EQ(s.keyColumn, tx805::Priority);
  }
  // Type 5 receive and type 3 transmit schemas write no version comment, unlike every type listed
  // above.
  EXPECT_FALSE(receiveJ1939Frame805Schema(5).writesVersionComment);
  EXPECT_FALSE(transmitJ1939Frame805Schema(3).writesVersionComment);
  // The five-column transmit schema of type 7 writes the version comment and has 250 rows.
  EXPECT_TRUE(transmitJ1939FrameAtmel808Schema(7).writesVersionComment);
  EXPECT_EQ(transmitJ1939FrameAtmel808Schema(7).dataRows(), 250);
}

TEST(J1939Frames, RegisteredForEveryTypeThatOpensThem) {
  // All three frame windows must be registered and show a grid, or the project checks would skip
  // them.
  for (const char* window : {kReceiveJ1939Frame805, kTransmitJ1939Frame805, kTransmitJ1939FrameAtmel808}) {
    const TableRecord* r = findTableRecord(window);
    ASSERT_NE(r, nullptr) << window;
    EXPECT_TRUE(r->isGrid());
  }
  // Types 7 and 9 open the frame dialogs with device kind 1 only.
  EXPECT_EQ(dialogForButton(9, "Btn_Receive_J1939", 1), kReceiveJ1939Frame805);
  EXPECT_EQ(dialogForButton(7, "Btn_Transmit_J1939", 1), kTransmitJ1939Frame805);
  // The same button in type 7 with device kind 0 opens the five-column transmit window instead.
  EXPECT_EQ(dialogForButton(7, "Btn_Transmit_J1939", 0), kTransmitJ1939FrameAtmel808);
  // Type 8 gets the 805 transmit window even with device kind 0.
  EXPECT_EQ(dialogForButton(8, "Btn_Transmit_J1939", 0), kTransmitJ1939Frame805);
}

TEST(J1939Frames, SaveAndLoadFollowTheProductType) {
  TempDir dir;
  const auto file = dir.path() / "frames.xml";

  // Type 4 saves "8" for Num Byte whatever the hidden cell holds, and shows
  // "8" whatever the file holds.
  const TableSchema s4 = transmitJ1939Frame805Schema(4);
  // The NumByte cell is left empty to show that type 4 writes "8" regardless of it.
  TableGrid g = gridOf(s4, {{"6", "0", "0xFEEE", "0", "", "N", "Y", "Y", "100", "EEC1"}});
  ASSERT_TRUE(saveTable(s4, g, 4, file));
  // Attributes follow column order, and the version comment comes after the closing root tag.
  EXPECT_EQ(*readFileBytes(file),
            "<ReceiveNMEA2000><row Priority=\"6\" DataPage=\"0\" PGN=\"0xFEEE\" SourceAddress=\"0\" NumByte=\"8\" "
            "OnRequest=\"N\" DataChange=\"Y\" OnTimer=\"Y\" OnTimer_Time=\"100\" Mnemonic=\"EEC1\"/>"
            "</ReceiveNMEA2000><!--SW_VERSION = 1.100-->");
  // This file has NumByte 20 and none of OnRequest, DataChange, OnTimer or OnTimer_Time, so the
  // defaults used on load can be seen.
  ASSERT_TRUE(
      writeFileAtomic(file, std::string("<ReceiveNMEA2000><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" "
                                        "SourceAddress=\"0\" NumByte=\"20\" Mnemonic=\"m\"/></ReceiveNMEA2000>")));
  TableGrid loaded(s4);
  ASSERT_TRUE(loadTable(s4, file, loaded).ok);
  EXPECT_EQ(loaded.cell(1, tx805::NumByte), "8");
  // Missing flag attributes load as "N" and the missing timer as "1000".
  EXPECT_EQ(loaded.cell(1, tx805::OnRequest), "N");
  EXPECT_EQ(loaded.cell(1, tx805::OnTimer), "N");
  EXPECT_EQ(loaded.cell(1, tx805::OnTimerTime), "1000");

  // Type 10 reads Num Byte, "8" when missing.
  const TableSchema s10 = transmitJ1939Frame805Schema(10);
  TableGrid loaded10(s10);
  ASSERT_TRUE(loadTable(s10, file, loaded10).ok);
  // On the same file, type 10 takes NumByte from the file, where type 4 showed "8".
  EXPECT_EQ(loaded10.cell(1, tx805::NumByte), "20");
  // The same row without NumByte, to show the default used when the attribute is absent.
  ASSERT_TRUE(writeFileAtomic(file, std::string("<ReceiveNMEA2000><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" "
                                                "SourceAddress=\"0\" Mnemonic=\"m\"/></ReceiveNMEA2000>")));
  ASSERT_TRUE(loadTable(s10, file, loaded10).ok);
  EXPECT_EQ(loaded10.cell(1, tx805::NumByte), "8");

  // Type 7 writes its own names; its Num Byte is the cell.
  const TableSchema s7 = transmitJ1939Frame805Schema(7);
  // Empty flag cells are written as empty attributes, not replaced by defaults. NumByte is the
  // typed "100".
  ASSERT_TRUE(saveTable(s7, gridOf(s7, {{"3", "1", "1", "5", "100", "", "", "", "", ""}}), 7, file));
  EXPECT_EQ(*readFileBytes(file),
            "<COBID><row Priority=\"3\" DP=\"1\" PGN=\"1\" ID_DEV=\"5\" NumByte=\"100\" OnRequest=\"\" "
            "DataChange=\"\" OnTimer=\"\" OnTimer_Time=\"\" Mnemonic=\"\"/></COBID><!--SW_VERSION = 3.122-->");

  // A receive file of an earlier version: no OnRequest and OnReq_Time.
  const TableSchema r9 = receiveJ1939Frame805Schema(9);
  // This file lacks OnRequest and OnReq_Time but still loads, so both attributes are optional for
  // type 9.
  ASSERT_TRUE(writeFileAtomic(file, std::string("<COBID><row DataPage=\"0\" PGN=\"61444\" ID_DEV=\"0\" "
                                                "MultiFrame=\"N\" StartByte=\"\" NByte=\"\" Delete=\"Y\" "
                                                "Mnemonic=\"EEC1\"/></COBID>")));
  TableGrid rg(r9);
  ASSERT_TRUE(loadTable(r9, file, rg).ok);
  // The missing OnRequest loads as "N" and the missing time as "1000".
  EXPECT_EQ(rg.cell(1, rx805::OnRequest), "N");
  EXPECT_EQ(rg.cell(1, rx805::OnReqTime), "1000");
  // The file's Delete attribute fills the CancelData column.
  EXPECT_EQ(rg.cell(1, rx805::CancelData), "Y");
  // On save the two filled-in attributes are written between Delete and Mnemonic, following column
  // order.
  ASSERT_TRUE(saveTable(r9, rg, 9, file));
  EXPECT_EQ(*readFileBytes(file),
            "<COBID><row DataPage=\"0\" PGN=\"61444\" ID_DEV=\"0\" MultiFrame=\"N\" StartByte=\"\" NByte=\"\" "
            "Delete=\"Y\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"EEC1\"/></COBID><!--SW_VERSION = 2.001-->");

  // The type 3 names are required in type 3: a type 9 file is not read.
  const TableSchema r3 = receiveJ1939Frame805Schema(3);
  TableGrid g3(r3);
  // The type 9 file just saved uses COBID names, which type 3 does not accept.
  EXPECT_FALSE(loadTable(r3, file, g3).ok);
  // As is a Mnemonic in the simple transmit table.
  const TableSchema a7 = transmitJ1939FrameAtmel808Schema(7);
  // A row without Mnemonic, which this schema requires.
  ASSERT_TRUE(
      writeFileAtomic(file, std::string("<COBID><row Priority=\"3\" DP=\"0\" PGN=\"1\" ID_DEV=\"0\"/></COBID>")));
  TableGrid ga(a7);
  EXPECT_FALSE(loadTable(a7, file, ga).ok);
}

TEST(J1939Frames, CheckFollowsTheDeviceKindOfTheProject) {
  TempDir dir;
  // The PGN 70000 is above 0xFFFF, so the receive frame check refuses it while other checks may
  // not.
  ASSERT_TRUE(writeFileAtomic(dir.path() / "RCobDef.xml",
                              std::string("<COBID><row DataPage=\"0\" PGN=\"70000\" ID_DEV=\"0\" MultiFrame=\"N\" "
                                          "StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"\"/></COBID>")));
  // Rewrites ParGen.xml with the given Device_Type, then runs every type 9 check on the directory.
  // Each issue is returned as table and message.
  auto issuesOf = [&](const char* kind) {
    writeFileAtomic(dir.path() / "ParGen.xml",
                    std::string("<Par_Gen><Device_Type>") + kind + "</Device_Type></Par_Gen>");
    std::vector<std::string> out;
    for (const TableIssue& i : runTableChecks(projectTableChecks(9).checks, dir.path()))
      out.push_back(i.table + ": " + i.message);
    return out;
  };
  // Kind 1 opens the frame table with byte budget on RCobDef.xml.
  EXPECT_EQ(issuesOf("1"),
            (std::vector<std::string>{"RCobDef.xml: Error in row 1!! PGN must be between 0x00000 and 0xFFFF"}));
  // Kind 0 opens the other receive window on the same file; the frame table's check does not apply.
  const auto kind0 = issuesOf("0");
  // Under kind 0 the frame table's PGN check must not appear. Other checks may still report on the
  // file.
  for (const std::string& i : kind0) EXPECT_EQ(i.find("0x00000 and 0xFFFF"), std::string::npos) << i;
  // ParGen.xml still holds kind 0 from the last call, so type 9 does not open the receive frame
  // window.
  EXPECT_FALSE(openedForProject(9, kReceiveJ1939Frame805, dir.path()));
  // Type 8 opens its transmit frame window whatever device kind ParGen.xml holds.
  EXPECT_TRUE(openedForProject(8, kTransmitJ1939Frame805, dir.path()));
}
