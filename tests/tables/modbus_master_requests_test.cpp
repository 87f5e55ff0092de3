/*
 * Checks the Modbus read and write request tables and the J1939 receive and transmit tables of
 * product type 5. validateModbusReadReq806 and validateModbusWriteReq806 return either no result
 * or one ValidationError for the first faulty row. Its message names the first failing column;
 * once all cells pass, an information code describes a map problem. The tests also cover how blank
 * key rows end or are skipped, saving and loading the XML with defaults for optional attributes,
 * and building a MapRequest from a row. One test checks that the validator, the map dialog and
 * Build_Bank read a row's Type the same way.
 */
#include "tables/modbus_master_requests.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "compiler/bank.hpp"
#include "table_test_util.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_registers.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using test::gridAt;
using test::messageOf;
using test::texts;

// Flattens a result into one comparable string: "valid" for no error, otherwise "info " or "error
// " (chosen by informationBox) followed by the message.
std::string describe(const std::optional<ValidationError>& e) {
  if (!e) return "valid";
  return (e->informationBox ? "info " : "error ") + e->message;
}

// The row holds one grid row's cells in column order, and expected is the describe() text the row
// must produce.
struct RequestCase {
  const char* name;
  std::vector<std::string> row;
  std::string expected;
};

// Everything a table's window and file are made of, in one line per column.
struct Layout {
  // The pointer refers to the schema's own string, so a Layout is only usable while its
  // TableSchema lives; the test keeps the schemas array alive for that reason.
  const char* window;
  std::string root;
  // gridRows counts row 0 as well: the request tables have 481 grid rows, and dataRows() gives
  // 480.
  int gridRows, keyColumn;
  TableExtent extent;
  std::vector<std::string> attributes;  // columns 1..
  std::vector<int> headers;             // columns 0..
  std::vector<int> texts;  // caption, description, OK, Cancel, Delete Row, Insert Row, question, "?", error prefix
  int width, height;
};

// Column 0 has a header but no attribute, so attributes start at column 1 while headers start at
// column 0. The nine texts follow the fixed order of the Layout comment, and a table without a
// given text holds -1 there.
Layout layoutOf(const TableSchema& s) {
  Layout l{s.window.c_str(), s.rootName, s.gridRows, s.keyColumn, s.extent, {}, {}, {}, s.clientWidth, s.clientHeight};
  for (std::size_t c = 0; c < s.columns.size(); ++c) {
    if (c > 0) l.attributes.push_back(s.columns[c].attribute);
    l.headers.push_back(s.columns[c].headerText);
  }
  l.texts = {s.captionText,
             s.descriptionText,
             s.okText,
             s.cancelText,
             s.deleteRowText,
             s.insertRowText,
             s.deleteQuestionText,
             s.deleteQuestionSuffixText,
             s.errorPrefixText};
  return l;
}

}  // namespace

// The read check's limits are: slave 1 to 247; one of four types, matched regardless of case;
// address 0 to 65535; at most 2000 bit points or 125 registers; poll time from 1; max error from
// 0. Once these pass, the map is judged. An empty map gives info 2, a bad pair such as bit 0 gives
// info 3, and fewer pairs than points gives info 4.
TEST(ModbusReadReq806, ValidationOfOneRow) {
  // SlaveID, Type, Address, NPoint, PollTime, MaxError, Regs_Status_Map, Mnemonic
  const RequestCase cases[] = {
      {"registers", {"1", "Holding Register", "0", "2", "100", "0", "[1,2][3,4]", ""}, "valid"},
      {"slave 0",
       {"0", "Holding Register", "0", "1", "100", "0", "[1,2]", ""},
       "error Error row 1!! Slave ID must be between 1 and 247"},
      {"slave 248",
       {"248", "Holding Register", "0", "1", "100", "0", "[1,2]", ""},
       "error Error row 1!! Slave ID must be between 1 and 247"},
      {"no type",
       {"1", " ", "0", "1", "100", "0", "[1,2]", ""},
       "error Error row 1!! Type must be Coil Status or Input Status or Holding Register or Input Register"},
      {"address 65536",
       {"1", "Input Register", "65536", "1", "100", "0", "[1,2]", ""},
       "error Error row 1!! Address must be between 0 and 65535"},
      {"2000 coils", {"1", "Coil Status", "0", "2000", "100", "0", "", ""}, "info 2"},
      {"2001 inputs",
       {"1", "Input Status", "0", "2001", "100", "0", "", ""},
       "error Error row 1!! NPoint must be between 1 and "},
      {"126 registers",
       {"1", "Holding Register", "0", "126", "100", "0", "", ""},
       "error Error row 1!! NPoint must be between 1 and "},
      {"lower-case coil status counts as bits", {"1", "coil status", "0", "126", "100", "0", "", ""}, "info 2"},
      {"poll time 0",
       {"1", "Holding Register", "0", "1", "0", "0", "[1,2]", ""},
       "error Error row 1!! Poll Time must be between 1 and 100000000"},
      {"max error 100000001",
       {"1", "Holding Register", "0", "1", "1", "100000001", "[1,2]", ""},
       "error Error row 1!! Max Error must be between 0 and 100000000"},
      {"map one pair short", {"1", "Holding Register", "0", "2", "1", "0", "[1,2]", ""}, "info 4"},
      {"status bit 0", {"1", "Coil Status", "0", "1", "1", "0", "[5,0]", ""}, "info 3"},
      {"empty map", {"1", "Input Register", "0", "1", "1", "0", "", ""}, "info 2"},
      {"status map", {"1", "Input Status", "0", "2", "1", "0", "[5,1] [5,2]", ""}, "valid"},
  };
  // gridAt places each case's cells in grid row 1, so messages name row 1.
  const TableSchema s = modbusReadReq806Schema(5);
  for (const RequestCase& c : cases)
    EXPECT_EQ(describe(validateModbusReadReq806(gridAt(s, {{1, c.row}}), texts(), 5)), c.expected) << c.name;
}

// The write check allows at most 1968 coils or 123 registers, accepts a poll time of 0, and
// rejects an empty max error. A pair value of 2001 gives info 3. A hand-typed "Input Status"
// passes as a bit type, so 1000 points reach the map check.
TEST(ModbusWriteReq806, ValidationOfOneRow) {
  // SlaveID, Type, Address, NPoint, PollTime, OnChange, OnCMD, MaxError, Regs_Status_Map, Mnemonic
  const RequestCase cases[] = {
      {"registers", {"1", "Holding Register", "0", "2", "0", "Y", "N", "0", "[1,2][3,4]", ""}, "valid"},
      {"slave text",
       {"x", "Holding Register", "0", "1", "0", "", "", "0", "[1,2]", ""},
       "error Error row 1!! Slave ID must be between 1 and 247"},
      {"no type",
       {"1", "", "0", "1", "0", "", "", "0", "[1,2]", ""},
       "error Error row 1!! Type must be Coil Status or Holding Register"},
      {"address -1",
       {"1", "Coil Status", "-1", "1", "0", "", "", "0", "[1,1]", ""},
       "error Error row 1!! Address must be between 0 and 65535"},
      {"1968 coils", {"1", "Coil Status", "0", "1968", "0", "", "", "0", "", ""}, "info 2"},
      {"1969 coils",
       {"1", "Coil Status", "0", "1969", "0", "", "", "0", "", ""},
       "error Error row 1!! NPoint must be between 1 and "},
      {"123 registers", {"1", "Holding Register", "0", "123", "0", "", "", "0", "", ""}, "info 2"},
      {"124 registers",
       {"1", "Holding Register", "0", "124", "0", "", "", "0", "", ""},
       "error Error row 1!! NPoint must be between 1 and "},
      {"a hand-typed input status writes coils: a bit request",
       {"1", "Input Status", "0", "1000", "0", "", "", "0", "", ""},
       "info 2"},
      {"poll time 0 passes", {"1", "Coil Status", "0", "1", "0", "", "", "0", "[7,1]", ""}, "valid"},
      {"poll time -1",
       {"1", "Coil Status", "0", "1", "-1", "", "", "0", "[7,1]", ""},
       "error Error row 1!! Poll Time must be between 0 and 100000000"},
      {"max error empty",
       {"1", "Coil Status", "0", "1", "10", "", "", "", "[7,1]", ""},
       "error Error row 1!! Max Error must be between 0 and 100000000"},
      {"map out of range", {"1", "Holding Register", "0", "1", "10", "", "", "0", "[2001,1]", ""}, "info 3"},
  };
  const TableSchema s = modbusWriteReq806Schema(5);
  for (const RequestCase& c : cases)
    EXPECT_EQ(describe(validateModbusWriteReq806(gridAt(s, {{1, c.row}}), texts(), 5)), c.expected) << c.name;
}

TEST(ModbusReq806, BlankSlaveRows) {
  const std::vector<std::string> good = {"1", "Holding Register", "0", "1", "10", "0", "[1,2]", ""};
  const std::vector<std::string> bad = {"1", "Holding Register", "0", "1", "0", "0", "[1,2]", ""};
  const TableSchema rs = modbusReadReq806Schema(5);
  // The read table skips a blank row and goes on below it.
  auto e = validateModbusReadReq806(gridAt(rs, {{1, good}, {2, {" ", "x"}}, {3, bad}}), texts(), 5);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->row, 3);
  EXPECT_EQ(e->message, "Error row 3!! Poll Time must be between 1 and 100000000");

  // The write table stops validating there, but saves the rows below.
  const TableSchema ws = modbusWriteReq806Schema(5);
  const std::vector<std::string> wgood = {"1", "Holding Register", "0", "1", "10", "N", "N", "0", "[1,2]", ""};
  const std::vector<std::string> wbad = {"1", "Holding Register", "0", "1", "10", "N", "N", "-5", "[1,2]", ""};
  // Row 2 is left blank, so validation ends there and never sees the -5 max error in row 3, yet
  // tableRows still returns both filled rows for saving.
  TableGrid wg = gridAt(ws, {{1, wgood}, {3, wbad}});
  EXPECT_FALSE(validateModbusWriteReq806(wg, texts(), 5));
  EXPECT_EQ(tableRows(ws, wg), (std::vector<int>{1, 3}));
  // With only slave and type filled in, row 2's other cells are empty and fail, so an error now
  // comes back.
  wg.setCell(2, 1, "2");
  wg.setCell(2, 2, "Coil Status");
  EXPECT_TRUE(validateModbusWriteReq806(wg, texts(), 5));  // row 2 is now checked

  // A grid with no filled rows validates without any error.
  EXPECT_TRUE(validateModbusReadReq806(TableGrid(rs), texts(), 5) == std::nullopt);
  EXPECT_TRUE(validateModbusWriteReq806(TableGrid(ws), texts(), 5) == std::nullopt);
}

// Cells are saved verbatim, including the blanks in " 1" and "Speed " and the hex text "0x10".
// Attributes follow column order, and the blank row 2 yields no element.
TEST(ModbusReq806, SaveSkipsBlankRowsAndLoadDefaultsOptionalCells) {
  TempDir dir;
  const auto file = dir.path() / "Modbus_Write_Req.xml";
  const TableSchema s = modbusWriteReq806Schema(5);
  TableGrid g = gridAt(s, {{1, {" 1", "Holding Register", "0x10", "2", "0", "Y", "", "0", "[1,2][3,4]", "Speed "}},
                           {3, {"2", "Coil Status", "7", "1", "100", "N", "Y", "3", "[9,1]", ""}}});
  ASSERT_TRUE(saveTable(s, g, 5, file));
  EXPECT_EQ(*readFileBytes(file),
            "<ModbusWriteRequest>"
            "<row SlaveID=\" 1\" Type=\"Holding Register\" Address=\"0x10\" NPoint=\"2\" PollTime=\"0\" OnChange=\"Y\" "
            "OnCMD=\"\" MaxError=\"0\" Regs_Status_Map=\"[1,2][3,4]\" Mnemonic=\"Speed \"/>"
            "<row SlaveID=\"2\" Type=\"Coil Status\" Address=\"7\" NPoint=\"1\" PollTime=\"100\" OnChange=\"N\" "
            "OnCMD=\"Y\" MaxError=\"3\" Regs_Status_Map=\"[9,1]\" Mnemonic=\"\"/>"
            "</ModbusWriteRequest><!--SW_VERSION = 1.402-->");

  // Older files lack OnCMD ("N") and may lack the map (empty).
  ASSERT_TRUE(writeFileAtomic(file, std::string("<ModbusWriteRequest><row SlaveID=\"1\" Type=\"Coil Status\" "
                                                "Address=\"0\" NPoint=\"1\" PollTime=\"0\" OnChange=\"N\" "
                                                "MaxError=\"0\" Mnemonic=\"\"/></ModbusWriteRequest>")));
  // Loading fills the absent OnCMD with its missing value "N" and the absent map with an empty
  // string.
  TableGrid loaded(s);
  ASSERT_TRUE(loadTable(s, file, loaded).ok);
  EXPECT_EQ(loaded.cell(1, 7), "N");
  EXPECT_EQ(loaded.cell(1, 9), "");

  // The read file has the same root; a row without Mnemonic stops the load.
  const TableSchema rs = modbusReadReq806Schema(5);
  // Both request schemas share one root name. Mnemonic is not optional, so a row without it makes
  // the load fail.
  EXPECT_EQ(rs.rootName, "ModbusWriteRequest");
  ASSERT_TRUE(writeFileAtomic(file, std::string("<ModbusWriteRequest><row SlaveID=\"1\" Type=\"Coil Status\" "
                                                "Address=\"0\" NPoint=\"1\" PollTime=\"1\" MaxError=\"0\"/>"
                                                "</ModbusWriteRequest>")));
  TableGrid rg(rs);
  EXPECT_FALSE(loadTable(rs, file, rg).ok);

  EXPECT_EQ(rs.dataRows(), 480);
  // Column 7, OnCMD, is hidden for product type 2 and shown for type 5.
  EXPECT_TRUE(modbusWriteReq806Schema(2).columns[7].hidden);
  EXPECT_FALSE(s.columns[7].hidden);
}

// canEditMap refuses row 1, whose slave cell is blank, header row 0, and row 481, which lies past
// the last data row 480. mapRequestOf copies the slave, type, address, point count and map cells
// of a row, and takes the orientation from the rules. The write map sits at column 9 because
// OnChange and OnCMD come before it.
TEST(ModbusReq806, MapRequestOfARow) {
  const TableSchema ws = modbusWriteReq806Schema(5);
  TableGrid g = gridAt(ws, {{2, {"4", "Coil Status", "100", "3", "0", "", "", "0", "[1,1]", ""}}});
  const RequestTableRules& rules = modbusWriteReq806Rules();
  EXPECT_FALSE(canEditMap(rules, g, 1));
  EXPECT_FALSE(canEditMap(rules, g, 0));
  EXPECT_FALSE(canEditMap(rules, g, 481));
  ASSERT_TRUE(canEditMap(rules, g, 2));
  MapRequest m = mapRequestOf(rules, g, 2);
  EXPECT_EQ(m.orientation, MapOrientation::Write);
  EXPECT_EQ((std::vector<std::string>{m.slaveId, m.type, m.address, m.nPoint, m.map}),
            (std::vector<std::string>{"4", "Coil Status", "100", "3", "[1,1]"}));
  EXPECT_EQ(modbusReadReq806Rules().orientation, MapOrientation::Read);
  EXPECT_EQ(modbusReadReq806Rules().map, 7);
  EXPECT_EQ(rules.map, 9);
}

// A request's Type has one reading in the table check, in the map dialog and
// in the compiler, and it is what the device does with the request: bit
// points for function codes 1, 2, 5 and 15. A write request of a hand-typed
// "Input Status" writes coils, so it is a bit request in the check and in the
// map dialog too.
TEST(ModbusReq806, TypeHasOneReadingInCheckMapDialogAndCompiler) {
  const char* const types[] = {"Coil Status",    "Input Status", "Holding Register",
                               "Input Register", "coil status",  "Anything"};
  for (const bool write : {false, true}) {
    const RequestTableRules& rules = write ? modbusWriteReq806Rules() : modbusReadReq806Rules();
    const TableSchema schema = write ? modbusWriteReq806Schema(5) : modbusReadReq806Schema(5);
    for (const char* type : types) {
      const std::string name = std::string(write ? "write " : "read ") + type;
      // 200 points pass only as bits (at most 123 or 125 registers); the empty map then fails with code 2.
      TableGrid grid(schema);
      // Only the cells the checks read are filled, with 200 points and no map.
      for (const auto& [col, text] : std::vector<std::pair<int, std::string>>{{rules.slaveId, "1"},
                                                                              {rules.type, type},
                                                                              {rules.address, "0"},
                                                                              {rules.nPoint, "200"},
                                                                              {rules.pollTime, "1"},
                                                                              {rules.maxError, "0"}})
        grid.setCell(1, col, text);
      const auto e = write ? validateModbusWriteReq806(grid, texts(), 5) : validateModbusReadReq806(grid, texts(), 5);
      // Only bit types pass 200 points, so reaching the empty-map code 2 marks the check as having
      // read a bit type.
      const bool checkBits = describe(e) == "info 2";

      ConfRegs806Model dialog;
      dialog.show(mapRequestOf(rules, grid, 1));
      const bool dialogBits = dialog.Type_Points == StatusMap;

      // Both file names hold the same root, and 2 points with no map are enough for Build_Bank to
      // emit a request entry.
      ProjectInMemory project;
      project.set(write ? "Modbus_Write_Req.xml" : "Modbus_Read_Req.xml",
                  std::string("<ModbusWriteRequest><row SlaveID=\"1\" Type=\"") + type +
                      "\" Address=\"0\" NPoint=\"2\" PollTime=\"1\" MaxError=\"0\"/></ModbusWriteRequest>");
      const int function = Build_Bank(project, 5)[1].bytes.at(5);  // the request entry's function code
      // Function codes 1, 2, 5 and 15 are the ones that carry bit points.
      const bool compilerBits = function == 1 || function == 2 || function == 5 || function == 15;

      EXPECT_EQ(checkBits, compilerBits) << name << ": the check reads it otherwise than the compiler";
      EXPECT_EQ(dialogBits, compilerBits) << name << ": the map dialog reads it otherwise than the compiler";
    }
  }
}

// The J1939 tables and the request tables of product type 5 as a whole.
TEST(ModbusMasterTables, LayoutsOfTheFourTables) {
  // Entries follow the order of the schemas array below. The receive and transmit tables end at
  // the first blank key row, while the request tables skip blank key rows.
  const Layout expected[] = {
      {kReceiveJ1939_803,
       "ReceiveJ1939",
       251,
       2,
       TableExtent::UpToFirstBlankKey,
       {"DataPage", "PGN", "SourceAddress", "TransportProtocol", "StartByte", "NumBytes", "CancelData", "Mnemonic"},
       {74, 75, 76, 77, 78, 79, 80, 81, 82},
       {72, 73, 83, 84, 85, -1, 86, -1, 87},
       774,
       337},
      {kTransmitJ1939_803,
       "TransmitJ1939",
       251,
       3,
       TableExtent::UpToFirstBlankKey,
       {"Priority", "DataPage", "PGN", "SourceAddress", "NumByte", "Request", "DataChange", "OnTimer", "SendTimer",
        "DefaultValues", "Mnemonic"},
       {95, 96, 97, 98, 99, 329, 330, 331, 332, 333, 819, 102},
       {93, 94, 103, 104, 105, -1, 106, -1, 107},
       954,
       337},
      {kModbusReadReq_806,
       "ModbusWriteRequest",
       481,
       1,
       TableExtent::SkipBlankKeyRows,
       {"SlaveID", "Type", "Address", "NPoint", "PollTime", "MaxError", "Regs_Status_Map", "Mnemonic"},
       {278, 279, 280, 281, 282, 283, 284, 710, 287},
       {276, 277, 288, 289, 290, 377, 291, 292, 293},
       750,
       337},
      {kModbusWriteReq_806,
       "ModbusWriteRequest",
       481,
       1,
       TableExtent::SkipBlankKeyRows,
       {"SlaveID", "Type", "Address", "NPoint", "PollTime", "OnChange", "OnCMD", "MaxError", "Regs_Status_Map",
        "Mnemonic"},
       {251, 252, 253, 254, 255, 256, 257, 822, 258, 709, 261},
       {249, 250, 262, 263, 264, 378, 291, 292, 267},
       880,
       337},
  };
  const TableSchema schemas[] = {receiveJ1939_803Schema(5), transmitJ1939_803Schema(5), modbusReadReq806Schema(5),
                                 modbusWriteReq806Schema(5)};
  for (std::size_t i = 0; i < 4; ++i) {
    const Layout got = layoutOf(schemas[i]);
    const Layout& want = expected[i];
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
    // All four schemas write the version comment after the root element, as the saved file in the
    // save test shows.
    EXPECT_TRUE(schemas[i].writesVersionComment) << want.window;
  }

  // Drop-down items and the attributes that may be missing from a row.
  EXPECT_EQ(schemas[0].columns[rx803::DataPage].items, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(schemas[1].columns[tx803::DataPage].items, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(schemas[2].columns[2].items,
            (std::vector<std::string>{"Coil Status", "Input Status", "Holding Register", "Input Register"}));
  EXPECT_EQ(schemas[3].columns[2].items, (std::vector<std::string>{"Coil Status", "Holding Register"}));
  // Gathers each optional column as window.attribute=missingValue, which pins exactly which
  // attributes a row may lack and what loading puts in their place. Only OnCMD has a non-empty
  // default, "N".
  std::vector<std::string> optional;
  for (const TableSchema& s : schemas)
    for (const ColumnSchema& c : s.columns)
      if (c.optional) optional.push_back(s.window + "." + c.attribute + "=" + c.missingValue);
  EXPECT_EQ(optional,
            (std::vector<std::string>{"TFTransmit_J1939_803.DefaultValues=", "TFModbusReadReq_806.Regs_Status_Map=",
                                      "TFModbusWriteReq_806.OnCMD=N", "TFModbusWriteReq_806.Regs_Status_Map="}));
}

// The receive row fails on Data Page before its later columns.
TEST(ModbusMasterTables, ValidationOrderWithinARow) {
  // Every cell of the row is wrong: the first column in the checking order names the message.
  const TableSchema rs = receiveJ1939_803Schema(5);
  EXPECT_EQ(messageOf(validateReceiveJ1939_803(gridAt(rs, {{1, {"", "x", "x", "Y", "x", "x"}}}), texts(), 5)),
            "Error in row 1!! Data Page must be 0 or 1");
  const TableSchema ts = transmitJ1939_803Schema(5);
  // Priority 9 is reported even though the later cells are wrong too.
  EXPECT_EQ(messageOf(validateTransmitJ1939_803(gridAt(ts, {{1, {"9", "", "x", "x", "0", "", "", "Y", "0", "x"}}}),
                                                texts(), 5)),
            "Error in row 1!! Priority must be between 0 and 7");
  // With priority, page, PGN and address valid, NumByte 0 fails against its range of 1 to 1785.
  EXPECT_EQ(messageOf(validateTransmitJ1939_803(gridAt(ts, {{1, {"0", "0", "1", "0", "0", "", "", "Y", "0", "x"}}}),
                                                texts(), 5)),
            "Error in row 1!! Num Byte must be between 1 and 1785");
  // NumByte 1 passes, so OnTimer "Y" with SendTimer 0 is the next failure.
  EXPECT_EQ(messageOf(validateTransmitJ1939_803(gridAt(ts, {{1, {"0", "0", "1", "0", "1", "", "", "Y", "0", "x"}}}),
                                                texts(), 5)),
            "Error in row 1!! Send Timer must be between 1 and 65535 ms");
  const TableSchema ws = modbusWriteReq806Schema(5);
  // Poll time is checked before max error. The second row sets poll time to 0, which write
  // requests accept, and so exposes the max error message.
  EXPECT_EQ(messageOf(validateModbusWriteReq806(
                gridAt(ws, {{1, {"1", "Coil Status", "0", "1", "-1", "", "", "-1", ""}}}), texts(), 5)),
            "Error row 1!! Poll Time must be between 0 and 100000000");
  EXPECT_EQ(messageOf(validateModbusWriteReq806(
                gridAt(ws, {{1, {"1", "Coil Status", "0", "1", "0", "", "", "-1", ""}}}), texts(), 5)),
            "Error row 1!! Max Error must be between 0 and 100000000");
}
