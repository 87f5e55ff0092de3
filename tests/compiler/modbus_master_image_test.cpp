/*
 * Builds device images from project XML sources with Build_Bank and checks the two resulting banks
 * byte by byte. bank1 is a 4096-byte block: header words come first, and transmit-frame default
 * data starts at offset 2048. bank2 holds, in this order, the receive frames, the transmit frames,
 * the write requests, the read requests, and finally the status-map entries. Frame entries are 32
 * bytes, request entries 20 bytes and map entries 4 bytes, with addresses counted from 0x50000.
 * The happy-path tests go through buildModbusMaster. The failure tests go through buildStop or
 * modbusMasterError and check the file, row, attribute and reason carried by the BuildError.
 */
#include "compiler/image_modbus_master.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/modbus_master_dump.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// Views over the two bank byte vectors; every accessor reads bank1 or computes a bank2 offset, so
// each stays valid only as long as the banks it was built from.
struct MasterBanks {
  Bytes b1, b2;
  // Reads header word i of bank1, which starts at byte offset 4 * i.
  std::uint32_t word(std::size_t i) const { return u32At(b1, 4 * i); }
  // Byte offset of frame entry i in bank2; transmit frames continue the same index sequence after
  // the receive frames.
  std::size_t frameAt(std::size_t i) const { return modbus_master::kFrameEntrySize * i; }
  // Requests follow every frame entry, so their start depends on the receive and transmit counts
  // in bank1's header. Example: 2 receive and 4 transmit frames put request 0 at 6 * 32 = 192.
  std::size_t requestAt(std::size_t i) const {
    return modbus_master::kFrameEntrySize * (word(modbus_master::kReceiveCount) + word(modbus_master::kTransmitCount)) +
           modbus_master::kRequestEntrySize * i;
  }
};

// Expects exactly bank1.bin then bank2.bin. These are EXPECT, not ASSERT, so a wrong name is
// reported and the bytes are still returned.
MasterBanks buildModbusMaster(const ProjectSource& p) {
  BankSet banks = Build_Bank(p, 5);
  EXPECT_EQ(banks.size(), 2u);
  EXPECT_EQ(banks[0].name, "bank1.bin");
  EXPECT_EQ(banks[1].name, "bank2.bin");
  return {banks[0].bytes, banks[1].bytes};
}

// A request row whose fields are all valid; callers replace or drop single attributes to probe one
// field at a time.
Row requestRow(const std::string& type, const std::string& npoint, const std::string& map = "") {
  return {{"SlaveID", "1"},    {"Type", type},    {"Address", "0"},        {"NPoint", npoint},
          {"PollTime", "100"}, {"MaxError", "0"}, {"Regs_Status_Map", map}};
}

// The error that stops the build, if one does.
std::optional<BuildError> buildStop(const ProjectSource& p) {
  // Only BuildError is caught; any other exception still escapes and fails the calling test.
  try {
    Build_Bank(p, 5);
  } catch (const BuildError& e) {
    return e;
  }
  return std::nullopt;
}

// For tests that need the build to stop. When it does not, the failure is recorded and an error
// with empty fields is returned, so the caller's field checks fail too instead of reading an
// absent value.
BuildError modbusMasterError(const ProjectSource& p) {
  if (auto e = buildStop(p)) return *e;
  ADD_FAILURE() << "the build did not stop";
  return BuildError("", 0, "", "");
}

// With no source files at all, the header takes the settings-level defaults: 22 words, or 88
// bytes. The remainder of bank1 must be zero up to 2044, four fixed bytes follow, and the data
// half from 2048 is 0xFF. bank2 has nothing to hold and stays empty.
TEST(ModbusMasterImage, EmptyProjectUsesSettingsDefaults) {
  MasterBanks img = buildModbusMaster(ProjectInMemory{});
  ASSERT_EQ(img.b1.size(), 4096u);
  const std::uint32_t words[22] = {1000000, 0,       0, 0,       9600, 0,       1000, 100,     0, 0, 0,
                                   0,       0x50000, 0, 0x50000, 0,    0x50000, 0,    0x50000, 0, 0, 1000000};
  for (std::size_t i = 0; i < 22; ++i) EXPECT_EQ(img.word(i), words[i]) << "word " << i;
  // ASSERT inside the loop stops at the first wrong byte rather than reporting up to about two
  // thousand of them.
  for (std::size_t i = 88; i < 2044; ++i) ASSERT_EQ(img.b1[i], 0) << i;
  EXPECT_EQ(Bytes(img.b1.begin() + 2044, img.b1.begin() + 2048), (Bytes{0x2A, 0x03, 0x00, 0x00}));
  for (std::size_t i = 2048; i < 4096; ++i) ASSERT_EQ(img.b1[i], 0xFF) << i;
  EXPECT_TRUE(img.b2.empty());
}

// An empty settings file differs from no file: each missing element takes its own element default.
// One example is word 0 = 250000 here against 1000000 with no file. Word 21 follows word 0.
TEST(ModbusMasterImage, SettingsFileWithoutElementsUsesElementDefaults) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({}));
  MasterBanks img = buildModbusMaster(p);
  const std::uint32_t words[9] = {250000, 5000, 0, 1, 115200, 0, 1000, 100, 0};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(img.word(i), words[i]) << "word " << i;
  EXPECT_EQ(img.word(21), 250000u);
  EXPECT_EQ(img.word(12), 0x50000u);
}

// One element per project, so every other header word keeps its element default and only the named
// word is compared. Texts that do not convert fall back to that element's default ("abc" gives
// 250000, "x" gives 5000). Leading spaces are not accepted (" 1" reads as 0). Word 21 is checked
// separately because its value for "0" (10000) differs from anything in word 0's cases.
TEST(ModbusMasterImage, SettingsConversions) {
  struct Case {
    const char* element;
    const char* text;
    std::size_t word;
    std::uint32_t expected;
  } cases[] = {
      {"J1939_BAUDRATE", "9", 0, 250000},       {"J1939_BAUDRATE", "8", 0, 1000000},
      {"J1939_BAUDRATE", "0", 21, 10000},       {"J1939_BAUDRATE", "abc", 0, 250000},
      {"J1939_TIMEOUT", "3", 1, 3000},          {"J1939_TIMEOUT", "x", 1, 5000},
      {"J1939_PEER_TO_PEER", "1", 2, 1},        {"J1939_PEER_TO_PEER", "Y", 2, 0},
      {"J1939_PEER_TO_PEER", " 1", 2, 0},       {"J1939_Device_ID", "0x20", 3, 32},
      {"MODBUS_MASTER_BAUDRATE", "0", 4, 1200}, {"MODBUS_MASTER_BAUDRATE", "8", 4, 9600},
      {"MODBUS_MASTER_PARITY", "0", 5, 0},      {"MODBUS_MASTER_PARITY", "1", 5, 3},
      {"MODBUS_MASTER_PARITY", "2", 5, 2},      {"MODBUS_MASTER_PARITY", "5", 5, 5},
      {"MODBUS_MASTER_TimeOut", "250", 6, 250}, {"MODBUS_MASTER_CyclicDelay", "7", 7, 7},
      {"MODBUS_MASTER_STOPBITS", "1", 8, 2},    {"MODBUS_MASTER_STOPBITS", "2", 8, 0},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("ParGen.xml", settingsXml({{c.element, c.text}}));
    EXPECT_EQ(buildModbusMaster(p).word(c.word), c.expected) << c.element << "=" << c.text;
  }
}

// Receive entry layout checked below: identifier at 0, 0xFFFFFFFF at 4, cancel timeout at 8, then
// the 16-bit data offset, start byte and byte count at 12, 14 and 16, and the transport-protocol
// flag at 28.
TEST(ModbusMasterImage, ReceiveFrames) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({{"J1939_TIMEOUT", "4"}}));
  p.set("J1939_Receive.xml",
        tableXml(
            "ReceiveJ1939",
            {
                {{"DataPage", "0"}, {"PGN", "0xFEF1"}, {"SourceAddress", "3"}, {"CancelData", "Y"}},
                {{"DataPage", "0"}, {"PGN", "1"}, {"StartByte", ""}, {"NumBytes", "4"}},
                {{"DataPage", "0"}, {"PGN", "2"}, {"StartByte", "2"}, {"NumBytes", "3"}, {"CancelData", "y"}},
                {{"DataPage", "1"}, {"PGN", "3"}, {"TransportProtocol", "Y"}},
                {{"DataPage", "0"}, {"PGN", "4"}, {"TransportProtocol", "y"}, {"StartByte", "1"}, {"NumBytes", "30"}},
            }));
  MasterBanks img = buildModbusMaster(p);
  // The identifier packs DataPage << 24 | PGN << 8 | SourceAddress; for example, 0xFEF1 with
  // source 3 gives 0x00FEF103. Only the uppercase "Y" in CancelData sets the timeout, which is
  // J1939_TIMEOUT 4 in milliseconds, so 4000.
  struct Expect {
    std::uint32_t id, cancel, offset, start, count, tp;
  } expect[] = {
      {0x00FEF103, 4000, 0, 0, 8, 0},  // single frame, start and count left out: 0 and 8
      {0x00000100, 0, 8, 0, 8, 0},     // one of the two left empty: 0 and 8
      {0x00000200, 0, 16, 2, 3, 0},    // "y" is not "Y"
      {0x01000300, 0, 19, 0, 0, 1},    // transport protocol without start and count: 0 and 0
      {0x00000400, 0, 19, 1, 30, 0},   // "y": not transport protocol, values as read
  };
  // Data offsets accumulate the byte counts of the earlier frames: 0, 8, 16, then 16 + 3 = 19. The
  // transport frame counts 0 bytes, so the last frame also sits at 19.
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t at = img.frameAt(i);
    EXPECT_EQ(u32At(img.b2, at), expect[i].id) << i;
    EXPECT_EQ(u32At(img.b2, at + 4), 0xFFFFFFFFu) << i;
    EXPECT_EQ(u32At(img.b2, at + 8), expect[i].cancel) << i;
    EXPECT_EQ(u16At(img.b2, at + 12), expect[i].offset) << i;
    EXPECT_EQ(u16At(img.b2, at + 14), expect[i].start) << i;
    EXPECT_EQ(u16At(img.b2, at + 16), expect[i].count) << i;
    EXPECT_EQ(u16At(img.b2, at + 28), expect[i].tp) << i;
  }
  EXPECT_EQ(img.word(modbus_master::kReceiveCount), 5u);
  // 8 + 8 + 3 + 0 + 30 = 49 receive data bytes.
  EXPECT_EQ(img.word(modbus_master::kReceiveBytes), 49u);
  // The transmit table follows the five 32-byte receive entries.
  EXPECT_EQ(img.word(modbus_master::kTransmitAddress), 0x50000u + 5 * 32);

  // Peer-to-peer leaves the source address out of the identifier.
  p.set("ParGen.xml", settingsXml({{"J1939_PEER_TO_PEER", "1"}}));
  // Reusing p replaces the settings file only; the receive table stays, so frame 0 keeps PGN
  // 0xFEF1 and now loses source 3.
  EXPECT_EQ(u32At(buildModbusMaster(p).b2, 0), 0x00FEF100u);
}

// Transmit entry layout: identifier at 0, send period at 4, 0xFFFFFFFF at 8 (where receive frames
// keep their cancel timeout), data offset at 12, 0 at 14, byte count at 16, multi-frame flag at
// 28, flag byte at 30 and 0 at 31.
TEST(ModbusMasterImage, TransmitFrames) {
  ProjectInMemory p;
  p.set("J1939_Transmit.xml", tableXml("TransmitJ1939", {
                                                            {{"Priority", "6"},
                                                             {"PGN", "0xFF10"},
                                                             {"SourceAddress", "0x80"},
                                                             {"NumByte", "12"},
                                                             {"OnTimer", "y"},
                                                             {"SendTimer", "250"},
                                                             {"Request", "Y"}},
                                                            {{"Priority", "3"},
                                                             {"DataPage", "1"},
                                                             {"PGN", "1"},
                                                             {"NumByte", "8"},
                                                             {"OnTimer", "Y"},
                                                             {"SendTimer", "bad"},
                                                             {"DataChange", "y"}},
                                                            {{"PGN", "2"}, {"SendTimer", "99"}},
                                                        }));
  MasterBanks img = buildModbusMaster(p);
  // Identifiers add Priority << 26 to the receive packing, so 6, 0xFF10 and 0x80 give 0x18FF1080,
  // and 3 with DataPage 1 gives 0x0D000100. The multi flag is set when the count exceeds 8 (12
  // gives 1, 8 gives 0). In the flag byte, OnTimer accepts either case, while the later flags
  // react to the letters as shown.
  struct Expect {
    std::uint32_t id, period, offset, count, multi, flags;
  } expect[] = {
      {0x18FF1080, 250, 0, 12, 1, 0x51},
      {0x0D000100, 0, 12, 8, 0, 0x31},  // a timer that does not convert stays 0, its flag stays
      {0x00000200, 0, 20, 8, 0, 0x01},  // NumByte missing: 8; timer ignored without OnTimer
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t at = img.frameAt(i);
    EXPECT_EQ(u32At(img.b2, at), expect[i].id) << i;
    EXPECT_EQ(u32At(img.b2, at + 4), expect[i].period) << i;
    EXPECT_EQ(u32At(img.b2, at + 8), 0xFFFFFFFFu) << i;
    EXPECT_EQ(u16At(img.b2, at + 12), expect[i].offset) << i;
    EXPECT_EQ(u16At(img.b2, at + 14), 0u) << i;
    EXPECT_EQ(u16At(img.b2, at + 16), expect[i].count) << i;
    EXPECT_EQ(u16At(img.b2, at + 28), expect[i].multi) << i;
    EXPECT_EQ(img.b2[at + 30], expect[i].flags) << i;
    EXPECT_EQ(img.b2[at + 31], 0) << i;
  }
  // 12 + 8 + 8 = 28 transmit data bytes, with offsets 0, 12 and 20.
  EXPECT_EQ(img.word(modbus_master::kTransmitCount), 3u);
  EXPECT_EQ(img.word(modbus_master::kTransmitBytes), 28u);
  // The write-request table starts right after the three transmit entries.
  EXPECT_EQ(img.word(modbus_master::kWriteAddress), 0x50000u + 3 * 32);
}

// A DefaultValues list is stored only if it has exactly NumByte values, all of them in 0..255 and
// all parsed. Otherwise every byte of the frame stays 0xFF. Empty items between commas are
// skipped, and hex written with 0x or $ is accepted.
TEST(ModbusMasterImage, DefaultValuesAcceptedOrRejectedAsAWhole) {
  struct Case {
    const char* text;
    Bytes stored;
  } cases[] = {
      {"1, 2,, 3", {1, 2, 3}},         {" 0x10,$20 ,7, ", {0x10, 0x20, 7}}, {"1,2", {0xFF, 0xFF, 0xFF}},
      {"1,2,300", {0xFF, 0xFF, 0xFF}}, {"1,2,3,4", {0xFF, 0xFF, 0xFF}},     {"1,x,3", {0xFF, 0xFF, 0xFF}},
      {"", {0xFF, 0xFF, 0xFF}},        {"-1,2,3", {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    // A first frame of 5 bytes puts this frame's data at offset 5.
    p.set("J1939_Transmit.xml", tableXml("TransmitJ1939", {{{"NumByte", "5"}, {"DefaultValues", "9,9,9,9"}},
                                                           {{"NumByte", "3"}, {"DefaultValues", c.text}}}));
    MasterBanks img = buildModbusMaster(p);
    // Data for frame 0 occupies 2048..2052 and stays 0xFF because four values do not match its
    // five bytes. Frame 1 occupies 2053..2055.
    EXPECT_EQ(Bytes(img.b1.begin() + 2048, img.b1.begin() + 2056),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, c.stored[0], c.stored[1], c.stored[2]}))
        << c.text;
    // The byte after the last frame is untouched, so no stored list runs past its count.
    EXPECT_EQ(img.b1[2056], 0xFF);
  }
}

// b2[5] is the function byte of the only request, which sits at the very start of bank2. The Type
// comparison ignores letter case but not surrounding spaces, and the point count picks single or
// multiple writes. In the write file, anything not matching a holding register, including an empty
// Type, is treated as a coil write. The read file is given the same root name and still builds.
TEST(ModbusMasterImage, FunctionCodesAndFlags) {
  struct Case {
    const char* file;
    const char* type;
    const char* npoint;
    std::uint8_t function;
  } cases[] = {
      {"Modbus_Write_Req.xml", "Holding Register", "1", 6}, {"Modbus_Write_Req.xml", "Holding Register", "2", 16},
      {"Modbus_Write_Req.xml", "holding register", "1", 6}, {"Modbus_Write_Req.xml", "Coil Status", "1", 5},
      {"Modbus_Write_Req.xml", "Coil Status", "2", 15},     {"Modbus_Write_Req.xml", "", "3", 15},
      {"Modbus_Read_Req.xml", "Coil Status", "2", 1},       {"Modbus_Read_Req.xml", "input status", "2", 2},
      {"Modbus_Read_Req.xml", "Holding Register", "2", 3},  {"Modbus_Read_Req.xml", "Input Register", "2", 4},
      {"Modbus_Read_Req.xml", " Holding Register", "2", 4},  // the type is not trimmed
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set(c.file, tableXml("ModbusWriteRequest", {requestRow(c.type, c.npoint)}));
    EXPECT_EQ(buildModbusMaster(p).b2[5], c.function) << c.file << " " << c.type << " " << c.npoint;
  }

  ProjectInMemory p;
  // Copies are taken before any push, so each row has exactly the flags added to it.
  Row onChange = requestRow("Coil Status", "1"), onCmd = onChange, both = onChange, lower = onChange;
  onChange.push_back({"OnChange", "Y"});
  onCmd.push_back({"OnCMD", "Y"});
  both.insert(both.end(), {{"OnChange", "Y"}, {"OnCMD", "Y"}});
  lower.insert(lower.end(), {{"OnChange", "y"}, {"OnCMD", "y"}});
  p.set("Modbus_Write_Req.xml", tableXml("ModbusWriteRequest", {onChange, onCmd, both, lower}));
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {both}));
  MasterBanks img = buildModbusMaster(p);
  // OnChange gives 0x01 and OnCMD gives 0x02, in uppercase only. The fifth request comes from the
  // read file and carries no flags even with both set.
  const std::uint8_t flags[] = {0x01, 0x02, 0x03, 0x00, 0x00};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(img.b2[img.requestAt(i) + 10], flags[i]) << i;
}

// Request layout checked below: map address (u32) at 0, SlaveID at 4, function at 5, Address at 6,
// NPoint at 8, flag byte at 10, zero byte at 11, PollTime at 12 and MaxError at 16.
TEST(ModbusMasterImage, RequestFields) {
  ProjectInMemory p;
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {{{"SlaveID", "0x2F"},
                                                                {"Type", "Input Register"},
                                                                {"Address", "65535"},
                                                                {"NPoint", "2"},
                                                                {"PollTime", "100000000"},
                                                                {"MaxError", "$10"}}}));
  MasterBanks img = buildModbusMaster(p);
  EXPECT_EQ(u32At(img.b2, 0), 0x50000u + 20);  // the map follows the only entry
  EXPECT_EQ(img.b2[4], 0x2F);
  EXPECT_EQ(u16At(img.b2, 6), 65535u);
  EXPECT_EQ(u16At(img.b2, 8), 2u);
  EXPECT_EQ(img.b2[11], 0);
  EXPECT_EQ(u32At(img.b2, 12), 100000000u);
  EXPECT_EQ(u32At(img.b2, 16), 16u);
  // NPoint 2 reserves two 4-byte map entries even with no map text, so bank2 holds 20 + 2 * 4
  // bytes.
  EXPECT_EQ(img.b2.size(), 20u + 8u);  // no map string: two (0,0) entries
  EXPECT_EQ(u32At(img.b2, 20), 0u);
  EXPECT_EQ(u32At(img.b2, 24), 0u);
}

// parseStatusMap returns exactly `slots` points, padding with (0,0). Pairs whose values fall
// outside the accepted ranges are skipped, so [5,2500] is dropped. A non-number or a -1 value ends
// parsing, and text outside brackets is ignored. With `status` set, the second number is a bit and
// 0 and 9 are rejected. With zero slots nothing is returned.
TEST(ModbusMasterImage, MapRule) {
  using P = std::vector<modbus_master::MapPoint>;
  struct Case {
    const char* map;
    std::size_t slots;
    bool status;
    P expected;
  } cases[] = {
      {"[1,2] [5,2500] [3,4]", 3, false, {{1, 2}, {3, 4}, {0, 0}}},
      {"[10,0]", 1, true, {{0, 0}}},               // bit 0 is skipped
      {"[10,9][10,8]", 1, true, {{10, 8}}},        // bit 9 too
      {"[1,x][2,3]", 2, false, {{0, 0}, {0, 0}}},  // a bad number stops at once
      {"[1,2][-1,3][4,5]", 3, false, {{1, 2}, {0, 0}, {0, 0}}},
      {"[-2,3][4,5]", 2, false, {{4, 5}, {0, 0}}},      // out of range, not -1: skipped
      {"[1,2][3,4][5,6]", 2, false, {{1, 2}, {3, 4}}},  // surplus pairs dropped
      {" x[ 7 , 0x08 ]y[2001,1][2000,2000", 2, false, {{7, 8}, {0, 0}}},
      {"[1,2", 1, false, {{0, 0}}},
      {"", 2, true, {{0, 0}, {0, 0}}},
      {"[1,2]", 0, false, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(modbus_master::parseStatusMap(c.map, c.slots, c.status), c.expected) << c.map;

  // In the image: each request owns NPoint entries; the next slice follows.
  ProjectInMemory p;
  p.set("Modbus_Write_Req.xml",
        tableXml("ModbusWriteRequest", {requestRow("Holding Register", "3", "[1,2] [5,2500] [3,4]"),
                                        requestRow("Coil Status", "1", "[10,0]")}));
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {requestRow("Coil Status", "1", "[10,0]")}));
  MasterBanks img = buildModbusMaster(p);
  // Three 20-byte requests come first, so the map area starts 60 bytes in. Request 0 reserves 3
  // entries (12 bytes), so request 1's slice starts at map + 12 and request 2's at map + 16.
  const std::uint32_t map = 0x50000 + 3 * 20;
  EXPECT_EQ(u32At(img.b2, 0), map);
  EXPECT_EQ(u32At(img.b2, 20), map + 12);
  EXPECT_EQ(u32At(img.b2, 40), map + 16);
  // Request 0 keeps [1,2] and [3,4] and pads the third slot. Both [10,0] status maps lose their
  // only pair to the bit-0 rule, which leaves zeros.
  const std::uint32_t points[] = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(u16At(img.b2, 60 + 2 * i), points[i]) << i;
  EXPECT_EQ(img.b2.size(), 60u + 20u);
}

// Each table address is the previous one plus its count times the entry size. 2 receive frames
// give 0x50000 + 64 = 0x50040. 4 transmit frames add 128, giving 0x500C0. 3 write requests add 60,
// giving 0x500FC.
TEST(ModbusMasterImage, TableAddressesFollowTheCounts) {
  ProjectInMemory p;
  p.set("J1939_Receive.xml", tableXml("ReceiveJ1939", std::vector<Row>(2, Row{{"PGN", "1"}})));
  p.set("J1939_Transmit.xml", tableXml("TransmitJ1939", std::vector<Row>(4, Row{{"PGN", "1"}})));
  p.set("Modbus_Write_Req.xml", tableXml("ModbusWriteRequest", std::vector<Row>(3, requestRow("Coil Status", "1"))));
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", std::vector<Row>(2, requestRow("Coil Status", "2"))));
  MasterBanks img = buildModbusMaster(p);
  EXPECT_EQ(img.word(modbus_master::kReceiveAddress), 0x50000u);
  EXPECT_EQ(img.word(modbus_master::kTransmitAddress), 0x50040u);
  EXPECT_EQ(img.word(modbus_master::kWriteAddress), 0x500C0u);
  EXPECT_EQ(img.word(modbus_master::kReadAddress), 0x500FCu);
  // 6 frames of 32 bytes, 5 requests of 20 bytes and 3 * 1 + 2 * 2 = 7 map entries of 4 bytes.
  EXPECT_EQ(img.b2.size(), 6u * 32 + 5u * 20 + 7u * 4);
  // The first map entry sits right after all frames and requests.
  EXPECT_EQ(u32At(img.b2, img.requestAt(0)), 0x50000u + 6 * 32 + 5 * 20);
}

// The expected images are read from text files next to the project. The second build of the same
// folder, run after an unrelated build, has to produce identical bytes.
TEST(ModbusMasterImage, HandComputedProjectByteForByte) {
  ProjectFolder project(dataDir() / "full");
  MasterBanks img = buildModbusMaster(project);
  EXPECT_EQ(img.b1, readExpectedImage(dataDir() / "full_expected" / "bank1.txt"));
  EXPECT_EQ(img.b2, readExpectedImage(dataDir() / "full_expected" / "bank2.txt"));
  // Nothing of one build reaches the next.
  Build_Bank(ProjectInMemory{}, 5);
  MasterBanks again = buildModbusMaster(project);
  EXPECT_EQ(again.b1, img.b1);
  EXPECT_EQ(again.b2, img.b2);
}

// Each of the five numeric request fields is broken in turn with text that is non-numeric, empty,
// has a trailing space, or is absent (nullptr drops the attribute). The bad row is always second,
// so the error has to report row 2 and that attribute rather than the valid first row.
TEST(ModbusMasterImage, BadUnguardedFieldStopsTheBuild) {
  const char* attributes[] = {"SlaveID", "Address", "NPoint", "PollTime", "MaxError"};
  for (const char* file : {"Modbus_Write_Req.xml", "Modbus_Read_Req.xml"}) {
    for (const char* attr : attributes) {
      for (const char* value : std::initializer_list<const char*>{"abc", "", "12 ", nullptr}) {
        Row bad;
        for (const auto& kv : requestRow("Holding Register", "1"))
          if (kv.first != attr)
            bad.push_back(kv);
          else if (value)
            bad.push_back({kv.first, value});
        ProjectInMemory p;
        p.set(file, tableXml("ModbusWriteRequest", {requestRow("Coil Status", "1"), bad}));
        BuildError e = modbusMasterError(p);
        EXPECT_EQ(e.file(), file);
        EXPECT_EQ(e.row(), 2);
        EXPECT_EQ(e.attribute(), attr) << (value ? value : "(missing)");
      }
    }
  }
  // The first bad field in reading order is the one named.
  ProjectInMemory p;
  p.set("Modbus_Read_Req.xml",
        tableXml("ModbusWriteRequest", {{{"SlaveID", "1"}, {"NPoint", "x"}, {"MaxError", "y"}}}));
  // SlaveID is valid and Address is missing, so Address is reported ahead of the later bad NPoint
  // and MaxError.
  EXPECT_EQ(modbusMasterError(p).attribute(), "Address");

  // A negative point count cannot be laid out.
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {requestRow("Coil Status", "-1")}));
  BuildError e = modbusMasterError(p);
  EXPECT_EQ(e.attribute(), "NPoint");
  EXPECT_EQ(e.row(), 1);
}

// The row element is never closed, so every one of the five source files has to be rejected with
// its own name in the error.
TEST(ModbusMasterImage, MalformedFileStopsTheBuild) {
  for (const char* file :
       {"ParGen.xml", "J1939_Receive.xml", "J1939_Transmit.xml", "Modbus_Write_Req.xml", "Modbus_Read_Req.xml"}) {
    ProjectInMemory p;
    p.set(file, "<Root><row a=\"1\"></Root>");
    BuildError e = modbusMasterError(p);
    EXPECT_EQ(e.file(), file);
    EXPECT_NE(e.reason().find("not well-formed XML"), std::string::npos) << e.what();
  }
}

// Each case fills its tables until one row crosses a limit. 1000 + 25 frames crosses 1024 at
// transmit row 25. 257 eight-byte transmit frames need 2056 bytes against 2048. 20 requests of
// 1250 points need 20 * 20 + 20 * 1250 * 4 = 100400 bytes against 98304. 38 transport frames of
// 1785 bytes put the last data offset at 37 * 1785 = 66045, past 65535.
TEST(ModbusMasterImage, CapacitiesAreEnforced) {
  const Row frame{{"PGN", "1"}};
  struct Case {
    const char* name;
    std::map<std::string, std::vector<Row>> tables;
    const char* file;
    int row;
    const char* limit;
  } cases[] = {
      {"1025 frames",
       {{"J1939_Receive.xml", std::vector<Row>(1000, frame)}, {"J1939_Transmit.xml", std::vector<Row>(25, frame)}},
       "J1939_Transmit.xml",
       25,
       "1024"},
      {"1025 requests",
       {{"Modbus_Write_Req.xml", std::vector<Row>(1000, requestRow("Coil Status", "0"))},
        {"Modbus_Read_Req.xml", std::vector<Row>(25, requestRow("Coil Status", "0"))}},
       "Modbus_Read_Req.xml",
       25,
       "1024"},
      {"257 transmit frames of 8 bytes",
       {{"J1939_Transmit.xml", std::vector<Row>(257, frame)}},
       "J1939_Transmit.xml",
       257,
       "2048"},
      {"bank2 beyond the device's 98304 bytes",
       {{"Modbus_Read_Req.xml", std::vector<Row>(20, requestRow("Coil Status", "1250"))}},
       "Modbus_Read_Req.xml",
       20,
       "98304"},
      {"receive data offsets beyond 16 bits",
       {{"J1939_Receive.xml",
         std::vector<Row>(38,
                          Row{{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "0"}, {"NumBytes", "1785"}})}},
       "J1939_Receive.xml",
       38,
       "65535"},
  };
  const std::map<std::string, std::string> roots = {{"J1939_Receive.xml", "ReceiveJ1939"},
                                                    {"J1939_Transmit.xml", "TransmitJ1939"},
                                                    {"Modbus_Write_Req.xml", "ModbusWriteRequest"},
                                                    {"Modbus_Read_Req.xml", "ModbusWriteRequest"}};
  // `c` is not const because the case's tables are shortened below.
  for (auto& c : cases) {
    ProjectInMemory p;
    for (auto& [file, rows] : c.tables) p.set(file, tableXml(roots.at(file), rows));
    BuildError e = modbusMasterError(p);
    EXPECT_EQ(e.file(), c.file) << c.name;
    EXPECT_EQ(e.row(), c.row) << c.name;
    EXPECT_NE(e.reason().find(c.limit), std::string::npos) << c.name << ": " << e.what();

    // One row less fits.
    auto& last = std::prev(c.tables.end())->second;
    last.pop_back();
    ProjectInMemory fits;
    for (auto& [file, rows] : c.tables) fits.set(file, tableXml(roots.at(file), rows));
    EXPECT_NO_THROW(Build_Bank(fits, 5)) << c.name;
  }
}

// The device keeps bank2.bin from 0x50000 up to bank1.bin at 0x68000: a bank2
// of 98304 bytes is the largest that does not run into the parameter block.
// Entries are whole words, so the next size a project can ask for is 98308.
TEST(ModbusMasterImage, Bank2FillsTheDeviceAreaAndNoMore) {
  ProjectInMemory p;
  // One request of 24571 points: 20 + 4 x 24571 = 98304 bytes.
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {requestRow("Holding Register", "24571")}));
  MasterBanks img = buildModbusMaster(p);
  EXPECT_EQ(img.b2.size(), 98304u);
  // A bank2 of exactly the limit has to be accepted by the dump as well as by the build.
  EXPECT_TRUE(modbus_master::dumpBanks({{"bank1.bin", "bank1.bin", img.b1}, {"bank2.bin", "bank2.bin", img.b2}},
                                       DumpFormat::Text)
                  .ok);

  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {requestRow("Holding Register", "24572")}));
  BuildError e = modbusMasterError(p);
  EXPECT_EQ(e.file(), "Modbus_Read_Req.xml");
  EXPECT_EQ(e.row(), 1);
  EXPECT_NE(e.reason().find("98308"), std::string::npos) << e.what();
  EXPECT_NE(e.reason().find("at most 98304 bytes"), std::string::npos) << e.what();
}

// Unlike the frame-level check, the parser itself does not know NumByte. It skips empty items,
// including a trailing comma, returns an empty vector for empty text, and rejects values above 255
// or any separator other than a comma.
TEST(ModbusMasterImage, DefaultValuesParser) {
  EXPECT_EQ(modbus_master::parseDefaultValues("1, 2,, 3,"), (Bytes{1, 2, 3}));
  EXPECT_EQ(modbus_master::parseDefaultValues(""), Bytes{});
  EXPECT_EQ(modbus_master::parseDefaultValues("255,0"), (Bytes{255, 0}));
  EXPECT_EQ(modbus_master::parseDefaultValues("256"), std::nullopt);
  EXPECT_EQ(modbus_master::parseDefaultValues("1;2"), std::nullopt);
}

// Field widths, the defaults of the frame tables, which map rule a request
// gets, damaged XML and byte counts that do not fit their fields; expected
// bytes are worked out by hand.
TEST(ModbusMasterImage, RequestFieldsAreStoredInTheirWidths) {
  // SlaveID u8 at 4, Address u16 at 6, PollTime u32 at 12, MaxError u32 at 16.
  struct Case {
    const char* attribute;
    const char* text;
    std::size_t offset;
    int width;
    std::uint32_t expected;
  } cases[] = {
      {"SlaveID", "0x1FF", 4, 1, 0xFF},      {"SlaveID", "256", 4, 1, 0},
      {"SlaveID", "-1", 4, 1, 0xFF},         {"Address", "70000", 6, 2, 4464},
      {"Address", "-1", 6, 2, 0xFFFF},       {"Address", "$1234", 6, 2, 0x1234},
      {"PollTime", "-1", 12, 4, 0xFFFFFFFF}, {"PollTime", "0xFFFFFFFE", 12, 4, 0xFFFFFFFE},
      {"MaxError", "-2", 16, 4, 0xFFFFFFFE}, {"MaxError", " +7", 16, 4, 7},
  };
  // Values are cut to the field width and negatives wrap: 0x1FF gives 0xFF, 256 gives 0, and 70000
  // - 65536 = 4464. A leading space or plus sign is accepted, unlike a trailing space. Byte 11
  // stays 0 whatever the field.
  for (const auto& c : cases) {
    for (const char* file : {"Modbus_Write_Req.xml", "Modbus_Read_Req.xml"}) {
      Row row = requestRow("Holding Register", "1", "[1,2]");
      for (auto& kv : row)
        if (kv.first == c.attribute) kv.second = c.text;
      ProjectInMemory p;
      p.set(file, tableXml("ModbusWriteRequest", {row}));
      const MasterBanks img = buildModbusMaster(p);
      EXPECT_EQ(le(img.b2, c.offset, c.width), c.expected) << file << " " << c.attribute << "=" << c.text;
      EXPECT_EQ(img.b2[11], 0) << file;
    }
  }
}

TEST(ModbusMasterImage, TheFunctionCodeDecidesTheMapRule) {
  // A pair [3,9] is a register pair (9 is a byte position) but not a status
  // pair (bit 9 does not exist). The rule follows the function code, which the
  // untrimmed, upper-cased Type gives.
  struct Case {
    const char* file;
    const char* type;
    std::uint8_t function;
    modbus_master::MapPoint point;  // a status request skips [3,9] and takes [4,8]
  } cases[] = {
      {"Modbus_Write_Req.xml", "Holding Register", 6, {3, 9}},
      {"Modbus_Write_Req.xml", "Coil Status", 5, {4, 8}},
      {"Modbus_Write_Req.xml", "Input Register", 5, {4, 8}},     // not a holding register: a coil write
      {"Modbus_Write_Req.xml", " Holding Register", 5, {4, 8}},  // not trimmed: a coil write
      {"Modbus_Read_Req.xml", "Input Status", 2, {4, 8}},
      {"Modbus_Read_Req.xml", "COIL STATUS", 1, {4, 8}},
      {"Modbus_Read_Req.xml", "Input Register", 4, {3, 9}},
      {"Modbus_Read_Req.xml", " Coil Status", 4, {3, 9}},  // not trimmed: input registers
  };
  // With NPoint 1 each request reserves exactly one map entry, so bank2 is 20 + 4 = 24 bytes and
  // the single stored point sits at 20 and 22.
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set(c.file, tableXml("ModbusWriteRequest", {requestRow(c.type, "1", "[3,9][4,8]")}));
    const MasterBanks img = buildModbusMaster(p);
    ASSERT_EQ(img.b2.size(), 24u) << c.type;
    EXPECT_EQ(img.b2[5], c.function) << c.file << " \"" << c.type << "\"";
    EXPECT_EQ(u16At(img.b2, 20), c.point.hiByte) << c.file << " \"" << c.type << "\"";
    EXPECT_EQ(u16At(img.b2, 22), c.point.loByte) << c.file << " \"" << c.type << "\"";
  }
}

TEST(ModbusMasterImage, ReceiveStartAndCountDefaults) {
  // Single frames: -1 (however written) or a bad text means "the whole frame".
  // Transport-protocol frames: a bad or missing text means 0.
  struct Case {
    const char* tp;
    const char* start;
    const char* count;
    std::uint16_t startByte, byteCount;
  } cases[] = {
      {"N", "-1", "4", 0, 8},    {"N", "2", "0xFFFFFFFF", 0, 8}, {"N", "abc", "3", 0, 8},
      {"N", "2", "3 ", 0, 8},    {"N", "0", "0", 0, 0},          {"N", "$3", "0x2", 3, 2},
      {"Y", "abc", "12", 0, 12}, {"Y", "4", "", 4, 0},           {"Y", "0x10", "$20", 16, 32},
  };
  // The second frame has no start or count and so defaults to 8 bytes. The first frame's count
  // therefore reappears as frame 1's data offset and in the receive byte total as count + 8. In
  // single-frame mode, a start and count of 0 and 0 are kept as written rather than replaced.
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("J1939_Receive.xml",
          tableXml("ReceiveJ1939",
                   {{{"PGN", "1"}, {"TransportProtocol", c.tp}, {"StartByte", c.start}, {"NumBytes", c.count}},
                    {{"PGN", "2"}}}));
    const MasterBanks img = buildModbusMaster(p);
    const std::string what = std::string(c.tp) + " " + c.start + " " + c.count;
    EXPECT_EQ(u16At(img.b2, 14), c.startByte) << what;
    EXPECT_EQ(u16At(img.b2, 16), c.byteCount) << what;
    EXPECT_EQ(u16At(img.b2, 32 + 12), c.byteCount) << what;  // the next frame's data offset
    EXPECT_EQ(img.word(modbus_master::kReceiveBytes), c.byteCount + 8u) << what;
  }
}

// The cancel field in each receive entry and header word kJ1939Timeout always hold the same value.
// That value comes from the settings default with no file, from the element default with a file
// but no element, and from the converted text otherwise (0x0A gives 10000).
TEST(ModbusMasterImage, CancelTimeOutIsTheParameterBlockTimeOut) {
  const std::string rx = tableXml("ReceiveJ1939", {{{"PGN", "1"}, {"CancelData", "Y"}}});
  struct Case {
    const char* name;
    std::optional<std::string> settings;
    std::uint32_t cancel;
  } cases[] = {
      {"no settings file: settings default 0", std::nullopt, 0},
      {"no J1939_TIMEOUT element: element default 5 s", settingsXml({{"J1939_BAUDRATE", "5"}}), 5000},
      {"J1939_TIMEOUT 0x0A", settingsXml({{"J1939_TIMEOUT", "0x0A"}}), 10000},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("J1939_Receive.xml", rx);
    if (c.settings) p.set("ParGen.xml", *c.settings);
    const MasterBanks img = buildModbusMaster(p);
    EXPECT_EQ(u32At(img.b2, 8), c.cancel) << c.name;
    EXPECT_EQ(img.word(modbus_master::kJ1939Timeout), c.cancel) << c.name;
  }
}

// The second frame (1 byte) shows the first frame's count twice: as its data offset and in the
// transmit total as count + 1. The period is stored only with OnTimer in either case and a
// SendTimer that converts. A leading space converts (" 20" gives 20), a trailing one does not ("20
// " gives 0). The timer flag depends on OnTimer alone.
TEST(ModbusMasterImage, TransmitNumByteAndTimer) {
  struct Case {
    const char* numByte;
    const char* onTimer;
    const char* sendTimer;
    std::uint16_t count, multi;
    std::uint32_t period;
    std::uint8_t flags;
  } cases[] = {
      {"9", "N", "100", 9, 1, 0, 0x01}, {"abc", "Y", "0x10", 8, 0, 16, 0x11}, {"0x0C", "y", " 20", 12, 1, 20, 0x11},
      {"1", "Y", "20 ", 1, 0, 0, 0x11}, {"8 ", "", "5", 8, 0, 0, 0x01},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("J1939_Transmit.xml",
          tableXml("TransmitJ1939",
                   {{{"PGN", "1"}, {"NumByte", c.numByte}, {"OnTimer", c.onTimer}, {"SendTimer", c.sendTimer}},
                    {{"PGN", "2"}, {"NumByte", "1"}}}));
    const MasterBanks img = buildModbusMaster(p);
    const std::string what = std::string(c.numByte) + "/" + c.onTimer + "/" + c.sendTimer;
    EXPECT_EQ(u16At(img.b2, 16), c.count) << what;
    EXPECT_EQ(u16At(img.b2, 28), c.multi) << what;
    EXPECT_EQ(u32At(img.b2, 4), c.period) << what;
    EXPECT_EQ(img.b2[30], c.flags) << what;
    EXPECT_EQ(u16At(img.b2, 32 + 12), c.count) << what;  // the next frame's data offset
    EXPECT_EQ(img.word(modbus_master::kTransmitBytes), c.count + 1u) << what;
  }
}

TEST(ModbusMasterImage, SettingsAfterADeclarationAreRead) {
  ProjectInMemory p;
  // A declaration and a comment before the root must not hide the settings. Word 21 is checked as
  // well because it has to follow word 0.
  p.set("ParGen.xml",
        "<?xml version=\"1.0\"?>\n<!-- c -->" +
            settingsXml({{"J1939_BAUDRATE", "8"}, {"J1939_TIMEOUT", "1"}, {"MODBUS_MASTER_BAUDRATE", "4"}}));
  const MasterBanks img = buildModbusMaster(p);
  EXPECT_EQ(img.word(modbus_master::kJ1939BitRate), 1000000u);
  EXPECT_EQ(img.word(modbus_master::kJ1939Timeout), 1000u);
  EXPECT_EQ(img.word(modbus_master::kModbusBaudRate), 19200u);
  EXPECT_EQ(img.word(modbus_master::kJ1939BitRateCopy), 1000000u);
}

TEST(ModbusMasterImage, DocumentsThatAreNotWellFormedStopTheBuild) {
  const std::string good = tableXml("ReceiveJ1939", {{{"PGN", "1"}}});
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"text before the root", "junk" + good},
      {"text after the root", good + "junk"},
      {"a second root element", good + "<ReceiveJ1939><row PGN=\"2\"/></ReceiveJ1939>"},
      {"a repeated attribute", "<ReceiveJ1939><row PGN=\"1\" PGN=\"2\"/></ReceiveJ1939>"},
      {"a declaration after the root", good + "<?xml version=\"1.0\"?>"},
  };
  // Each broken document is tried as the settings file and as two kinds of table file, and the
  // error has to name the file that was fed.
  for (const auto& c : cases) {
    for (const char* file : {"ParGen.xml", "J1939_Receive.xml", "Modbus_Read_Req.xml"}) {
      ProjectInMemory p;
      p.set(file, c.text);
      auto e = buildStop(p);
      ASSERT_TRUE(e) << c.name << " in " << file;
      EXPECT_EQ(e->file(), file) << c.name;
      EXPECT_NE(e->reason().find("not well-formed XML"), std::string::npos) << e->what();
    }
  }
  // What the editors write, and the other things a document may hold around its root.
  for (const std::string& text : {good, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + good + "\n",
                                  "<!--a-->" + good + "<?pi x?>", "<!DOCTYPE ReceiveJ1939>" + good}) {
    ProjectInMemory p;
    p.set("J1939_Receive.xml", text);
    EXPECT_FALSE(buildStop(p)) << text;
  }
}

// The root name "Frames" is used for both files, and the first row is a valid PGN-only frame, so
// the error has to point at row 2. Single and transport frames are both checked, for negative
// start and count and for 65536, which exceeds a 16-bit field.
TEST(ModbusMasterImage, FrameByteCountsThatDoNotFitTheirFieldsStopTheBuild) {
  // A negative count would wrap into a 16-bit field (-3 is 65533 bytes) and
  // move every later frame's data offset below zero.
  struct Case {
    const char* file;
    Row row;
    const char* attribute;
  } cases[] = {
      {"J1939_Receive.xml",
       {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "0"}, {"NumBytes", "-4"}},
       "NumBytes"},
      {"J1939_Receive.xml",
       {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "-3"}, {"NumBytes", "4"}},
       "StartByte"},
      {"J1939_Receive.xml", {{"PGN", "1"}, {"StartByte", "0"}, {"NumBytes", "-2"}}, "NumBytes"},
      {"J1939_Receive.xml", {{"PGN", "1"}, {"StartByte", "-2"}, {"NumBytes", "3"}}, "StartByte"},
      {"J1939_Receive.xml",
       {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "0"}, {"NumBytes", "65536"}},
       "NumBytes"},
      {"J1939_Receive.xml",
       {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "65536"}, {"NumBytes", "1"}},
       "StartByte"},
      {"J1939_Transmit.xml", {{"PGN", "1"}, {"NumByte", "-3"}}, "NumByte"},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set(c.file, tableXml("Frames", {{{"PGN", "9"}}, c.row}));
    auto e = buildStop(p);
    ASSERT_TRUE(e) << c.file << " " << c.attribute;
    EXPECT_EQ(e->file(), c.file);
    EXPECT_EQ(e->row(), 2);
    EXPECT_EQ(e->attribute(), c.attribute);
  }
  // The largest values that fit still build.
  ProjectInMemory p;
  // The 16-bit maximum, 65535, is accepted for both start and count. A transmit NumByte of 0 is
  // accepted too and is stored in the second entry, at 32 + 16.
  p.set("J1939_Receive.xml",
        tableXml("ReceiveJ1939",
                 {{{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "65535"}, {"NumBytes", "65535"}}}));
  p.set("J1939_Transmit.xml", tableXml("TransmitJ1939", {{{"PGN", "1"}, {"NumByte", "0"}}}));
  const MasterBanks img = buildModbusMaster(p);
  EXPECT_EQ(u16At(img.b2, 14), 65535u);
  EXPECT_EQ(u16At(img.b2, 16), 65535u);
  EXPECT_EQ(img.word(modbus_master::kReceiveBytes), 65535u);
  EXPECT_EQ(u16At(img.b2, 32 + 16), 0u);
}

}  // namespace
