/*
 * Tests the receive and transmit J1939 tables of the Modbus master (the 803 windows), mostly for
 * product type 5. Each validation case fills one grid row on the type's schema and compares the
 * validator's message through `messageOf`. The validator stops at the first failing row, and a
 * blank key cell ends the table. Other tests cover overflow-proof byte sums and the Default Values
 * column, which only type 5 checks and shows. The last test covers the attribute order on save and
 * which attributes load may omit.
 */
#include "tables/modbus_master_j1939.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "table_test_util.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using test::gridOf;
using test::messageOf;
using test::texts;

// Fills grid rows 1.. from cell lists (columns 1..n).
struct J1939Case {
  // Label streamed after a failed expectation to name the case.
  const char* name;
  // Cells of grid row 1 in column order, as in the column comment inside each test.
  std::vector<std::string> row;
  std::string expected;  // whole message, or "valid"
};

}  // namespace

// The expected rules are as follows. A transport row ("Y" exactly) needs start + count ≤ 1785,
// with start 0 accepted. A single frame allows start 0..7 and start + count ≤ 8. An empty count
// reads as 8 and an unreadable start as 0, so start 7 with an empty count gives 15.
TEST(ReceiveJ1939_803, ValidationOfOneRow) {
  // DataPage, PGN, SourceAddress, TransportProtocol, StartByte, NumBytes, CancelData, Mnemonic
  const J1939Case cases[] = {
      {"single frame, empty start and count", {"0", "0xFEEE", "0", "N", "", "", "N", "x"}, "valid"},
      {"never-touched check boxes", {"1", "65535", "255", "", "0", "8", "", ""}, "valid"},
      {"data page empty", {"", "61444", "0", "N", "", "", "N", ""}, "Error in row 1!! Data Page must be 0 or 1"},
      {"data page blank is still text", {" ", "61444", "0", "N", "", "", "N", ""}, "valid"},
      {"PGN too big",
       {"0", "65536", "0", "N", "", "", "N", ""},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"PGN hex too big",
       {"0", "0x1FEF1", "0", "N", "", "", "N", ""},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"PGN with a trailing blank",
       {"0", "12 ", "0", "N", "", "", "N", ""},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"PGN with a leading blank", {"0", " 12", "0", "N", "", "", "N", ""}, "valid"},
      {"source address 256",
       {"0", "1", "256", "N", "", "", "N", ""},
       "Error in row 1!! Source Address must be between 0 and 255"},
      {"source address 240..255 accepted", {"0", "1", "0xF0", "N", "", "", "N", ""}, "valid"},
      {"TP start 0 and 1785 bytes", {"0", "1", "0", "Y", "0", "1785", "N", ""}, "valid"},
      {"TP start 1 and 1785 bytes",
       {"0", "1", "0", "Y", "1", "1785", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP start empty",
       {"0", "1", "0", "Y", "", "8", "N", ""},
       "Error in row 1!! Start Byte must be between 1 and 1785"},
      {"TP start 1786",
       {"0", "1", "0", "Y", "1786", "1", "N", ""},
       "Error in row 1!! Start Byte must be between 1 and 1785"},
      {"TP count empty",
       {"0", "1", "0", "Y", "0", "", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP count 0",
       {"0", "1", "0", "Y", "3", "0", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"single start 7, count empty (8)",
       {"0", "1", "0", "N", "7", "", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
      {"single start 7, count 1", {"0", "1", "0", "N", "7", "1", "N", ""}, "valid"},
      {"single start 8", {"0", "1", "0", "N", "8", "", "N", ""}, "Error in row 1!! Start Byte must be between 0 and 7"},
      {"single start not a number", {"0", "1", "0", "N", "a", "", "N", ""}, "valid"},  // default 0
      {"single count 0",
       {"0", "1", "0", "N", "0", "0", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
      {"lower-case y is a single frame",
       {"0", "1", "0", "y", "0", "100", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
  };
  // Every case validates as type 5 on the type 5 receive schema.
  const TableSchema s = receiveJ1939_803Schema(5);
  for (const J1939Case& c : cases)
    EXPECT_EQ(messageOf(validateReceiveJ1939_803(gridOf(s, {c.row}), texts(), 5)), c.expected) << c.name;
}

TEST(ReceiveJ1939_803, FirstFailureNamesItsRowAndTheTableEndsAtABlankPGN) {
  const TableSchema s = receiveJ1939_803Schema(5);
  // Row 2's source address 300 fails. Row 3's empty DataPage would also fail, but is never
  // reached.
  TableGrid g = gridOf(s, {{"0", "1", "0", "N", "", "", "N", ""},
                           {"0", "2", "300", "N", "", "", "N", ""},
                           {"", "3", "0", "N", "", "", "N", ""}});
  auto e = validateReceiveJ1939_803(g, texts(), 5);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->row, 2);
  // A row error is shown as an error, not as an information box.
  EXPECT_FALSE(e->informationBox);
  EXPECT_EQ(e->message, "Error in row 2!! Source Address must be between 0 and 255");

  // Row 2's PGN is only blanks, so the table ends after row 1. Validation then returns an empty
  // result because row 1 is valid.
  g.setCell(2, rx803::PGN, "  ");  // rows 2 and below are no longer part of the table
  EXPECT_FALSE(validateReceiveJ1939_803(g, texts(), 5));
}

// Start byte plus count must be compared without wrapping, or start 1 + 2147483647 would go
// negative and pass.
TEST(ReceiveJ1939_803, ByteCountsThatOverflowAreRejected) {
  // DataPage, PGN, SourceAddress, TransportProtocol, StartByte, NumBytes, CancelData, Mnemonic
  const struct {
    const char* name;
    std::vector<std::string> row;
    std::string expected;
  } cases[] = {
      {"TP: start 1, count the largest integer",
       {"0", "1", "0", "Y", "1", "2147483647", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP: start 1785, count in hexadecimal",
       {"0", "1", "0", "Y", "1785", "0x7FFFFFFF", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP: start 1784, count 1", {"0", "1", "0", "Y", "1784", "1", "N", ""}, "valid"},
      {"single: start 7, count the largest integer",
       {"0", "1", "0", "N", "7", "2147483647", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
      {"single: start 1, count 0x7FFFFFFF",
       {"0", "1", "0", "N", "1", "0x7FFFFFFF", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
      {"single: start 0, count the largest integer",
       {"0", "1", "0", "N", "0", "2147483647", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
  };
  // Same one-row path as the first receive test, on type 5.
  const TableSchema s = receiveJ1939_803Schema(5);
  for (const auto& c : cases)
    EXPECT_EQ(messageOf(validateReceiveJ1939_803(gridOf(s, {c.row}), texts(), 5)), c.expected) << c.name;
}

// Unlike the receive table, the source address stops at 239, an empty priority is refused, and a
// lower-case "y" ticks the timer. Default values skip empty items between commas. Their count must
// equal NumByte, and a value of blanks alone is not checked.
TEST(TransmitJ1939_803, ValidationOfOneRow) {
  // Priority, DataPage, PGN, SourceAddress, NumByte, Request, DataChange, OnTimer, SendTimer, DefaultValues, Mnemonic
  const J1939Case cases[] = {
      {"plain", {"6", "0", "0xFEEE", "0", "8", "N", "N", "Y", "1000", "", ""}, "valid"},
      {"priority 8",
       {"8", "0", "1", "0", "8", "N", "N", "N", "", "", ""},
       "Error in row 1!! Priority must be between 0 and 7"},
      {"priority empty",
       {"", "0", "1", "0", "8", "N", "N", "N", "", "", ""},
       "Error in row 1!! Priority must be between 0 and 7"},
      {"data page empty",
       {"3", "", "1", "0", "8", "N", "N", "N", "", "", ""},
       "Error in row 1!! Data Page must be 0 or 1"},
      {"PGN negative",
       {"3", "0", "-1", "0", "8", "N", "N", "N", "", "", ""},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"source address 239", {"3", "0", "1", "239", "8", "N", "N", "N", "", "", ""}, "valid"},
      {"source address 240",
       {"3", "0", "1", "240", "8", "N", "N", "N", "", "", ""},
       "Error in row 1!! Source Address must be between 0 and 239"},
      {"source address 255",
       {"3", "0", "1", "255", "8", "N", "N", "N", "", "", ""},
       "Error in row 1!! Source Address must be between 0 and 239"},
      {"num byte 0",
       {"3", "0", "1", "0", "0", "N", "N", "N", "", "", ""},
       "Error in row 1!! Num Byte must be between 1 and 1785"},
      {"num byte 1786",
       {"3", "0", "1", "0", "1786", "N", "N", "N", "", "", ""},
       "Error in row 1!! Num Byte must be between 1 and 1785"},
      {"timer off, send timer ignored", {"3", "0", "1", "0", "8", "N", "N", "N", "0", "", ""}, "valid"},
      {"timer on, send timer 0",
       {"3", "0", "1", "0", "8", "N", "N", "Y", "0", "", ""},
       "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
      {"lower-case y ticks the timer",
       {"3", "0", "1", "0", "8", "N", "N", "y", "65536", "", ""},
       "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
      {"defaults with blanks and doubled commas",
       {"3", "0", "1", "0", "3", "N", "N", "N", "", " 1, 2,,3, ", ""},
       "valid"},
      {"two defaults for three bytes",
       {"3", "0", "1", "0", "3", "N", "N", "N", "", "1, 2", ""},
       "Error in row 1!! Number of Default Values must be equal to Num Byte field"},
      {"default 256",
       {"3", "0", "1", "0", "3", "N", "N", "N", "", "1,256,3", ""},
       "Error in row 1!! Default Values must be between 0 and 255, and interspersed by commas"},
      {"default not a number",
       {"3", "0", "1", "0", "3", "N", "N", "N", "", "1;2;3", ""},
       "Error in row 1!! Default Values must be between 0 and 255, and interspersed by commas"},
      {"blank defaults are not checked", {"3", "0", "1", "0", "3", "N", "N", "N", "", "   ", ""}, "valid"},
  };
  // Every case validates as type 5, the only type that checks Default Values.
  const TableSchema s = transmitJ1939_803Schema(5);
  for (const J1939Case& c : cases)
    EXPECT_EQ(messageOf(validateTransmitJ1939_803(gridOf(s, {c.row}), texts(), 5)), c.expected) << c.name;
}

TEST(TransmitJ1939_803, DefaultValuesOnlyInProductType5) {
  // "999" is out of range and the count of two differs from NumByte 3, so only a type that checks
  // the column can refuse the row.
  const std::vector<std::string> row = {"3", "0", "1", "0", "3", "N", "N", "N", "", "1,999", ""};
  EXPECT_TRUE(validateTransmitJ1939_803(gridOf(transmitJ1939_803Schema(5), {row}), texts(), 5));
  // Type 2 accepts the same row, so its validator skips Default Values.
  EXPECT_FALSE(validateTransmitJ1939_803(gridOf(transmitJ1939_803Schema(2), {row}), texts(), 2));

  // The column is shown only in type 5, and the width of the grid's client area differs to match.
  EXPECT_FALSE(transmitJ1939_803Schema(5).columns[tx803::DefaultValues].hidden);
  EXPECT_TRUE(transmitJ1939_803Schema(2).columns[tx803::DefaultValues].hidden);
  EXPECT_EQ(transmitJ1939_803Schema(5).clientWidth, 954);
  EXPECT_EQ(transmitJ1939_803Schema(2).clientWidth, 774);
}

TEST(TransmitJ1939_803, CheckDefaultValues) {
  struct {
    const char* text;
    int numByte;
    int expected;
  } const cases[] = {
      {"1,2,3", 3, 1},   {"1, 2,,3,", 3, 1}, {",,1,2,3", 3, 1}, {"0x10,$FF,x0", 3, 1}, {"1,2", 3, 3},
      {"1,2,3,4", 3, 3}, {"", 1, 3},         {",,", 0, 1},      {"1,256,3", 3, 2},     {"1,-1,3", 3, 2},
      {"1,a", 1, 2},     {"1 2", 2, 2},      {"256,1", 5, 2},  // the out-of-range value wins over the count
  };
  // Codes are 1 for accepted, 2 for a value out of 0..255 or not a number, and 3 for a count that
  // differs from numByte. For example, ",," has no values, which matches 0, while "" against 1
  // gives 3.
  for (const auto& c : cases) EXPECT_EQ(Check_Default_Values(c.text, c.numByte), c.expected) << c.text;
}

TEST(J1939_803, DataPageEmptinessPerTable) {
  // The receive table asks for any text at all; the transmit table for text
  // other than blanks.
  const TableSchema rs = receiveJ1939_803Schema(5);
  const TableSchema ts = transmitJ1939_803Schema(5);
  const struct {
    const char* cell;
    std::string receive, transmit;
  } cases[] = {
      {"", "Error in row 1!! Data Page must be 0 or 1", "Error in row 1!! Data Page must be 0 or 1"},
      {" ", "valid", "Error in row 1!! Data Page must be 0 or 1"},
      {"\t", "valid", "Error in row 1!! Data Page must be 0 or 1"},
      {"1", "valid", "valid"},
  };
  // Each cell value runs through both tables as DataPage, so the two emptiness rules are compared
  // on the same text.
  for (const auto& c : cases) {
    // Receive row with the given DataPage and otherwise valid single-frame cells.
    EXPECT_EQ(messageOf(validateReceiveJ1939_803(gridOf(rs, {{c.cell, "1", "0", "N", "", "", "N", ""}}), texts(), 5)),
              c.receive)
        << '"' << c.cell << '"';
    // Transmit row with the given DataPage and otherwise valid cells, timer off.
    EXPECT_EQ(messageOf(validateTransmitJ1939_803(gridOf(ts, {{"6", c.cell, "1", "0", "8", "N", "N", "N", "", "", ""}}),
                                                  texts(), 5)),
              c.transmit)
        << '"' << c.cell << '"';
  }
}

TEST(J1939_803, SaveWritesAttributesInColumnOrderAndLoadDefaultsOptionalCells) {
  TempDir dir;
  const auto file = dir.path() / "J1939_Transmit.xml";
  const TableSchema s = transmitJ1939_803Schema(5);
  // Cells carry leading and trailing blanks, so the saved bytes show that save writes cell text
  // without trimming.
  TableGrid g = gridOf(s, {{"6", "0", " 0xFEEE", "0", "8", "N", "", "Y", "1000", "1,2, 3,4,5,6,7,8 ", "Temp "}});
  ASSERT_TRUE(saveTable(s, g, 5, file));
  // Attributes appear in column order, and the version comment follows the root element.
  EXPECT_EQ(*readFileBytes(file),
            "<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\" 0xFEEE\" SourceAddress=\"0\" NumByte=\"8\" "
            "Request=\"N\" DataChange=\"\" OnTimer=\"Y\" SendTimer=\"1000\" DefaultValues=\"1,2, 3,4,5,6,7,8 \" "
            "Mnemonic=\"Temp \"/></TransmitJ1939><!--SW_VERSION = 1.402-->");

  // A row of an earlier version without DefaultValues loads with an empty cell.
  ASSERT_TRUE(writeFileAtomic(file, std::string("<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" "
                                                "SourceAddress=\"0\" NumByte=\"8\" Request=\"N\" DataChange=\"N\" "
                                                "OnTimer=\"N\" SendTimer=\"\" Mnemonic=\"m\"/></TransmitJ1939>")));
  TableGrid loaded(s);
  ASSERT_TRUE(loadTable(s, file, loaded).ok);
  // A missing DefaultValues attribute loads as an empty cell, while the other attributes still
  // load.
  EXPECT_EQ(loaded.cell(1, tx803::DefaultValues), "");
  EXPECT_EQ(loaded.cell(1, tx803::Mnemonic), "m");

  // Every receive attribute is required.
  const TableSchema rs = receiveJ1939_803Schema(5);
  // This receive row has no CancelData attribute.
  ASSERT_TRUE(writeFileAtomic(file, std::string("<ReceiveJ1939><row DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" "
                                                "TransportProtocol=\"N\" StartByte=\"\" NumBytes=\"\" "
                                                "Mnemonic=\"\"/></ReceiveJ1939>")));
  TableGrid rg(rs);
  // Load fails because the receive schema requires every attribute, CancelData included.
  EXPECT_FALSE(loadTable(rs, file, rg).ok);
}
