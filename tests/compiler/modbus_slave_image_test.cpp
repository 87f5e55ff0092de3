// The images of the Modbus slave gateways: product type 0 (bank.bin of the
// RTU slave), product types 1 and 7 (bank.bin of the TCP slave, and for type 7
// bank_pg.bin and bank_data.bin).
#include <gtest/gtest.h>

#include <functional>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/image_registry.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// Builds the images for the given product type through Build_Bank, so every test here reaches the
// same build path that the device images come from.
BankSet buildModbusSlave(const ProjectSource& p, int type) { return Build_Bank(p, type); }

// Returns the BuildError that the build throws so a test can compare its message. If the build
// finishes, a non-fatal failure is recorded and an error with empty texts is returned, so the
// caller's message comparison fails as well instead of crashing.
BuildError modbusSlaveError(const ProjectSource& p, int type) {
  try {
    Build_Bank(p, type);
  } catch (const BuildError& e) {
    return e;
  }
  ADD_FAILURE() << "the build did not stop";
  return BuildError("", 0, "", "");
}

// Type 0 receive row. The order of the pairs matters because tests edit them by position: index 2
// is SourceAddress. StartByte and NumBytes stay empty unless the row is given "Y" for the
// transport protocol.
Row rxRow0(const std::string& pgn, const std::string& tp = "N", const std::string& start = "",
           const std::string& count = "") {
  return {{"DataPage", "0"},    {"PGN", pgn},        {"SourceAddress", "1"}, {"TransportProtocol", tp},
          {"StartByte", start}, {"NumBytes", count}, {"CancelData", "N"},    {"Mnemonic", ""}};
}
// Type 0 transmit row sent on data change, so SendTimer may stay empty. Index 4 is
// TransmitionType, which one case below clears to turn the row into a timed frame.
Row txRow0(const std::string& pgn) {
  return {
      {"Priority", "6"}, {"DataPage", "0"}, {"PGN", pgn}, {"SourceAddress", "1"}, {"TransmitionType", "On Data Change"},
      {"SendTimer", ""}, {"Mnemonic", ""}};
}
// Type 7 receive row, whose attribute names differ from type 0 (ID_DEV, MultiFrame, NByte,
// Delete). Index 2 is ID_DEV, which a test overwrites by position.
Row rxRow7(const std::string& pgn, const std::string& multi = "N", const std::string& start = "",
           const std::string& count = "") {
  return {{"DataPage", "0"},    {"PGN", pgn},     {"ID_DEV", "0"}, {"MultiFrame", multi},
          {"StartByte", start}, {"NByte", count}, {"Delete", "N"}, {"Mnemonic", ""}};
}
// Type 7 transmit row with no byte count, so it keeps the default of 8 bytes.
Row txRow7(const std::string& pgn) {
  return {{"Priority", "6"}, {"DP", "0"}, {"PGN", pgn}, {"ID_DEV", "3"}, {"Mnemonic", ""}};
}

// Calls the generator with 0 to n-1 in order, so a row can encode its position, for example a
// distinct PGN per row.
std::vector<Row> rows(int n, const std::function<Row(int)>& row) {
  std::vector<Row> out;
  for (int i = 0; i < n; ++i) out.push_back(row(i));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Product type 0

TEST(ModbusSlaveRtuImage, EmptyProjectGivesTheParameterBlockAlone) {
  // With no project files at all, type 0 gives one bank of exactly 2048 bytes and no tables after
  // it.
  const BankSet banks = buildModbusSlave(ProjectInMemory{}, 0);
  ASSERT_EQ(banks.size(), 1u);
  EXPECT_EQ(banks[0].name, "bank.bin");
  const Bytes& b = banks[0].bytes;
  ASSERT_EQ(b.size(), 2048u);
  EXPECT_EQ(Bytes(b.begin() + 2044, b.end()), (Bytes{0x90, 0x07, 0x00, 0x00}));  // 1936
  // The four words at 160, 164, 168 and 172 hold the start of the receive table, the transmit
  // table, the receive map and the transmit map. With no rows they all point at the same place,
  // the end of the 2048-byte block.
  for (std::size_t at : {160u, 164u, 168u, 172u}) EXPECT_EQ(u32At(b, at), 0x68800u) << at;
  EXPECT_EQ(u32At(b, 0), 250000u);
  EXPECT_EQ(u32At(b, 8), 9600u);
  EXPECT_EQ(u32At(b, 20), 0u);
}

TEST(ModbusSlaveRtuImage, SettingsFileWithoutElementsTakesTheElementDefaults) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({}));
  const Bytes b = buildModbusSlave(p, 0)[0].bytes;
  EXPECT_EQ(u32At(b, 8), 115200u);  // code 7
  EXPECT_EQ(u32At(b, 20), 10u);
  EXPECT_EQ(u32At(b, 0), 250000u);
}

TEST(ModbusSlaveRtuImage, TableAddressesFollowTheEntries) {
  ProjectInMemory p;
  p.set("J1939_Receive.xml", tableXml("ReceiveJ1939", {rxRow0("1")}));
  p.set("J1939_Transmit.xml", tableXml("TransmitJ1939", {txRow0("2"), txRow0("3")}));
  const Bytes b = buildModbusSlave(p, 0)[0].bytes;
  // One receive row of 16 bytes moves the transmit table to 0x68800 + 16 = 0x68810. Two transmit
  // rows add 32 more, giving 0x68830 for the receive map. The empty receive map leaves the
  // transmit map at that same address.
  EXPECT_EQ(u32At(b, 164), 0x68810u);
  EXPECT_EQ(u32At(b, 168), 0x68830u);
  EXPECT_EQ(u32At(b, 172), 0x68830u);
  // 16 bytes for the receive row plus 2 × 16 for the transmit rows follow the 2048-byte block.
  EXPECT_EQ(b.size(), 2048u + 48u);
}

TEST(ModbusSlaveRtuImage, HandComputedProjectByteForByte) {
  // The expected bytes are read from a hand-written text file, so any change in the layout shows
  // up as a byte mismatch here.
  const BankSet banks = buildModbusSlave(ProjectFolder(dataDir() / "slave_rtu"), 0);
  EXPECT_EQ(banks[0].bytes, readExpectedImage(dataDir() / "slave_rtu_expected" / "bank.txt"));
  // The dump reads the built image back. It must accept it and place the receive map at byte 2112.
  const DumpReport dump = findImage(0)->dump({{"bank.bin", "bank.bin", banks[0].bytes}}, DumpFormat::Text);
  EXPECT_TRUE(dump.ok) << dump.output;
  EXPECT_NE(dump.output.find("receive map 1 @2112"), std::string::npos) << dump.output;
}

TEST(ModbusSlaveRtuImage, PeerToPeerLeavesTheSourceAddressOutAndItIsNotRead) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({{"J1939_PEER_TO_PEER", "1"}}));
  Row r = rxRow0("0xFEF1");
  // Index 2 is SourceAddress. With peer to peer on, the build must not parse it, so a non-number
  // still builds.
  r[2].second = "not a number";
  p.set("J1939_Receive.xml", tableXml("ReceiveJ1939", {r}));
  const Bytes b = buildModbusSlave(p, 0)[0].bytes;
  // 0xFEF1 shifted left by 8 with the source byte left at 0.
  EXPECT_EQ(u32At(b, 2048), 0x00FEF100u);
  // The peer-to-peer setting itself is stored in the parameter block.
  EXPECT_EQ(u32At(b, 124), 1u);
}

TEST(ModbusSlaveRtuImage, BadFieldsStopTheBuildNamingFileRowAndAttribute) {
  const struct {
    const char* file;
    std::string xml;
    std::string message;
  } cases[] = {
      {"J1939_Receive.xml", tableXml("ReceiveJ1939", {rxRow0("1"), rxRow0("abc")}),
       "J1939_Receive.xml, row 2, attribute \"PGN\": \"abc\" is not a valid integer value"},
      {"J1939_Receive.xml", tableXml("ReceiveJ1939", {rxRow0("1", "Y", "1", "")}),
       "J1939_Receive.xml, row 1, attribute \"NumBytes\": \"\" is not a valid integer value"},
      {"J1939_Receive.xml", tableXml("ReceiveJ1939", {rxRow0("1", "Y", "-1", "8")}),
       "J1939_Receive.xml, row 1, attribute \"StartByte\": -1 does not fit the 16-bit field of the frame entry (0 to "
       "65535)"},
      // Anything but "ON DATA CHANGE", an empty text included, is a timed frame.
      {"J1939_Transmit.xml", tableXml("TransmitJ1939", {[] {
                                        Row r = txRow0("1");
                                        r[4].second = "";
                                        return r;
                                      }()}),
       "J1939_Transmit.xml, row 1, attribute \"SendTimer\": \"\" is not a valid integer value"},
      {"Define_J1939_Tra.xml",
       tableXml("DefineTransJ1939",
                {{{"Num_Frame", "0"}, {"Mod_Index", "1"}, {"Byte_HiPart", "1"}, {"Byte_LoPart", "1"}}}),
       "Define_J1939_Tra.xml, row 1, attribute \"Send_on_Write\": the attribute is missing"},
  };
  // Each case starts from a valid one-row transmit table. When the case names J1939_Transmit.xml,
  // its own XML replaces that table. Rows in the messages count from 1.
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("J1939_Transmit.xml", tableXml("TransmitJ1939", {txRow0("9")}));
    p.set(c.file, c.xml);
    EXPECT_EQ(std::string(modbusSlaveError(p, 0).what()), c.message);
  }
}

TEST(ModbusSlaveRtuImage, CapacitiesAreRefusedNamingTableRowAndLimit) {
  ProjectInMemory p;
  // PGNs 0 to 250 make 251 distinct rows, one more than the table allows. The error names the
  // first row past the limit.
  p.set("J1939_Receive.xml", tableXml("ReceiveJ1939", rows(251, [](int i) { return rxRow0(std::to_string(i)); })));
  EXPECT_EQ(std::string(modbusSlaveError(p, 0).what()),
            "J1939_Receive.xml, row 251: the receive frame table holds at most 250 frames");

  // 37 frames of 1785 bytes: the 38th would start beyond the 16-bit data offset.
  p.set("J1939_Receive.xml",
        tableXml("ReceiveJ1939", rows(38, [](int i) { return rxRow0(std::to_string(i), "Y", "0", "1785"); })));
  EXPECT_EQ(std::string(modbusSlaveError(p, 0).what()),
            "J1939_Receive.xml, row 38: the data of this frame would start at byte 66045; receive data offsets "
            "reach at most 65535");

  p.remove("J1939_Receive.xml");
  Row map = {{"Num_Frame", "0"}, {"Mod_Index", "1"}, {"Byte_HiPart", "1"}, {"Byte_LoPart", "1"}};
  p.set("J1939_Receive.xml", tableXml("ReceiveJ1939", {rxRow0("1")}));
  // 2048 + 16 = 2064; 8161 map entries of 12 bytes reach 99996, one more 100008.
  p.set("Define_J1939_Rec.xml", tableXml("DefineRecJ1939", rows(8162, [&](int) { return map; })));
  EXPECT_EQ(std::string(modbusSlaveError(p, 0).what()),
            "Define_J1939_Rec.xml, row 8162: bank.bin would grow beyond 100000 bytes with this row; the device "
            "holds at most 100000");
}

// ---------------------------------------------------------------------------
// Product types 1 and 7

TEST(ModbusSlaveTcpImage, EmptyProjectGivesTheResetImages) {
  // Types 1 and 7 share the layout of bank.bin. Type 7 adds two more banks.
  for (int type : {1, 7}) {
    SCOPED_TRACE(type);
    const BankSet banks = buildModbusSlave(ProjectInMemory{}, type);
    const Bytes& b = bank(banks, "bank.bin");
    // 81920 bytes of tables followed by a 2048-byte parameter block.
    ASSERT_EQ(b.size(), 83968u);
    // With no rows, all table areas are zero-filled.
    for (std::size_t i = 0; i < 81920; ++i) ASSERT_EQ(b[i], 0) << i;
    // The word at 2044 of the parameter block takes a fixed value even for an empty project. The
    // three other words checked here must stay 0.
    EXPECT_EQ(u32At(b, 81920 + 2044), 1065u);
    EXPECT_EQ(u32At(b, 81920 + 284), 0u);
    EXPECT_EQ(u32At(b, 81920 + 96), 0u);
    EXPECT_EQ(u32At(b, 81920 + 116), 0u);
    if (type == 1) {
      EXPECT_EQ(banks.size(), 1u);
      continue;
    }
    // The banks come in the order bank_pg.bin, bank_data.bin, bank.bin. The corruption test relies
    // on this order through its fixed indexes.
    ASSERT_EQ(banks.size(), 3u);
    EXPECT_EQ(banks[0].name, "bank_pg.bin");
    // Both extra banks are filled with 0xFF and have no records when the project is empty.
    EXPECT_EQ(banks[0].bytes, Bytes(3000, 0xFF));
    EXPECT_EQ(banks[1].name, "bank_data.bin");
    EXPECT_EQ(banks[1].bytes, Bytes(65535, 0xFF));
  }
}

TEST(ModbusSlaveTcpImage, HandComputedProjectsByteForByte) {
  {
    const BankSet banks = buildModbusSlave(ProjectFolder(dataDir() / "slave_tcp1"), 1);
    EXPECT_EQ(bank(banks, "bank.bin"), readExpectedImage(dataDir() / "slave_tcp1_expected" / "bank.txt"));
  }
  const BankSet banks = buildModbusSlave(ProjectFolder(dataDir() / "slave_tcp7"), 7);
  // Each of the three type 7 banks is compared with its own hand-written file.
  for (const char* name : {"bank_pg", "bank_data", "bank"})
    EXPECT_EQ(bank(banks, std::string(name) + ".bin"),
              readExpectedImage(dataDir() / "slave_tcp7_expected" / (std::string(name) + ".txt")))
        << name;
  std::vector<BankInput> inputs;
  // The dump of type 7 takes all three banks together, each under its own name.
  for (const BankFile& b : banks) inputs.push_back({b.name, b.name, b.bytes});
  const DumpReport dump = findImage(7)->dump(inputs, DumpFormat::Text);
  EXPECT_TRUE(dump.ok) << dump.output;
  // The sorted receive identifier list of bank_pg.bin starts at byte 500.
  EXPECT_NE(dump.output.find("@500   identifier 1"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("0x00F00404"), std::string::npos) << dump.output;
}

TEST(ModbusSlaveTcpImage, StartByteOfType7) {
  const struct {
    const char* start;
    std::uint32_t bank, data;
  } cases[] = {{"3", 2, 3}, {"1", 0, 1}, {"0", 0, 0}};
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("RCobDef.xml", tableXml("COBID", {rxRow7("1", "Y", c.start, "10")}));
    const BankSet banks = buildModbusSlave(p, 7);
    // Offset 6 of the first 32-byte receive record of bank.bin.
    EXPECT_EQ(u16At(bank(banks, "bank.bin"), 6), c.bank) << c.start;
    EXPECT_EQ(u16At(bank(banks, "bank_data.bin"), 5), c.data) << c.start;
  }
  ProjectInMemory p;
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", {{{"DataPage", "0"},
                                                           {"PGN", "1"},
                                                           {"SourceAddress", "0"},
                                                           {"TransportProtocol", "Y"},
                                                           {"StartByte", "3"},
                                                           {"NumBytes", "10"}}}));
  // Type 1 keeps StartByte unchanged: 3 stays 3.
  EXPECT_EQ(u16At(bank(buildModbusSlave(p, 1), "bank.bin"), 6), 3u);
}

TEST(ModbusSlaveTcpImage, MapPositionsAreTheFrameDataOffsetPlusTheByte) {
  ProjectInMemory p;
  // A row with transport protocol "N" needs no StartByte or NumBytes and counts 8 bytes.
  Row single = {{"DataPage", "0"}, {"PGN", "1"}, {"SourceAddress", "0"}, {"TransportProtocol", "N"}};
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", {single, single, single}));
  p.set("Define_J1939_Rec.xml",
        tableXml("DefineRecJ1939",
                 {{{"Num_Frame", "2"}, {"Mod_Index", "40001"}, {"Byte_HiPart", "2"}, {"Byte_LoPart", "0"}}}));
  // The three frames get data offsets 0, 8 and 16. The map row names frame 2, so its parts are
  // placed from offset 16.
  const Bytes b = bank(buildModbusSlave(p, 1), "bank.bin");
  EXPECT_EQ(u16At(b, 16384), 40001u);
  EXPECT_EQ(u16At(b, 16384 + 2), 2u);
  // Byte_HiPart 2 gives 16 + 2 = 18.
  EXPECT_EQ(u16At(b, 16384 + 4), 18u);
  // Byte_LoPart 0 stores 0, not the frame offset: a part of 0 is not added to the offset.
  EXPECT_EQ(u16At(b, 16384 + 6), 0u);
}

TEST(ModbusSlaveTcpImage, ReceiveIdentifiersAreSortedAndPeerToPeerClearsTheSource) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({{"BaudRateCAN", "5"},
                                   {"TimeOut_Data", "0"},
                                   {"TO_ModReg", "0"},
                                   {"Peer_to_Peer", "0"},
                                   {"IP1", "1"},
                                   {"IP2", "2"},
                                   {"IP3", "3"},
                                   {"IP4", "4"},
                                   {"SN1", "255"},
                                   {"SN2", "0"},
                                   {"SN3", "0"},
                                   {"SN4", "0"},
                                   {"PORT", "502"}}));
  // 65265 is 0xFEF1 and 61444 is 0xF004.
  Row a = rxRow7("65265"), b = rxRow7("61444");
  // 0x104 modulo 256 gives source 4. Index 2 of the row is ID_DEV.
  b[2].second = "0x104";  // ID_DEV taken modulo 256 in the list
  p.set("RCobDef.xml", tableXml("COBID", {a, b}));
  Bytes pg = bank(buildModbusSlave(p, 7), "bank_pg.bin");
  // The list is sorted ascending, so 0x00F00404 (row b) comes before 0x00FEF100 (row a) even
  // though a is written first.
  EXPECT_EQ(u32At(pg, 500), 0x00F00404u);
  EXPECT_EQ(u32At(pg, 504), 0x00FEF100u);
  // The 0xFF fill resumes right after the two identifiers.
  EXPECT_EQ(pg[508], 0xFF);
  EXPECT_EQ(pg[60], 0u);          // Filter_FECA missing: 0
  EXPECT_EQ(u16At(pg, 61), 50u);  // TimeOut_FECA missing: 50
  EXPECT_EQ(u16At(pg, 69), 100u);
  EXPECT_EQ(pg[71], 255);

  p.set("ParGen.xml", settingsXml({{"BaudRateCAN", "5"},
                                   {"TimeOut_Data", "0"},
                                   {"TO_ModReg", "0"},
                                   {"Peer_to_Peer", "1"},
                                   {"IP1", "1"},
                                   {"IP2", "2"},
                                   {"IP3", "3"},
                                   {"IP4", "4"},
                                   {"SN1", "255"},
                                   {"SN2", "0"},
                                   {"SN3", "0"},
                                   {"SN4", "0"},
                                   {"PORT", "502"}}));
  pg = bank(buildModbusSlave(p, 7), "bank_pg.bin");
  // With Peer_to_Peer set to 1, the source byte of each listed identifier becomes 0.
  EXPECT_EQ(u32At(pg, 500), 0x00F00400u);
  EXPECT_EQ(u32At(pg, 504), 0x00FEF100u);

  // The settings marked as required end the build when missing or not numbers.
  p.set("ParGen.xml", settingsXml({{"BaudRateCAN", "5"}}));
  // Only BaudRateCAN is given, and the first missing required element reported is TimeOut_Data.
  EXPECT_EQ(std::string(modbusSlaveError(p, 7).what()), "ParGen.xml: element TimeOut_Data is missing");
  p.set("ParGen.xml", settingsXml({{"BaudRateCAN", "fast"}}));
  EXPECT_EQ(std::string(modbusSlaveError(p, 7).what()),
            "ParGen.xml: element BaudRateCAN: \"fast\" is not a valid integer value");
}

TEST(ModbusSlaveTcpImage, DataRecordsOfAMultiFrameRow) {
  ProjectInMemory p;
  // The multi-frame row takes 30 bytes at offset 0. The single-frame row takes 8 bytes at offset
  // 30.
  p.set("RCobDef.xml", tableXml("COBID", {rxRow7("65265", "Y", "5", "30"), rxRow7("61444")}));
  // PosComp 131075 = 2 × 65536 + 3, giving high part 2 and low part 3. NrPdo counts from 1, so 2
  // names the second frame, whose offset is 30.
  p.set("RInfoCob.xml", tableXml("RInfoCob", {{{"Index", "7"}, {"NrPdo", "2"}, {"PosComp", "131075"}}}));
  const BankSet banks = buildModbusSlave(p, 7);
  const Bytes& d = bank(banks, "bank_data.bin");
  EXPECT_EQ(Bytes(d.begin(), d.begin() + 22),
            (Bytes{0, 0xF1, 0xFE, 0, 1, 5, 0, 30, 0, 0,  0,     // multi-frame, start 5, 30 bytes, offset 0
                   0, 0x04, 0xF0, 0, 0, 0, 0, 0,  0, 30, 0}));  // single frame: 0 and 0, offset 30
  // Each record is 11 bytes, so two rows end at 22, where the 0xFF fill resumes.
  EXPECT_EQ(d[22], 0xFF);
  // The receive map record at 10000 holds index 7, offset 30, high part 2 and low part 3, each as
  // a 16-bit little-endian value.
  EXPECT_EQ(Bytes(d.begin() + 10000, d.begin() + 10008), (Bytes{7, 0, 30, 0, 2, 0, 3, 0}));
  const Bytes& b = bank(banks, "bank.bin");
  // bank.bin stores the positions themselves: 30 + 2 = 32 and 30 + 3 = 33.
  EXPECT_EQ(u16At(b, 16384 + 4), 32u);
  EXPECT_EQ(u16At(b, 16384 + 6), 33u);
}

TEST(ModbusSlaveTcpImage, CapacitiesAreRefusedNamingTableRowAndLimit) {
  const struct {
    int type;
    const char* file;
    std::string xml;
    std::string message;
  } cases[] = {
      {7, "RCobDef.xml", tableXml("COBID", rows(251, [](int i) { return rxRow7(std::to_string(i)); })),
       "RCobDef.xml, row 251: the receive identifier list of bank_pg.bin holds at most 250 identifiers"},
      {1, "J1939_Receive.xml",
       tableXml("ReceiveNMEA2000",
                rows(257,
                     [](int i) {
                       return Row{{"DataPage", "0"}, {"PGN", std::to_string(i)}, {"SourceAddress", "0"}};
                     })),
       "J1939_Receive.xml, row 257: the receive table holds at most 256 frames"},
      {7, "TCobDef.xml", tableXml("COBID", rows(257, [](int i) { return txRow7(std::to_string(i)); })),
       "TCobDef.xml, row 257: the transmit frame table of bank.bin holds at most 256 frames"},
      {1, "Define_J1939_Tra.xml",
       tableXml("DefineTransJ1939",
                rows(4097,
                     [](int) {
                       return Row{{"Num_Frame", "0"}, {"Mod_Index", "1"}, {"Byte_HiPart", "1"}, {"Byte_LoPart", "1"}};
                     })),
       "Define_J1939_Tra.xml, row 4097: the transmit map table of bank.bin holds at most 4096 entries"},
      {7, "RInfoCob.xml",
       tableXml("RInfoCob", rows(3751,
                                 [](int) {
                                   return Row{{"Index", "1"}, {"NrPdo", "1"}, {"PosComp", "1"}};
                                 })),
       "RInfoCob.xml, row 3751: the receive map area of bank_data.bin holds at most 3750 records"},
      {7, "RCobDef.xml", tableXml("COBID", rows(38, [](int i) { return rxRow7(std::to_string(i), "Y", "1", "1784"); })),
       "RCobDef.xml, row 38: the data of this frame would start at byte 66008; receive data offsets reach at most "
       "65535"},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    // The base project gives the type one receive row and one transmit row in its own files and
    // element names. Each case then replaces one file with a table that is one row too long.
    p.set(c.type == 7 ? "RCobDef.xml" : "J1939_Receive.xml",
          tableXml(c.type == 7 ? "COBID" : "ReceiveNMEA2000", {c.type == 7 ? rxRow7("1") : rxRow0("1")}));
    p.set(c.type == 7 ? "TCobDef.xml" : "J1939_Transmit.xml",
          c.type == 7 ? tableXml("COBID", {txRow7("1")})
                      : tableXml("ReceiveNMEA2000", {{{"Priority", "6"}, {"DataPage", "0"}, {"PGN", "1"}}}));
    p.set(c.file, c.xml);
    // The file name is streamed so that a failing case shows which case it was.
    EXPECT_EQ(std::string(modbusSlaveError(p, c.type).what()), c.message) << c.file;
  }
}

TEST(ModbusSlaveTcpImage, DumpFindsACorruptedImage) {
  BankSet banks = buildModbusSlave(ProjectFolder(dataDir() / "slave_tcp7"), 7);
  std::vector<BankInput> inputs;
  for (const BankFile& b : banks) inputs.push_back({b.name, b.name, b.bytes});
  // Only bank.bin is large enough for offset 81960, so index 2 must be bank.bin.
  inputs[2].bytes[81920 + 40] ^= 1;  // an IP byte: the checksum no longer holds
  inputs[1].bytes[10000 + 16] = 0;   // a byte after the receive map records
  // The JSON output must name both faults, which shows the dump keeps checking after the first
  // fault.
  const DumpReport report = findImage(7)->dump(inputs, DumpFormat::Json);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.output.find("checksum"), std::string::npos) << report.output;
  EXPECT_NE(report.output.find("after the receive map records"), std::string::npos) << report.output;
}
