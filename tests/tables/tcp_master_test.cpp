// The tables of the Modbus TCP master gateway: its three request tables and
// the DM1 alarm table.
#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "table_test_util.hpp"
#include "tables/table_registry.hpp"
#include "tables/tcp_master_alarms.hpp"
#include "tables/tcp_master_requests.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using test::gridAt;
using test::texts;

// The product type whose schemas, validators and registry records these tests build. The registry
// test uses type 5 only as a contrast.
constexpr ProductType kType = 2;

// Turns "no error" into the word "valid", so each case can compare a single string against the
// expected message.
std::string describe(const std::optional<ValidationError>& e) { return e ? e->message : "valid"; }

// The entries of row are the cells of columns 1 onward, in column order: the round-trip test reads
// cell k + 1 back as row[k].
struct TcpCase {
  const char* name;
  std::vector<std::string> row;
  std::string expected;
};

// A project folder whose ParGen.xml sends DM1 or not.
struct TcpProject {
  // Set_Files gives the project file paths for kType inside the temp folder. A nullptr leaves the
  // folder without ParGen.xml; otherwise J1939_Send_DM1 holds the text exactly as given, blanks
  // included.
  TempDir dir;
  ProjectFiles files = Set_Files(kType, dir.path());
  explicit TcpProject(const char* sendDm1) {
    if (!sendDm1) return;
    EXPECT_TRUE(writeFileAtomic(fileOf(files, ProjectFile::ParGen),
                                std::string("<Par_Gen><J1939_Send_DM1>") + sendDm1 + "</J1939_Send_DM1></Par_Gen>"));
  }
};

}  // namespace

// Check_IP_Address returns true for an address it rejects, hence the !valid in the comparison. The
// cases show a leading blank and a hexadecimal part are accepted. A trailing blank, a part above
// 255, a negative or empty part, and a count other than four parts are all rejected.
TEST(TcpMasterRequests, CheckIpAddress) {
  const std::pair<const char*, bool> cases[] = {
      {"192.168.1.125", true},
      {"0.0.0.0", true},
      {"255.255.255.255", true},
      {" 10.0.0.1", true},
      {"0x0A.0.0.1", true},
      {"192.168.1", false},
      {"1.2.3.4.5", false},
      {"192.168.1.125 ", false},
      {"256.1.1.1", false},
      {"1.2.3.-1", false},
      {"1..2.3", false},
      {"a.b.c.d", false},
      {"", false},
      {"1.2.3.", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(Check_IP_Address(text), !valid) << "\"" << text << "\"";
}

// The cases show these rules. A start bit is required only for Coil Status and Input Status, and
// the type is matched regardless of case, because "input status" gets the Bit error, not the Type
// error. A start bit of " " counts as missing. The port accepts hexadecimal, so 0xFFFF is valid.
// Without project files, Position accepts 0 to 1999, while its message shows 2000, the count of
// position items.
TEST(TcpMasterRequests, ReadValidationOfOneRow) {
  // IP_Address, Port, SlaveID, Type, Address, NPoint, PollTime, MaxError, Position, StartBit, Swap, Mnemonic
  const TcpCase cases[] = {
      {"registers without start bit",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "2", "100", "0", "10", "", "", ""},
       "valid"},
      {"coils without start bit",
       {"10.0.0.2", "502", "1", "Coil Status", "0", "8", "100", "0", "10", " ", "", ""},
       "Error row 1!! Bit must be between 0 and 7"},
      {"inputs without start bit",
       {"10.0.0.2", "502", "1", "input status", "0", "8", "100", "0", "10", "", "", ""},
       "Error row 1!! Bit must be between 0 and 7"},
      {"coils with start bit",
       {"10.0.0.2", "502", "1", "Coil Status", "0", "2000", "1", "0", "1999", "7", "Y", ""},
       "valid"},
      {"three-part address",
       {"10.0.0", "502", "1", "Holding Register", "0", "1", "1", "0", "0", "", "", ""},
       "Error row 1!! Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {"port 0",
       {"10.0.0.2", "0", "1", "Holding Register", "0", "1", "1", "0", "0", "", "", ""},
       "Error row 1!! Port must be between 1 and 65535"},
      {"port 65536",
       {"10.0.0.2", "65536", "1", "Holding Register", "0", "1", "1", "0", "0", "", "", ""},
       "Error row 1!! Port must be between 1 and 65535"},
      {"port 65535", {"10.0.0.2", "0xFFFF", "1", "Holding Register", "0", "1", "1", "0", "0", "", "", ""}, "valid"},
      {"slave 248",
       {"10.0.0.2", "502", "248", "Holding Register", "0", "1", "1", "0", "0", "", "", ""},
       "Error row 1!! Slave ID must be between 1 and 247"},
      {"no type",
       {"10.0.0.2", "502", "1", "", "0", "1", "1", "0", "0", "", "", ""},
       "Error row 1!! Type must be Coil Status or Input Status or Holding Register or Input Register"},
      {"address 65536",
       {"10.0.0.2", "502", "1", "Input Register", "65536", "1", "1", "0", "0", "", "", ""},
       "Error row 1!! Address must be between 0 and 65535"},
      {"126 registers",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "126", "1", "0", "0", "", "", ""},
       "Error row 1!! NPoint must be between 1 and "},
      {"poll time 0",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "0", "0", "0", "", "", ""},
       "Error row 1!! Poll Time must be between 1 and 100000000"},
      {"max error -1",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "1", "-1", "0", "", "", ""},
       "Error row 1!! Max Error must be between 0 and 100000000"},
      {"position 2000",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "1", "0", "2000", "", "", ""},
       "Error row 1!! Position must be between 0 and 2000"},
      {"no position",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "1", "0", "", "", "", ""},
       "Error row 1!! Position must be between 0 and 2000"},
  };
  // This schema is built without project files, so the Position range here is the default one. The
  // next test adds the project files.
  const TableSchema s = modbusReadRequestSchema(kType);
  for (const TcpCase& c : cases)
    EXPECT_EQ(describe(validateModbusReadRequest(gridAt(s, {{1, c.row}}), texts(), kType)), c.expected) << c.name;
}

// The Position items come from tableRulesFor with the project files. Only J1939_Send_DM1 exactly
// "1" shortens the list, to 1900 items. " 1", "0" and a missing ParGen.xml all keep 2000. In each
// case the last item is count - 1, that position validates, and count itself fails with count in
// the message.
TEST(TcpMasterRequests, ReadPositionsFollowDm1Sending) {
  const TableRecord* record = findTableRecord(kModbusReadRequest);
  ASSERT_NE(record, nullptr);
  const std::vector<std::string> row = {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "1", "0"};
  // Cells run through Position, so StartBit and the later columns are empty, which Holding
  // Register accepts. The row goes at grid row 2 so the messages name row 2.
  auto withPosition = [&](const TableSchema& s, const char* position) {
    std::vector<std::string> cells = row;
    cells.push_back(position);
    return gridAt(s, {{2, cells}});
  };
  const struct {
    const char* sendDm1;  // nullptr: no ParGen.xml
    std::size_t positions;
  } cases[] = {{"1", 1900}, {"0", 2000}, {" 1", 2000}, {nullptr, 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sendDm1 ? c.sendDm1 : "no settings");
    TcpProject p(c.sendDm1);
    const TableRules rules = tableRulesFor(*record, kType, p.files);
    const auto& items = rules.schema.columns[tcpRead::Position].items;
    ASSERT_EQ(items.size(), c.positions);
    EXPECT_EQ(items.back(), std::to_string(c.positions - 1));
    const std::string last = std::to_string(c.positions - 1), first = std::to_string(c.positions);
    EXPECT_EQ(describe(rules.validate(withPosition(rules.schema, last.c_str()), texts(), kType)), "valid");
    EXPECT_EQ(describe(rules.validate(withPosition(rules.schema, first.c_str()), texts(), kType)),
              "Error row 2!! Position must be between 0 and " + first);
  }
}

// Compared with the read table, PollTime may be 0, and Position runs to 4999, with 5000 in the
// message. Coil Status allows 1968 points and rejects 1969. Holding Register allows 123 and
// rejects 124. The only types accepted are Coil Status and Holding Register, and a type of " "
// counts as none.
TEST(TcpMasterRequests, WriteValidationOfOneRow) {
  // IP_Address, Port, SlaveID, Type, Address, NPoint, PollTime, OnChange, MaxError, Position, StartBit, Swap, Mnemonic
  const TcpCase cases[] = {
      {"registers, poll time 0, position 4999 from a file",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "123", "0", "Y", "0", "4999", "", "N", ""},
       "valid"},
      {"position 5000",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "0", "", "0", "5000", "", "", ""},
       "Error row 1!! Position must be between 0 and 5000"},
      {"coils without start bit",
       {"10.0.0.2", "502", "1", "Coil Status", "0", "1968", "0", "", "0", "0", "", "", ""},
       "Error row 1!! Bit must be between 0 and 7"},
      {"coils with start bit",
       {"10.0.0.2", "502", "1", "Coil Status", "0", "1968", "0", "", "0", "0", "3", "", ""},
       "valid"},
      {"1969 coils",
       {"10.0.0.2", "502", "1", "Coil Status", "0", "1969", "0", "", "0", "0", "3", "", ""},
       "Error row 1!! NPoint must be between 1 and "},
      {"124 registers",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "124", "0", "", "0", "0", "", "", ""},
       "Error row 1!! NPoint must be between 1 and "},
      {"bad address",
       {"10.0.0.2x", "502", "1", "Holding Register", "0", "1", "0", "", "0", "0", "", "", ""},
       "Error row 1!! Slave IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {"port text",
       {"10.0.0.2", "x", "1", "Holding Register", "0", "1", "0", "", "0", "0", "", "", ""},
       "Error row 1!! Port must be between 1 and 65535"},
      {"no type",
       {"10.0.0.2", "502", "1", " ", "0", "1", "0", "", "0", "0", "", "", ""},
       "Error row 1!! Type must be Coil Status or Holding Register"},
      {"poll time -1",
       {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "-1", "", "0", "0", "", "", ""},
       "Error row 1!! Poll Time must be between 0 and 100000000"},
  };
  const TableSchema s = modbusWriteRequestSchema(kType);
  for (const TcpCase& c : cases)
    EXPECT_EQ(describe(validateModbusWriteRequest(gridAt(s, {{1, c.row}}), texts(), kType)), c.expected) << c.name;
}

// Row 2 is left empty in both grids. Read validation skips it and still rejects slave 0 in row 3.
// Write validation stops at row 2 and reports the grid valid. The two lambdas fill the columns
// after PollTime: MaxError, Position and StartBit for reads, with OnChange first for writes.
TEST(TcpMasterRequests, BlankAddressSkipsTheReadRowAndEndsTheWriteValidation) {
  const std::vector<std::string> good = {"10.0.0.2", "502", "1", "Holding Register", "0", "1", "1"};
  const std::vector<std::string> badSlave = {"10.0.0.3", "502", "0", "Holding Register", "0", "1", "1"};
  auto read = [&](std::vector<std::string> r) {
    r.insert(r.end(), {"0", "0", ""});
    return r;
  };
  auto write = [&](std::vector<std::string> r) {
    r.insert(r.end(), {"", "0", "0", ""});
    return r;
  };
  const TableSchema rs = modbusReadRequestSchema(kType), ws = modbusWriteRequestSchema(kType);
  EXPECT_EQ(describe(validateModbusReadRequest(gridAt(rs, {{1, read(good)}, {3, read(badSlave)}}), texts(), kType)),
            "Error row 3!! Slave ID must be between 1 and 247");
  EXPECT_EQ(describe(validateModbusWriteRequest(gridAt(ws, {{1, write(good)}, {3, write(badSlave)}}), texts(), kType)),
            "valid");
  // Both save every row with an address, without the gap.
  TempDir dir;
  const auto file = dir.path() / "w.xml";
  // Saving skips the blank row 2 with no gap, so row 3 comes back as row 2, with two rows read.
  ASSERT_TRUE(saveTable(ws, gridAt(ws, {{1, write(good)}, {3, write(badSlave)}}), kType, file));
  TableGrid back(ws);
  EXPECT_EQ(loadTable(ws, file, back).rowsRead, 2);
  EXPECT_EQ(back.cell(2, tcpWrite::IP_Address), "10.0.0.3");
}

TEST(TcpMasterRequests, Dm1TableHoldsOneHundredRequestsAtPositionsBelow100) {
  // The DM1 request table has 100 data rows and positions 0 to 99, so 100 fails with 100 as the
  // bound in the message.
  const TableSchema s = modbusReadRequestDM1Schema(kType);
  EXPECT_EQ(s.dataRows(), 100);
  EXPECT_EQ(s.columns[tcpRead::Position].items.size(), 100u);
  const TcpCase cases[] = {
      {"position 99", {"10.0.0.2", "502", "1", "Input Status", "0", "16", "1", "0", "99", "0", "", ""}, "valid"},
      {"position 100",
       {"10.0.0.2", "502", "1", "Input Status", "0", "16", "1", "0", "100", "0", "", ""},
       "Error row 1!! Position must be between 0 and 100"},
      {"inputs without start bit",
       {"10.0.0.2", "502", "1", "Input Status", "0", "16", "1", "0", "1", "", "", ""},
       "Error row 1!! Bit must be between 0 and 7"},
  };
  for (const TcpCase& c : cases)
    EXPECT_EQ(describe(validateModbusReadRequestDM1(gridAt(s, {{1, c.row}}), texts(), kType)), c.expected) << c.name;
}

// Each schema writes its own root element, with one attribute per column named as in the file and
// in column order. Values are written verbatim, so "0x10" and " x " are kept. The version comment
// for kType is 1.204. Reading the file back restores every cell of row 1.
TEST(TcpMasterRequests, FilesAsTheDialogsWriteThem) {
  struct FileCase {
    TableSchema schema;
    std::vector<std::string> row;
    std::string expected;
  } cases[] = {
      {modbusReadRequestSchema(kType),
       {"192.168.0.20", "502", "1", "Coil Status", "0x10", "9", "100", "3", "12", "4", "Y", "doors"},
       "<ModbusReadRequest><row IP_Address=\"192.168.0.20\" Port=\"502\" SlaveID=\"1\" Type=\"Coil Status\" "
       "Address=\"0x10\" NPoint=\"9\" PollTime=\"100\" MaxError=\"3\" Position=\"12\" StartBit=\"4\" Swap=\"Y\" "
       "Mnemonic=\"doors\"/></ModbusReadRequest><!--SW_VERSION = 1.204-->"},
      {modbusWriteRequestSchema(kType),
       {"192.168.0.21", "503", "2", "Holding Register", "7", "2", "0", "Y", "0", "40", "", "N", " x "},
       "<ModbusWriteRequest><row IP_Address=\"192.168.0.21\" Port=\"503\" SlaveID=\"2\" Type=\"Holding Register\" "
       "Address=\"7\" NPoint=\"2\" PollTime=\"0\" OnChange=\"Y\" MaxError=\"0\" Position=\"40\" StartBit=\"\" "
       "Swap=\"N\" Mnemonic=\" x \"/></ModbusWriteRequest><!--SW_VERSION = 1.204-->"},
      {modbusReadRequestDM1Schema(kType),
       {"192.168.0.22", "502", "3", "Input Status", "0", "8", "50", "0", "0", "0", "", ""},
       "<ModbusReadRequest_DM1><row IP_Address=\"192.168.0.22\" Port=\"502\" SlaveID=\"3\" Type=\"Input Status\" "
       "Address=\"0\" NPoint=\"8\" PollTime=\"50\" MaxError=\"0\" Position=\"0\" StartBit=\"0\" Swap=\"\" "
       "Mnemonic=\"\"/></ModbusReadRequest_DM1><!--SW_VERSION = 1.204-->"},
      {defineDM1Schema(kType),
       {"5", "", "0x7FFFF", "31", "1", "2", "0", "1", "2", "3", "0", "1", "2", "3", "oil"},
       "<Define_Alarms_DM1><row Position=\"5\" Bit_Pos=\"\" SNP=\"0x7FFFF\" FMI=\"31\" CM=\"1\" Ver_CM=\"2\" "
       "MIL=\"0\" RSL=\"1\" AWL=\"2\" PL=\"3\" FMIL=\"0\" FRSL=\"1\" FAWL=\"2\" FPL=\"3\" Mnemonic=\"oil\"/>"
       "</Define_Alarms_DM1><!--SW_VERSION = 1.204-->"},
  };
  TempDir dir;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.schema.window);
    const auto file = dir.path() / (c.schema.window + ".xml");
    ASSERT_TRUE(saveTable(c.schema, gridAt(c.schema, {{1, c.row}}), kType, file));
    EXPECT_EQ(readFileBytes(file).value_or(""), c.expected);
    TableGrid back(c.schema);
    EXPECT_EQ(loadTable(c.schema, file, back).rowsRead, 1);
    for (std::size_t col = 0; col < c.row.size(); ++col) EXPECT_EQ(back.cell(1, static_cast<int>(col) + 1), c.row[col]);
  }
}

// A row without Swap loads with Swap "N". In the second file, row 2 lacks SlaveID, so the load
// fails: row 1 is kept and row 2 stays empty.
TEST(TcpMasterRequests, SwapIsOptionalInOlderFilesEverythingElseRequired) {
  TempDir dir;
  const auto file = dir.path() / "Modbus_Read_Req.xml";
  const TableSchema s = modbusReadRequestSchema(kType);
  const std::string head =
      "<ModbusReadRequest><row IP_Address=\"1.2.3.4\" Port=\"502\" SlaveID=\"1\" "
      "Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"1\" MaxError=\"0\" "
      "Position=\"0\" StartBit=\"\" Mnemonic=\"\"/>";
  ASSERT_TRUE(writeFileAtomic(file, head + "</ModbusReadRequest>"));
  TableGrid g(s);
  TableLoadResult r = loadTable(s, file, g);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(g.cell(1, tcpRead::Swap), "N");

  ASSERT_TRUE(writeFileAtomic(file, head + "<row IP_Address=\"1.2.3.5\" Port=\"502\"/></ModbusReadRequest>"));
  r = loadTable(s, file, g);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("row 2 has no attribute \"SlaveID\""), std::string::npos) << r.message;
  EXPECT_EQ(g.cell(1, tcpRead::IP_Address), "1.2.3.4");
  EXPECT_EQ(g.cell(2, tcpRead::IP_Address), "");
}

TEST(TcpMasterRequests, FileWithMoreRowsThanTheGridLoadsTheFirstAndSaysSo) {
  TempDir dir;
  const auto file = dir.path() / "Modbus_Read_Req_DM1.xml";
  std::string xml = "<ModbusReadRequest_DM1>";
  for (int i = 1; i <= 103; ++i)
    xml += "<row IP_Address=\"10.0.0." + std::to_string(i) +
           "\" Port=\"502\" SlaveID=\"1\" Type=\"Input Register\" Address=\"0\" NPoint=\"1\" PollTime=\"1\" "
           "MaxError=\"0\" Position=\"0\" StartBit=\"\" Swap=\"N\" Mnemonic=\"\"/>";
  ASSERT_TRUE(writeFileAtomic(file, xml + "</ModbusReadRequest_DM1>"));
  const TableSchema s = modbusReadRequestDM1Schema(kType);
  TableGrid g(s);
  const TableLoadResult r = loadTable(s, file, g);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rowsRead, 100);
  EXPECT_EQ(g.cell(100, tcpRead::IP_Address), "10.0.0.100");
  EXPECT_NE(r.message.find("holds 103 rows; the table has room for 100"), std::string::npos) << r.message;
}

TEST(TcpMasterAlarms, ValidationOfOneRow) {
  // Position, Bit_Pos, SNP, FMI, CM, Ver_CM, MIL, RSL, AWL, PL, FMIL, FRSL, FAWL, FPL, Mnemonic
  auto row = [](const char* position, const char* spn, const char* fmi, const char* cm, const char* ver,
                const char* lamp = "0") {
    // The lambda fills the same value into all eight lamp columns, MIL to FPL, and leaves Bit_Pos
    // and Mnemonic blank.
    return std::vector<std::string>{position, "",   spn,  fmi,  cm,   ver,  lamp, lamp,
                                    lamp,     lamp, lamp, lamp, lamp, lamp, ""};
  };
  // The rules these cases trace: SPN runs up to 524287 and also accepts hexadecimal, FMI to 31, CM
  // 0 or 1, and Ver_CM 1 to 4. On top of that, CM 0 requires Ver_CM 4, and CM 1 requires Ver_CM 1
  // to 3. A Position of 100 or of non-numeric text fails with 99 as the bound.
  const TcpCase cases[] = {
      {"SPN 524287 without bit", row("99", "524287", "31", "0", "4"), "valid"},
      {"hexadecimal SPN", row("0", "0x7FFFF", "0", "1", "3"), "valid"},
      {"position 100", row("100", "1", "0", "0", "4"), "Error row 1!! Position must be between 0 and 99"},
      {"position text", row("x", "1", "0", "0", "4"), "Error row 1!! Position must be between 0 and 99"},
      {"SPN 524288", row("0", "524288", "0", "0", "4"),
       "Error row 1!! Suspect Parameter Number must be between 0 and 524287"},
      {"FMI 32", row("0", "1", "32", "0", "4"), "Error row 1!! Failure Mode Identifier must be between 0 and 31"},
      {"CM 2", row("0", "1", "0", "2", "4"), "Error row 1!! Conversion Method (SPN) must be between 0 and 1"},
      {"Ver. CM 5", row("0", "1", "0", "1", "5"), "Error row 1!! Version Conversion Method must be between 1 and 4"},
      {"CM 0 with Ver. CM 3", row("0", "1", "0", "0", "3"),
       "Error row 1!! If Conversion Method (SPN) is equal to 0 the Version must be 4"},
      {"CM 1 with Ver. CM 4", row("0", "1", "0", "1", "4"),
       "Error row 1!! If Conversion Method (SPN) is equal to 1 the Version must be between 1 and 3"},
      {"CM 1 with Ver. CM 2", row("0", "1", "0", "1", "2"), "valid"},
  };
  const TableSchema s = defineDM1Schema(kType);
  for (const TcpCase& c : cases)
    EXPECT_EQ(describe(validateDefineDM1(gridAt(s, {{1, c.row}}), texts(), kType)), c.expected) << c.name;

  // Each lamp in its turn, in table order.
  const char* lampMessages[] = {
      "Multifunction Indicator Lamp",       "Red Stop Lamp",       "Amber Warning Lamp",       "Protect Lamp",
      "Flash Multifunction Indicator Lamp", "Flash Red Stop Lamp", "Flash Amber Warning Lamp", "Flash Protect Lamp"};
  // The row vector holds column k + 1 at index k, so MIL - 1 + i is the index of the i-th lamp
  // column. Setting one lamp to 4 at a time shows each lamp's message and its range of 0 to 3.
  for (int i = 0; i < 8; ++i) {
    std::vector<std::string> r = row("0", "1", "0", "0", "4");
    r[static_cast<std::size_t>(dm1Alarm::MIL - 1 + i)] = "4";
    EXPECT_EQ(describe(validateDefineDM1(gridAt(s, {{1, r}}), texts(), kType)),
              std::string("Error row 1!! ") + lampMessages[i] + " must be between 0 and 3");
  }
  // A blank Position skips its row; the rows below are still checked.
  EXPECT_EQ(describe(validateDefineDM1(gridAt(s, {{1, row(" ", "x", "", "", "")}, {2, row("0", "1", "0", "0", "1")}}),
                                       texts(), kType)),
            "Error row 2!! If Conversion Method (SPN) is equal to 0 the Version must be 4");
}

TEST(TcpMasterTables, RecordsOfTheRegistry) {
  // Every one of the four tables writes the version comment for kType but not for type 5. Each
  // uses column 1 as the key, skips rows with a blank key, offers Delete Row, and has no Insert
  // Row text (-1). Where requestRules is set, its map is -1.
  for (const char* w : {kModbusReadRequest, kModbusWriteRequest, kModbusReadRequestDM1, kDefineDM1}) {
    const TableRecord* r = findTableRecord(w);
    ASSERT_NE(r, nullptr) << w;
    const TableSchema s = r->schema(kType);
    EXPECT_TRUE(s.writesVersionComment) << w;
    EXPECT_FALSE(r->schema(5).writesVersionComment) << w;
    EXPECT_EQ(s.keyColumn, 1) << w;
    EXPECT_EQ(s.extent, TableExtent::SkipBlankKeyRows) << w;
    EXPECT_EQ(s.insertRowText, -1) << w;  // none of them inserts rows
    EXPECT_GE(s.deleteRowText, 0) << w;
    // The request tables have no map, so no map window.
    if (r->requestRules) {
      EXPECT_EQ(r->requestRules().map, -1) << w;
    }
  }
}
