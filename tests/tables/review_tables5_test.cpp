// Review of the J1939 tables, the Modbus master request tables and the map
// editor of product type 5: layouts as a whole, limits at their extremes,
// and frame tables that no dialog would write.
#include <gtest/gtest.h>

#include <climits>

#include "common/atomic_file.hpp"
#include "tables/modbus_master_registers.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_requests.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

// One TextTable serves all tests; it is built on the first call as a function-local static and
// shared by reference.
const TextTable& texts() {
  static const TextTable t;
  return t;
}

// Fills row 1 from column 1 on with the given cells; columns past the list keep what a new grid
// holds, as in the order test that gives six cells to an eight-column table.
TableGrid oneRow(const TableSchema& s, const std::vector<std::string>& cells) {
  TableGrid g(s);
  for (std::size_t c = 0; c < cells.size(); ++c) g.setCell(1, static_cast<int>(c) + 1, cells[c]);
  return g;
}

// An absent error reads as "valid", so the case tables can list success next to messages.
std::string messageOf(const std::optional<ValidationError>& e) { return e ? e->message : "valid"; }

// Everything a table's window and file are made of, in one line per column.
struct Layout {
  const char* window;
  std::string root;
  // keyColumn is the column whose blank cell the extent looks at: UpToFirstBlankKey ends the table
  // there, while SkipBlankKeyRows passes over the row.
  int gridRows, keyColumn;
  TableExtent extent;
  std::vector<std::string> attributes;  // columns 1..
  std::vector<int> headers;             // columns 0..
  std::vector<int> texts;  // caption, description, OK, Cancel, Delete Row, Insert Row, question, "?", error prefix
  int width, height;
};

Layout layoutOf(const TableSchema& s) {
  // window points into the schema's string, so a Layout is only read while its schema lives, as in
  // the loop over schemas below.
  Layout l{s.window.c_str(), s.rootName, s.gridRows, s.keyColumn, s.extent, {}, {}, {}, s.clientWidth, s.clientHeight};
  // Column 0 gives a header but no attribute, so headers holds one entry more than attributes:
  // nine against eight for the receive table.
  for (std::size_t c = 0; c < s.columns.size(); ++c) {
    if (c > 0) l.attributes.push_back(s.columns[c].attribute);
    l.headers.push_back(s.columns[c].headerText);
  }
  l.texts = {s.captionText,       s.descriptionText,    s.okText,
             s.cancelText,        s.deleteRowText,      s.insertRowText,
             s.deleteQuestionText, s.deleteQuestionSuffixText, s.errorPrefixText};
  return l;
}

}  // namespace

// Each schema is set against its expected layout one member at a time, so a failure names the
// member and the window; both request tables expect the root ModbusWriteRequest.
TEST(ReviewTables5, LayoutsOfTheFourTables) {
  const Layout expected[] = {
      {kReceiveJ1939_803, "ReceiveJ1939", 251, 2, TableExtent::UpToFirstBlankKey,
       {"DataPage", "PGN", "SourceAddress", "TransportProtocol", "StartByte", "NumBytes", "CancelData", "Mnemonic"},
       {74, 75, 76, 77, 78, 79, 80, 81, 82},
       {72, 73, 83, 84, 85, -1, 86, -1, 87}, 774, 337},
      {kTransmitJ1939_803, "TransmitJ1939", 251, 3, TableExtent::UpToFirstBlankKey,
       {"Priority", "DataPage", "PGN", "SourceAddress", "NumByte", "Request", "DataChange", "OnTimer", "SendTimer",
        "DefaultValues", "Mnemonic"},
       {95, 96, 97, 98, 99, 329, 330, 331, 332, 333, 819, 102},
       {93, 94, 103, 104, 105, -1, 106, -1, 107}, 954, 337},
      {kModbusReadReq_806, "ModbusWriteRequest", 481, 1, TableExtent::SkipBlankKeyRows,
       {"SlaveID", "Type", "Address", "NPoint", "PollTime", "MaxError", "Regs_Status_Map", "Mnemonic"},
       {278, 279, 280, 281, 282, 283, 284, 710, 287},
       {276, 277, 288, 289, 290, 377, 291, 292, 293}, 750, 337},
      {kModbusWriteReq_806, "ModbusWriteRequest", 481, 1, TableExtent::SkipBlankKeyRows,
       {"SlaveID", "Type", "Address", "NPoint", "PollTime", "OnChange", "OnCMD", "MaxError", "Regs_Status_Map",
        "Mnemonic"},
       {251, 252, 253, 254, 255, 256, 257, 822, 258, 709, 261},
       {249, 250, 262, 263, 264, 378, 291, 292, 267}, 880, 337},
  };
  const TableSchema schemas[] = {receiveJ1939_803Schema(5), transmitJ1939_803Schema(5), modbusReadReq806Schema(5),
                                 modbusWriteReq806Schema(5)};
  // The count 4 matches both arrays, whose order pairs each schema with its expected layout.
  for (std::size_t i = 0; i < 4; ++i) {
    const Layout got = layoutOf(schemas[i]);
    const Layout& want = expected[i];
    // got.window is a pointer; comparing it with a std::string compares the text, not the address.
    EXPECT_EQ(got.window, std::string(want.window));
    EXPECT_EQ(got.root, want.root) << want.window;
    EXPECT_EQ(got.gridRows, want.gridRows) << want.window;
    EXPECT_EQ(got.keyColumn, want.keyColumn) << want.window;
    EXPECT_EQ(got.extent, want.extent) << want.window;
    EXPECT_EQ(got.attributes, want.attributes) << want.window;
    EXPECT_EQ(got.headers, want.headers) << want.window;
    EXPECT_EQ(got.texts, want.texts) << want.window;
    EXPECT_EQ(got.width, want.width) << want.window;
    EXPECT_EQ(got.height, want.height) << want.window;
    EXPECT_TRUE(schemas[i].writesVersionComment) << want.window;
  }

  // Drop-down items and the attributes that may be missing from a row.
  EXPECT_EQ(schemas[0].columns[rx803::DataPage].items, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(schemas[1].columns[tx803::DataPage].items, (std::vector<std::string>{"0", "1"}));
  // Column 2 is Type in both request tables; the write table offers two of the four kinds the read
  // table offers.
  EXPECT_EQ(schemas[2].columns[2].items,
            (std::vector<std::string>{"Coil Status", "Input Status", "Holding Register", "Input Register"}));
  EXPECT_EQ(schemas[3].columns[2].items, (std::vector<std::string>{"Coil Status", "Holding Register"}));
  // Gathers window.attribute=missingValue for every optional column, in schema then column order,
  // so the one comparison also shows that no other column is optional and that OnCMD alone
  // defaults to N.
  std::vector<std::string> optional;
  for (const TableSchema& s : schemas)
    for (const ColumnSchema& c : s.columns)
      if (c.optional) optional.push_back(s.window + "." + c.attribute + "=" + c.missingValue);
  EXPECT_EQ(optional, (std::vector<std::string>{"TFTransmit_J1939_803.DefaultValues=",
                                                "TFModbusReadReq_806.Regs_Status_Map=",
                                                "TFModbusWriteReq_806.OnCMD=N",
                                                "TFModbusWriteReq_806.Regs_Status_Map="}));
}

// Counts near the int maximum must still fail the range check when added to Start Byte: with
// transport protocol Y the sum must be 1 to 1785, so 1784 + 1 = 1785 passes, and with N it must be
// 1 to 8. A hexadecimal count fails the same way, and start 0 fails too.
TEST(ReviewTables5, ReceiveByteCountsThatOverflowAreRejected) {
  // DataPage, PGN, SourceAddress, TransportProtocol, StartByte, NumBytes, CancelData, Mnemonic
  const struct {
    const char* name;
    std::vector<std::string> row;
    std::string expected;
  } cases[] = {
      {"TP: start 1, count the largest integer", {"0", "1", "0", "Y", "1", "2147483647", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP: start 1785, count in hexadecimal", {"0", "1", "0", "Y", "1785", "0x7FFFFFFF", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP: start 1784, count 1", {"0", "1", "0", "Y", "1784", "1", "N", ""}, "valid"},
      {"single: start 7, count the largest integer", {"0", "1", "0", "N", "7", "2147483647", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
      {"single: start 1, count 0x7FFFFFFF", {"0", "1", "0", "N", "1", "0x7FFFFFFF", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
      {"single: start 0, count the largest integer", {"0", "1", "0", "N", "0", "2147483647", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
  };
  const TableSchema s = receiveJ1939_803Schema(5);
  for (const auto& c : cases)
    EXPECT_EQ(messageOf(validateReceiveJ1939_803(oneRow(s, c.row), texts(), 5)), c.expected) << c.name;
}

TEST(ReviewTables5, DataPageEmptinessPerTable) {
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
  // The other cells are valid, so the Data Page cell alone decides: a blank or a tab passes the
  // receive check but not the transmit check, and the empty string fails both.
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf(validateReceiveJ1939_803(oneRow(rs, {c.cell, "1", "0", "N", "", "", "N", ""}), texts(), 5)),
              c.receive)
        << '"' << c.cell << '"';
    EXPECT_EQ(messageOf(validateTransmitJ1939_803(
                  oneRow(ts, {"6", c.cell, "1", "0", "8", "N", "N", "N", "", "", ""}), texts(), 5)),
              c.transmit)
        << '"' << c.cell << '"';
  }
}

TEST(ReviewTables5, ValidationOrderWithinARow) {
  // Every cell of the row is wrong: the first column in the checking order names the message.
  const TableSchema rs = receiveJ1939_803Schema(5);
  EXPECT_EQ(messageOf(validateReceiveJ1939_803(oneRow(rs, {"", "x", "x", "Y", "x", "x"}), texts(), 5)),
            "Error in row 1!! Data Page must be 0 or 1");
  const TableSchema ts = transmitJ1939_803Schema(5);
  // Transmit rows: with every cell wrong, Priority is named; with Priority and Data Page fixed,
  // Num Byte 0 is named before Send Timer 0, and once Num Byte is 1 the Send Timer message
  // follows, so blank Request and Data Change cells raise nothing ahead of it.
  EXPECT_EQ(messageOf(validateTransmitJ1939_803(oneRow(ts, {"9", "", "x", "x", "0", "", "", "Y", "0", "x"}), texts(), 5)),
            "Error in row 1!! Priority must be between 0 and 7");
  EXPECT_EQ(messageOf(validateTransmitJ1939_803(oneRow(ts, {"0", "0", "1", "0", "0", "", "", "Y", "0", "x"}), texts(), 5)),
            "Error in row 1!! Num Byte must be between 1 and 1785");
  EXPECT_EQ(messageOf(validateTransmitJ1939_803(oneRow(ts, {"0", "0", "1", "0", "1", "", "", "Y", "0", "x"}), texts(), 5)),
            "Error in row 1!! Send Timer must be between 1 and 65535 ms");
  const TableSchema ws = modbusWriteReq806Schema(5);
  // Write requests: Poll Time -1 is named before Max Error -1, and Poll Time 0 passes, putting Max
  // Error next; these messages read "Error row", not "Error in row".
  EXPECT_EQ(messageOf(validateModbusWriteReq806(
                oneRow(ws, {"1", "Coil Status", "0", "1", "-1", "", "", "-1", ""}), texts(), 5)),
            "Error row 1!! Poll Time must be between 0 and 100000000");
  EXPECT_EQ(messageOf(validateModbusWriteReq806(
                oneRow(ws, {"1", "Coil Status", "0", "1", "0", "", "", "-1", ""}), texts(), 5)),
            "Error row 1!! Max Error must be between 0 and 100000000");
}

TEST(ReviewTables5, FrameTablesNoDialogWouldWrite) {
  TempDir dir;
  const auto file = dir.path() / "J1939_Transmit.xml";
  // Writes a transmit frame file with one row per given NumByte and loads it with Read
  // orientation; file is captured by reference, so each call overwrites the same file.
  auto frames = [&](std::vector<std::string> counts) {
    std::string xml = "<TransmitJ1939>";
    for (const auto& n : counts)
      xml += "<row Priority=\"6\" DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" NumByte=\"" + n + "\"/>";
    EXPECT_TRUE(writeFileAtomic(file, xml + "</TransmitJ1939>"));
    return loadJ1939Frames(MapOrientation::Read, file);
  };

  // A negative count offers no byte, and the frames after it still list theirs.
  J1939FrameList list = frames({"-5", "4"});
  ASSERT_EQ(list.Def_J1939.size(), 2u);
  // The description ends with the count in parentheses, even a negative one.
  EXPECT_EQ(list.Def_J1939[0].Description, "PRI: 6; DP: 0; PGN: 1; SA: 0; (-5)");
  EXPECT_TRUE(list.byteItems(0).empty());
  // Byte items of the second frame start at 1, so the negative frame took up no positions.
  EXPECT_EQ(list.byteItems(1), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(list.position(0, 0), 0);

  // A count beyond any frame lists no more bytes than a map can refer to,
  // and positions after it do not wrap around.
  list = frames({"2147483647", "2147483647", "8"});
  ASSERT_EQ(list.Def_J1939.size(), 3u);
  // The first frame lists exactly kMaxMapPosition items, the last being that number itself.
  EXPECT_EQ(list.byteItems(0).size(), static_cast<std::size_t>(kMaxMapPosition));
  EXPECT_EQ(list.byteItems(0).back(), std::to_string(kMaxMapPosition));
  // For frame 0, byte index 1999 gives position 2000, one above the index.
  EXPECT_EQ(list.position(0, 1999), 2000);
  // Offsets and the byte total stay non-negative, so two counts of 2147483647 in a row do not make
  // them wrap.
  EXPECT_GE(list.Def_J1939[1].Offset_Start, 0);
  EXPECT_GE(list.Def_J1939[2].Offset_Start, 0);
  EXPECT_GE(list.Num_MAX_Byte, 0);
  // locate inverts position: 2000 leads back to frame 0, byte index 1999.
  auto at = list.locate(2000);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->frame, 0);
  EXPECT_EQ(at->byteIndex, 1999);
}
