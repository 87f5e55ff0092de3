// The image of the Modbus TCP master gateway: two banks of fixed size, every
// table written in full.
#include "compiler/image_tcp_master.hpp"

#include <gtest/gtest.h>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/tcp_master_layout.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// b1 holds the parameters and the request table; b2 holds the frame slots and the DM1 alarms.
struct TcpBanks {
  Bytes b1, b2;
  // Reads the 32-bit value at a byte offset in bank1.
  std::uint32_t param(std::size_t offset) const { return u32At(b1, offset); }
  // Byte offset in bank1 of the request entry with zero-based index i.
  std::size_t request(std::size_t i) const { return tcp_master::kRequestsOffset + tcp_master::kRequestEntrySize * i; }
};

// Builds product type 2 and looks both banks up by name, so their order in the BankSet does not
// matter here.
TcpBanks buildTcpMaster(const ProjectSource& p) {
  const BankSet banks = Build_Bank(p, 2);
  EXPECT_EQ(banks.size(), 2u);
  return {bank(banks, "bank1.bin"), bank(banks, "bank2.bin")};
}

// Turns a thrown BuildError into a value so tests can inspect its file, row and attribute; a
// successful build gives nullopt and its banks are discarded.
std::optional<BuildError> tcpMasterError(const ProjectSource& p) {
  try {
    Build_Bank(p, 2);
  } catch (const BuildError& e) {
    return e;
  }
  return std::nullopt;
}

// The attributes follow the read window's column order. StartBit is empty by default, which only a
// register request accepts.
Row readRow(const std::string& type, const std::string& points, const std::string& startBit = "") {
  return {{"IP_Address", "10.0.0.1"}, {"Port", "502"},        {"SlaveID", "1"},    {"Type", type},
          {"Address", "0"},           {"NPoint", points},     {"PollTime", "100"}, {"MaxError", "0"},
          {"Position", "0"},          {"StartBit", startBit}, {"Swap", "N"},       {"Mnemonic", ""}};
}

Row writeRow(const std::string& type, const std::string& points, const std::string& startBit = "") {
  Row r = readRow(type, points, startBit);
  // Index 7 is just after PollTime, so OnChange lands before MaxError, where the write window
  // saves it.
  r.insert(r.begin() + 7, {"OnChange", "N"});
  return r;
}

// CM 0 is paired with Ver_CM 4, the version the random projects use whenever CM is 0.
Row alarmRow(const std::string& position = "0") {
  return {{"Position", position}, {"Bit_Pos", "1"}, {"SNP", "100"}, {"FMI", "2"}, {"CM", "0"},
          {"Ver_CM", "4"},        {"MIL", "1"},     {"RSL", "1"},   {"AWL", "1"}, {"PL", "1"},
          {"FMIL", "0"},          {"FRSL", "0"},    {"FAWL", "0"},  {"FPL", "0"}, {"Mnemonic", ""}};
}

// Replaces the first attribute with that key in place, keeping the column order; an unknown key is
// appended at the end.
Row set(Row r, const std::string& key, const std::string& value) {
  for (auto& [k, v] : r)
    if (k == key) {
      v = value;
      return r;
    }
  r.emplace_back(key, value);
  return r;
}

// Removes the attribute altogether, as opposed to set(..., ""), which leaves it present but empty.
Row without(Row r, const std::string& key) {
  std::erase_if(r, [&](const auto& kv) { return kv.first == key; });
  return r;
}

std::string dm1Settings(const char* sendDm1) { return settingsXml({{"J1939_Send_DM1", sendDm1}}); }

}  // namespace

TEST(TcpMasterImage, HandComputedProjectByteForByte) {
  const BankSet banks = Build_Bank(ProjectFolder(dataDir() / "tcp_master"), 2);
  ASSERT_EQ(banks.size(), 2u);
  EXPECT_EQ(banks[0].name, "bank1.bin");
  EXPECT_EQ(banks[1].name, "bank2.bin");
  const Bytes b1 = readExpectedImage(dataDir() / "tcp_master_expected" / "bank1.txt");
  const Bytes b2 = readExpectedImage(dataDir() / "tcp_master_expected" / "bank2.txt");
  ASSERT_EQ(b1.size(), tcp_master::kBank1Size);
  ASSERT_EQ(b2.size(), tcp_master::kBank2Size);
  // at() makes a built bank that is shorter than the expected one fail instead of reading past its
  // end; the size checks that follow catch a longer one.
  for (std::size_t i = 0; i < b1.size(); ++i) ASSERT_EQ(banks[0].bytes.at(i), b1[i]) << "bank1.bin byte " << i;
  for (std::size_t i = 0; i < b2.size(); ++i) ASSERT_EQ(banks[1].bytes.at(i), b2[i]) << "bank2.bin byte " << i;
  EXPECT_EQ(banks[0].bytes.size(), b1.size());
  EXPECT_EQ(banks[1].bytes.size(), b2.size());

  const ImageRecord* image = findImage(2);
  ASSERT_NE(image, nullptr);
  const DumpReport dump =
      image->dump({{"bank1.bin", "b1", banks[0].bytes}, {"bank2.bin", "b2", banks[1].bytes}}, DumpFormat::Text);
  EXPECT_TRUE(dump.ok) << dump.output;
  // Each text is decoded output the dump must contain. For example, 0x0DFEEE81 splits into
  // priority 3 (3 << 26), data page 1 (1 << 24), PGN 0xFEEE (<< 8) and source 0x81 = 129.
  for (const char* seen :
       {"request 3 (DM1 read) @2112", "0xC0A80016 (192.168.0.22)", "2 (read discrete inputs)", " 1904\n",
        "DM1 alarm 2 @32784", "1905 (DM1 byte 5)", "0x007D1F80 (FMI ", "transmit frame 2 @16416",
        "0x0DFEEE81 (priority 3, data page 1, PGN 0xFEEE, source 129)", "banks consistent"})
    EXPECT_NE(dump.output.find(seen), std::string::npos) << seen << "\n" << dump.output;
}

TEST(TcpMasterImage, EmptyProjectHasFixedSizesAndEmptySlots) {
  const TcpBanks img = buildTcpMaster(ProjectInMemory{});
  // The banks have a fixed size even with no files at all.
  ASSERT_EQ(img.b1.size(), 32768u);
  ASSERT_EQ(img.b2.size(), 34816u);
  EXPECT_EQ(img.param(0), 250000u);
  // The checksum is the sum of the bank1 bytes before kChecksumOffset, as the random test
  // recomputes it, so it follows from the default parameters alone.
  EXPECT_EQ(img.param(tcp_master::kChecksumOffset), 1209u);
  const std::pair<std::size_t, std::uint32_t> fixed[] = {{12, 9600},  {60, 9600},     {116, 2000},
                                                         {120, 2000}, {284, 0x60000}, {96, 0x10000001}};
  for (const auto& [offset, value] : fixed) EXPECT_EQ(img.param(offset), value) << offset;
  EXPECT_EQ(u16At(img.b1, 16), 8u);
  EXPECT_EQ(u16At(img.b1, 64), 8u);
  EXPECT_EQ(u16At(img.b1, 52), 10000u);
  for (std::size_t offset : {28, 32, 36, 40, 44, 48, 54, 72, 144, 148, 152, 280, 288, 292})
    EXPECT_EQ(img.param(offset), 0u) << offset;
  // With no requests, everything from the request table to the end of bank1 stays zero.
  for (std::size_t i = tcp_master::kRequestsOffset; i < img.b1.size(); ++i) ASSERT_EQ(img.b1[i], 0) << i;
  // Bank2 starts with 1024 frame slots of 32 bytes. An empty slot has 0xFF in its first 12 bytes,
  // and byte 30 is 1 only in slots 512 and above.
  for (std::size_t slot = 0; slot < 1024; ++slot) {
    const std::size_t at = 32 * slot;
    for (std::size_t w = 0; w < 12; ++w) ASSERT_EQ(img.b2[at + w], 0xFF) << slot;
    for (std::size_t b = 12; b < 32; ++b) ASSERT_EQ(img.b2[at + b], b == 30 && slot >= 512 ? 1 : 0) << slot << " " << b;
  }
  // 1024 slots of 32 bytes fill 32768 bytes, leaving 2048 bytes of the 34816 for the alarms, which
  // stay zero when there are none.
  for (std::size_t i = tcp_master::kAlarmsOffset; i < img.b2.size(); ++i) ASSERT_EQ(img.b2[i], 0) << i;
}

TEST(TcpMasterImage, SettingsFilePresentUsesElementDefaults) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({}));
  p.set("J1939_Receive.xml", tableXml("ReceiveJ1939", {{{"PGN", "1"}, {"CancelData", "Y"}}}));
  const TcpBanks img = buildTcpMaster(p);
  // A ParGen.xml with no settings gives each element's default, and these are not always the
  // values an absent file gives: offsets 28, 32 and 36 and the address block at 40–51 hold
  // non-zero values here but zero in the empty project.
  EXPECT_EQ(img.param(0), 250000u);
  EXPECT_EQ(img.param(28), 1u);
  EXPECT_EQ(img.param(32), 1000u);
  EXPECT_EQ(img.param(36), 100u);
  EXPECT_EQ(Bytes(img.b1.begin() + 40, img.b1.begin() + 52),
            (Bytes{192, 168, 0, 10, 255, 255, 255, 0, 255, 255, 255, 255}));
  EXPECT_EQ(u16At(img.b1, 54), 502u);
  EXPECT_EQ(u16At(img.b1, 56), 502u);
  EXPECT_EQ(img.param(152), 0u);
  EXPECT_EQ(img.param(288), 0u);
  EXPECT_EQ(u32At(img.b2, 8), 5000u);  // the J1939 time-out of 5 s cancels the frame
  // The single receive row has CancelData "Y", and its slot is the first in bank2.
  EXPECT_EQ(u32At(img.b2, 4), 0u);
}

TEST(TcpMasterImage, GatewayAndStopSendingFollowTheirSwitches) {
  struct Case {
    std::map<std::string, std::string> settings;
    Bytes gateway;
    std::uint32_t stopSendFails;
  } cases[] = {
      {{{"MODBUS_TCP_MASTER_GAT1", "10"}}, {255, 255, 255, 255}, 0},
      {{{"MODBUS_TCP_MASTER_EN_GAT", "0"}, {"MODBUS_TCP_MASTER_GAT1", "10"}}, {255, 255, 255, 255}, 0},
      {{{"MODBUS_TCP_MASTER_EN_GAT", "1"}, {"MODBUS_TCP_MASTER_GAT1", "10"}, {"MODBUS_TCP_MASTER_GAT4", "x"}},
       {10, 168, 0, 1},
       0},
      {{{"J1939_Stop_Send_Frames", "1"}}, {255, 255, 255, 255}, 0},
      {{{"J1939_Stop_Send_Frames", "1"}, {"J1939_SSF_Num_Fails", "abc"}}, {255, 255, 255, 255}, 1},
      {{{"J1939_Stop_Send_Frames", "1"}, {"J1939_SSF_Num_Fails", "7"}}, {255, 255, 255, 255}, 7},
      {{{"J1939_Stop_Send_Frames", "0"}, {"J1939_SSF_Num_Fails", "7"}}, {255, 255, 255, 255}, 0},
  };
  for (const Case& c : cases) {
    ProjectInMemory p;
    p.set("ParGen.xml", settingsXml(c.settings));
    const TcpBanks img = buildTcpMaster(p);
    EXPECT_EQ(Bytes(img.b1.begin() + 48, img.b1.begin() + 52), c.gateway);
    EXPECT_EQ(img.param(288), c.stopSendFails);
  }
}

// With J1939_PEER_TO_PEER on, flag bit 1 is set at 152 and the source byte of the receive
// identifier stays zero: data page 1 << 24 | 0xFECA << 8 = 0x01FECA00, although the row names
// source 3.
TEST(TcpMasterImage, PeerToPeerLeavesOutTheSourceAddress) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({{"J1939_PEER_TO_PEER", "1"}}));
  p.set("J1939_Receive.xml",
        tableXml("ReceiveJ1939", {{{"DataPage", "1"}, {"PGN", "0xFECA"}, {"SourceAddress", "3"}}}));
  const TcpBanks img = buildTcpMaster(p);
  EXPECT_EQ(img.param(152), 1u);
  EXPECT_EQ(u32At(img.b2, 0), 0x01FECA00u);
}

TEST(TcpMasterImage, Dm1FilesAreReadOnlyWhileDm1SendingIsOn) {
  ProjectInMemory p;
  p.set("Modbus_Read_Req.xml", tableXml("ModbusReadRequest", {readRow("Holding Register", "1")}));
  p.set("Modbus_Read_Req_DM1.xml",
        tableXml("ModbusReadRequest_DM1", {set(readRow("Input Status", "8", "2"), "Position", "99")}));
  p.set("Modbus_Write_Req.xml", tableXml("ModbusWriteRequest", {writeRow("Holding Register", "2")}));
  p.set("Define_Alarms_DM1.xml", tableXml("Define_Alarms_DM1", {alarmRow("99")}));
  // Only the exact text "1" turns DM1 sending on: " 1" and an empty setting leave it off, as "0"
  // does.
  for (const char* off : {"0", " 1", ""}) {
    p.set("ParGen.xml", dm1Settings(off));
    const TcpBanks img = buildTcpMaster(p);
    // With DM1 sending off, only the read and the write request are counted and no alarm is
    // written.
    EXPECT_EQ(img.param(72), 2u) << off;
    EXPECT_EQ(img.param(292), 1u);
    EXPECT_EQ(img.param(280), 0u);
    EXPECT_EQ(img.param(284), 0x60000u);
    EXPECT_EQ(u8At(img.b1, img.request(1) + tcp_master::kReqFunction), 16u);  // the write request follows the read one
    for (std::size_t i = tcp_master::kAlarmsOffset; i < img.b2.size(); ++i) ASSERT_EQ(img.b2[i], 0) << i;
  }
  // Off, the DM1 files are not even opened: a damaged one does not matter.
  p.set("Modbus_Read_Req_DM1.xml", "<ModbusReadRequest_DM1><row");
  p.set("ParGen.xml", dm1Settings("0"));
  EXPECT_FALSE(tcpMasterError(p));

  p.set("Modbus_Read_Req_DM1.xml",
        tableXml("ModbusReadRequest_DM1", {set(readRow("Input Status", "8", "2"), "Position", "99")}));
  p.set("ParGen.xml", dm1Settings("1"));
  const TcpBanks img = buildTcpMaster(p);
  // With DM1 sending on, flag value 4 is set at 152, the DM1 read is placed after the ordinary
  // read and the write moves to index 2.
  EXPECT_EQ(img.param(152), 4u);
  EXPECT_EQ(img.param(72), 3u);
  EXPECT_EQ(img.param(292), 1u);
  // DM1 positions are offset by 1900, so position 99 becomes 1999, both in the request and in the
  // alarm.
  EXPECT_EQ(u16At(img.b1, img.request(1) + tcp_master::kReqPosition), 1999u);
  EXPECT_EQ(u8At(img.b1, img.request(1) + tcp_master::kReqFunction), 2u);
  EXPECT_EQ(u8At(img.b1, img.request(2) + tcp_master::kReqFunction), 16u);
  EXPECT_EQ(img.param(280), 1u);
  EXPECT_EQ(u16At(img.b2, tcp_master::kAlarmsOffset), 1999u);
}

// Read types map to functions 1 to 4, and the type is matched without regard to case but not with
// a leading space; an unknown type gives function 0.
TEST(TcpMasterImage, FunctionCodesAndDataBytes) {
  struct Case {
    bool write;
    const char* type;
    const char* points;
    std::uint32_t function, dataBytes;
  } cases[] = {
      {false, "Coil Status", "10", 1, 2},       {false, "coil status", "8", 1, 1},
      {false, "Input Status", "2000", 2, 250},  {false, "Holding Register", "10", 3, 20},
      {false, "Input Register", "125", 4, 250}, {false, "Input Register", "200", 4, 144},
      {false, "Holding Register", "128", 3, 0}, {false, "Discrete", "3", 0, 6},
      {false, " Coil Status", "10", 0, 20},     {true, "Coil Status", "1", 5, 0},
      {true, "Coil Status", "9", 15, 0},        {true, "holding register", "1", 6, 0},
      {true, "Holding Register", "2", 16, 0},   {true, "Input Register", "2", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " x" + c.points);
    ProjectInMemory p;
    if (c.write)
      p.set("Modbus_Write_Req.xml", tableXml("ModbusWriteRequest", {writeRow(c.type, c.points, "0")}));
    else
      p.set("Modbus_Read_Req.xml", tableXml("ModbusReadRequest", {readRow(c.type, c.points, "0")}));
    const TcpBanks img = buildTcpMaster(p);
    EXPECT_EQ(u8At(img.b1, img.request(0) + tcp_master::kReqFunction), c.function);
    EXPECT_EQ(u8At(img.b1, img.request(0) + tcp_master::kReqDataBytes), c.dataBytes);
  }
}

// Each case is the second row after a valid request with StartBit 5, so a refusal must name row 2.
TEST(TcpMasterImage, EmptyStartBitOfARegisterRequestReadsAsZero) {
  // What the request dialogs accept must build: a register request leaves
  // its Start Bit empty; a bit request cannot.
  struct Case {
    const char* file;
    Row row;
    bool builds;
  } cases[] = {
      {"Modbus_Read_Req.xml", readRow("Holding Register", "2", ""), true},
      {"Modbus_Read_Req.xml", readRow("Input Register", "2", " "), true},
      {"Modbus_Write_Req.xml", writeRow("Holding Register", "2", ""), true},
      {"Modbus_Read_Req.xml", readRow("Coil Status", "2", ""), false},
      {"Modbus_Read_Req.xml", readRow("Input Status", "2", ""), false},
      {"Modbus_Write_Req.xml", writeRow("Coil Status", "2", ""), false},
      {"Modbus_Read_Req.xml", readRow("Holding Register", "2", "x"), false},
      {"Modbus_Read_Req.xml", without(readRow("Holding Register", "2"), "StartBit"), false},
  };
  for (const Case& c : cases) {
    ProjectInMemory p;
    p.set(c.file, tableXml("Requests", {readRow("Holding Register", "1", "5"), c.row}));
    const auto e = tcpMasterError(p);
    EXPECT_EQ(!e, c.builds) << c.file << " " << (e ? e->what() : "");
    if (e) {
      EXPECT_EQ(e->file(), c.file);
      EXPECT_EQ(e->row(), 2);
      EXPECT_EQ(e->attribute(), "StartBit");
    } else {
      const TcpBanks img = buildTcpMaster(p);
      EXPECT_EQ(u16At(img.b1, img.request(0) + tcp_master::kReqStartBit), 5u);
      EXPECT_EQ(u16At(img.b1, img.request(1) + tcp_master::kReqStartBit), 0u);
    }
  }
}

TEST(TcpMasterImage, RequestFieldsAsRead) {
  ProjectInMemory p;
  // The IP octets carry spaces and a fourth octet of 300; the Port is not a number; Swap is a
  // lowercase "y".
  Row r = set(set(set(readRow("Holding Register", "3"), "IP_Address", " 192 .168. 1 .300"), "Port", "x"), "Swap", "y");
  p.set("Modbus_Read_Req.xml", tableXml("ModbusReadRequest", {r, without(readRow("Input Register", "1"), "Port")}));
  p.set("Modbus_Write_Req.xml",
        tableXml("ModbusWriteRequest", {set(set(writeRow("Holding Register", "1"), "OnChange", "y"), "Swap", "Y")}));
  const TcpBanks img = buildTcpMaster(p);
  // Each octet is trimmed and kept to its low byte: 300 & 0xFF = 44 = 0x2C, giving 0xC0A8012C.
  EXPECT_EQ(u32At(img.b1, img.request(0) + tcp_master::kReqIp), 0xC0A8012Cu);  // octets trimmed, 300 kept to its byte
  EXPECT_EQ(u16At(img.b1, img.request(0) + tcp_master::kReqPort), 502u);       // not a number
  EXPECT_EQ(u16At(img.b1, img.request(1) + tcp_master::kReqPort), 502u);       // missing
  // Lowercase "y" counts as yes for Swap and OnChange; the write is request index 2, after the two
  // reads.
  EXPECT_EQ(u8At(img.b1, img.request(0) + tcp_master::kReqFlags), tcp_master::kReqSwap);
  EXPECT_EQ(u8At(img.b1, img.request(2) + tcp_master::kReqFlags), tcp_master::kReqOnChange | tcp_master::kReqSwap);
}

// An IP needs exactly four numeric octets. SlaveID, Position, PollTime, PGN and Priority have no
// default, so a missing, empty or unreadable value stops the build at row 1 and names the
// attribute.
TEST(TcpMasterImage, UnguardedFieldsStopTheBuild) {
  struct Case {
    const char* file;
    std::string xml;
    const char* attribute;
  } cases[] = {
      {"Modbus_Read_Req.xml", tableXml("R", {set(readRow("Holding Register", "1"), "IP_Address", "10.0.0")}),
       "IP_Address"},
      {"Modbus_Read_Req.xml", tableXml("R", {set(readRow("Holding Register", "1"), "IP_Address", "1.2.3.4.5")}),
       "IP_Address"},
      {"Modbus_Read_Req.xml", tableXml("R", {set(readRow("Holding Register", "1"), "IP_Address", "1.2.x.4")}),
       "IP_Address"},
      {"Modbus_Read_Req.xml", tableXml("R", {without(readRow("Holding Register", "1"), "SlaveID")}), "SlaveID"},
      {"Modbus_Write_Req.xml", tableXml("W", {set(writeRow("Holding Register", "1"), "Position", "")}), "Position"},
      {"Modbus_Write_Req.xml", tableXml("W", {set(writeRow("Holding Register", "1"), "PollTime", "1s")}), "PollTime"},
      {"J1939_Transmit.xml", tableXml("T", {{{"Priority", "6"}, {"DataPage", "0"}, {"SourceAddress", "1"}}}), "PGN"},
      {"J1939_Transmit.xml",
       tableXml("T", {{{"Priority", "x"}, {"DataPage", "0"}, {"PGN", "1"}, {"SourceAddress", "1"}}}), "Priority"},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set(c.file, c.xml);
    const auto e = tcpMasterError(p);
    ASSERT_TRUE(e) << c.file << " " << c.attribute;
    EXPECT_EQ(e->file(), c.file);
    EXPECT_EQ(e->row(), 1);
    EXPECT_EQ(e->attribute(), c.attribute);
  }
  ProjectInMemory p;
  p.set("ParGen.xml", dm1Settings("1"));
  // With DM1 sending on, the second alarm lacks FPL, so the error names row 2.
  p.set("Define_Alarms_DM1.xml", tableXml("A", {alarmRow(), without(alarmRow(), "FPL")}));
  auto e = tcpMasterError(p);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->row(), 2);
  EXPECT_EQ(e->attribute(), "FPL");
  p.set("Define_Alarms_DM1.xml", tableXml("A", {set(alarmRow(), "Bit_Pos", "x")}));
  EXPECT_EQ(u8At(buildTcpMaster(p).b2, tcp_master::kAlarmsOffset + tcp_master::kAlarmBit),
            0u);  // Bit_Pos alone has a default
}

// In the method-0 layout, 0x12345 with FMI 3 gives the low SPN byte 0x45, then 0x23, then the top
// three bits 1 << 5 with the FMI 3, which is 0x23, then 0x00. CM 1 adds 0x80, and version 3 uses
// the same layout as version 0.
TEST(TcpMasterImage, TroubleCodeWords) {
  struct Case {
    std::int32_t spn, fmi, cm, ver;
    std::uint32_t word;
  } cases[] = {
      {0x12345, 3, 0, 4, 0x45232300},
      {0x12345, 3, 1, 0, 0x45232380},
      {0x12345, 3, 1, 3, 0x45232380},
      {0x12345, 35, 0, 4, 0x45232300},  // FMI modulo 32
      // version 1: (s / 2048) % 256, (s / 8) % 256, s % 8; version 2 swaps the two bytes
      {0x12345, 3, 1, 1, 0x2468A380},
      {0x12345, 3, 1, 2, 0x6824A380},
      {524287, 31, 0, 4, 0xFFFFFF00},
      {0, 0, 0, 4, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tcp_master::troubleCodeWord(c.spn, c.fmi, c.cm, c.ver), c.word) << c.spn << " " << c.cm << " " << c.ver;
}

TEST(TcpMasterImage, ProjectsBeyondATableAreRefusedNamingLimitAndCount) {
  auto rows = [](std::size_t n, Row row) { return std::vector<Row>(n, row); };
  {  // 480 read + 100 DM1 + 381 write requests: one more than the file holds
    ProjectInMemory p;
    p.set("ParGen.xml", dm1Settings("1"));
    p.set("Modbus_Read_Req.xml", tableXml("R", rows(480, readRow("Holding Register", "1"))));
    p.set("Modbus_Read_Req_DM1.xml", tableXml("D", rows(100, readRow("Holding Register", "1"))));
    p.set("Modbus_Write_Req.xml", tableXml("W", rows(381, writeRow("Holding Register", "1"))));
    auto e = tcpMasterError(p);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->file(), "Modbus_Write_Req.xml");
    EXPECT_EQ(e->row(), 381);
    EXPECT_NE(e->reason().find("at most 960 requests"), std::string::npos) << e->what();
    EXPECT_NE(e->reason().find("the project has 961"), std::string::npos) << e->what();
    // 960 fit, and without DM1 sending the DM1 requests do not count.
    p.set("Modbus_Write_Req.xml", tableXml("W", rows(380, writeRow("Holding Register", "1"))));
    // One write fewer gives exactly 960, which builds.
    EXPECT_EQ(buildTcpMaster(p).param(72), 960u);
    p.set("Modbus_Write_Req.xml", tableXml("W", rows(480, writeRow("Holding Register", "1"))));
    p.set("ParGen.xml", dm1Settings("0"));
    // With DM1 sending off, 480 reads and 480 writes fill the 960 slots, because the 100 DM1 reads
    // are left out.
    EXPECT_EQ(buildTcpMaster(p).param(72), 960u);
  }
  const struct {
    const char* file;
    Row row;
    std::size_t limit;
    const char* words;
  } tables[] = {
      {"J1939_Receive.xml", {{"PGN", "1"}}, 512, "the receive frame table holds at most 512 frames"},
      {"J1939_Transmit.xml",
       {{"Priority", "6"}, {"DataPage", "0"}, {"PGN", "1"}, {"SourceAddress", "1"}},
       512,
       "the transmit frame table holds at most 512 frames"},
      {"Define_Alarms_DM1.xml", alarmRow(), 128, "the DM1 alarm table holds at most 128 alarms"},
  };
  // A table filled to its limit builds. At limit + 2 the error names row limit + 1, the first that
  // does not fit, and the total count.
  for (const auto& t : tables) {
    ProjectInMemory p;
    p.set("ParGen.xml", dm1Settings("1"));
    p.set(t.file, tableXml("T", rows(t.limit, t.row)));
    EXPECT_FALSE(tcpMasterError(p)) << t.file;
    p.set(t.file, tableXml("T", rows(t.limit + 2, t.row)));
    auto e = tcpMasterError(p);
    ASSERT_TRUE(e) << t.file;
    EXPECT_EQ(e->file(), t.file);
    EXPECT_EQ(e->row(), static_cast<int>(t.limit) + 1);
    EXPECT_NE(e->reason().find(t.words), std::string::npos) << e->what();
    EXPECT_NE(e->reason().find("has " + std::to_string(t.limit + 2)), std::string::npos) << e->what();
  }
}

TEST(TcpMasterImage, DumpFindsDamagedBanks) {
  const BankSet banks = Build_Bank(ProjectFolder(dataDir() / "tcp_master"), 2);
  const ImageRecord* image = findImage(2);
  ASSERT_NE(image, nullptr);
  // Each call copies both built banks, changes a single byte and dumps the result.
  auto dumpWith = [&](std::size_t bankIndex, std::size_t offset, std::uint8_t value) {
    std::vector<BankInput> in = {{"bank1.bin", "bank1.bin", banks[0].bytes},
                                 {"bank2.bin", "bank2.bin", banks[1].bytes}};
    in[bankIndex].bytes.at(offset) = value;
    return image->dump(in, DumpFormat::Text);
  };
  const struct {
    std::size_t bank, offset;
    std::uint8_t value;
    const char* problem;
  } cases[] = {
      {0, 0, 0x21, "checksum"},
      {0, 300, 1, "belongs to no field"},
      {0, tcp_master::kRequestsOffset + 5 * tcp_master::kRequestEntrySize + 3, 1,
       "request slot 6 lies beyond the 5 counted"},
      {1, tcp_master::kReceiveOffset + 2 * 32 + 30, 1, "receive slot 3 lies beyond the 2 counted"},
      {1, tcp_master::kTransmitOffset + 3 * 32 + 30, 0, "transmit slot 4 lies beyond the 2 counted"},
      {1, tcp_master::kAlarmsOffset + 2 * 16, 1, "DM1 alarm slot 3 lies beyond the 2 counted"},
      {1, tcp_master::kReceiveOffset + 32 + 12, 9, "receive frame 2 has data offset 9, expected 8"},
  };
  for (const auto& c : cases) {
    const DumpReport r = dumpWith(c.bank, c.offset, c.value);
    EXPECT_FALSE(r.ok) << c.problem;
    EXPECT_NE(r.output.find(c.problem), std::string::npos) << r.output;
  }
  // Bank1 can be decoded alone, as JSON here; bank2 cannot be decoded without it, and a bank of
  // 100 bytes is refused.
  const DumpReport json = image->dump({{"bank1.bin", "b1", banks[0].bytes}}, DumpFormat::Json);
  EXPECT_TRUE(json.ok);
  EXPECT_NE(json.output.find("\"title\":\"request 3 (DM1 read)\""), std::string::npos) << json.output;
  const DumpReport alone = image->dump({{"bank2.bin", "b2", banks[1].bytes}}, DumpFormat::Text);
  EXPECT_FALSE(alone.ok);
  EXPECT_NE(alone.output.find("cannot be decoded without bank1.bin"), std::string::npos) << alone.output;
  Bytes shortBank(100, 0);
  EXPECT_FALSE(image->dump({{"bank1.bin", "b1", shortBank}}, DumpFormat::Text).ok);
}
