// The images of the J1939 / CAN gateways (product types 6, 1006 and 10)
// against hand-worked fixtures and the figures the gateways' firmware
// expects.
#include "compiler/image_can_gateway.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/can_gateway_dump.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;
namespace fs = std::filesystem;

namespace {

// Resolves a file or directory under the can_gateway folder of the test data directory; every
// fixture, the expected images included, is looked up through here.
fs::path fixture(const char* name) { return dataDir() / "can_gateway" / name; }

// Copies each entry of the directory into an in-memory project, keyed by its bare file name, so
// the build sees the fixture's files as if they were a project's own.
ProjectInMemory projectFrom(const fs::path& dir) {
  ProjectInMemory p;
  for (const auto& e : fs::directory_iterator(dir)) p.set(e.path().filename().string(), *readFileBytes(e.path()));
  return p;
}

// Every CAN gateway type is expected to yield exactly one bank named bank.bin. The checks are
// EXPECT, not ASSERT, so an empty set still reaches at(0), which then throws std::out_of_range and
// fails the test.
Bytes buildCanGateway(int type, const ProjectSource& p) {
  const BankSet banks = Build_Bank(p, type);
  EXPECT_EQ(banks.size(), 1u);
  EXPECT_EQ(banks.at(0).name, "bank.bin");
  return banks.at(0).bytes;
}

// Adds the bytes in [from, to) as unsigned values. Over the 2044 bytes a checksum covers, the
// largest possible sum is 2044 x 255 = 521220, which fits easily in 32 bits.
std::uint32_t byteSum(const Bytes& b, std::size_t from, std::size_t to) {
  std::uint32_t s = 0;
  for (std::size_t i = from; i < to; ++i) s += b.at(i);
  return s;
}

// A CAN receive row with the given cells; Byte1..Byte8 from `bytes`.
Row canRow(const std::string& cob, const std::string& type, const std::string& dim, std::vector<std::string> bytes,
           const std::string& timeout = "0") {
  // The three identifying cells come first. TimeOut is pushed last so that transmit rows can drop
  // it with pop_back and append their own cells.
  Row r{{"Cob-ID", cob}, {"Type", type}, {"Dimension", dim}};
  // Pads missing bytes with empty strings, so Byte1..Byte8 are always present. Bytes past the
  // dimension may stay empty, because the build does not read them; bytes past eight are cut off.
  bytes.resize(8);
  for (int k = 0; k < 8; ++k) r.push_back({"Byte" + std::to_string(k + 1), bytes[static_cast<std::size_t>(k)]});
  r.push_back({"TimeOut", timeout});
  return r;
}

// Returns only the dump's text, for use in failure messages and string searches; whether the dump
// judged the bank consistent is dropped.
std::string dumpOf(int type, const Bytes& bytes, DumpFormat f = DumpFormat::Text) {
  return findImage(type)->dump({{"bank.bin", "bank.bin", bytes}}, f).output;
}

}  // namespace

// The type 6 bank must equal the expected image. Its checksum word, at 16384 + 2044, must equal
// the byte sum of the 2044 parameter-block bytes before it, and the dump must accept the bank.
TEST(CanGatewayImage, Type6ProjectByteForByte) {
  const Bytes bank = buildCanGateway(6, projectFrom(fixture("type6")));
  const Bytes expected = readExpectedImage(fixture("expected") / "type6_bank.txt");
  ASSERT_EQ(bank.size(), expected.size());
  EXPECT_EQ(bank, expected);
  // The parameter block starts at 16384, after 512 CAN slots of 32 bytes, and its last word holds
  // the checksum.
  EXPECT_EQ(u32At(bank, 16384 + 2044), byteSum(bank, 16384, 16384 + 2044));
  const DumpReport d = findImage(6)->dump({{"bank.bin", "bank.bin", bank}}, DumpFormat::Text);
  EXPECT_TRUE(d.ok) << d.output;
}

TEST(CanGatewayImage, Type10ProjectByteForByte) {
  const Bytes bank = buildCanGateway(10, projectFrom(fixture("type10")));
  const Bytes expected = readExpectedImage(fixture("expected") / "type10_bank.txt");
  // A type 10 bank has a fixed size of 32768 bytes of slots plus a 2048-byte parameter block; the
  // size is checked before any byte comparison.
  ASSERT_EQ(expected.size(), 34816u);
  ASSERT_EQ(bank.size(), expected.size());
  EXPECT_EQ(bank, expected);
  const DumpReport d = findImage(10)->dump({{"bank.bin", "bank.bin", bank}}, DumpFormat::Text);
  EXPECT_TRUE(d.ok) << d.output;
}

// Type 1006 carries only the 2048-byte parameter block. The settings mix valid, unparsable ("bad")
// and already-flagged identifiers to show how each one lands in its word.
TEST(CanGatewayImage, Type1006SettingsWordForWord) {
  ProjectInMemory p;
  p.set("ParGen.xml", settingsXml({{"J1939_BAUDRATE", "9"},
                                   {"J1939_TIMEOUT", "5"},
                                   {"J1939_PEER_TO_PEER", "1"},
                                   {"J1939_Device_ID", "3"},
                                   {"CAN_Baudrate", "0"},
                                   {"CUSTOM_CAN_RX", "0x5A3"},
                                   {"CUSTOM_J1939_RX", "0x18FEF100"},
                                   {"CUSTOM_J1939_TX1", "bad"},
                                   {"CUSTOM_J1939_TX2", "0x80000001"},
                                   {"CUSTOM_CAN_TIMEOUT", "250"}}));
  // Tables of other product types are not read.
  p.set("CAN_Define_Receive.xml", "<Receive_CAN><row/>");
  const Bytes bank = buildCanGateway(1006, p);
  ASSERT_EQ(bank.size(), 2048u);
  // The first 45 words of the block in order; all later bytes up to the checksum must be zero.
  const std::uint32_t words[45] = {
      250000,     0,     0, 0,     10,  10000, 0,   0,     0,    0,  // code 9 is not a J1939 code here; J1939 words 0
      0,          0x800, 0, 0x800, 0,   0x800, 0,   0x800, 0,    0x800,  // seven address words left at 0x800
      0,          0x800, 0, 0x800, 257, 514,   771, 1028,  1285, 257,   514, 771, 1028, 1285, 0, 0x64000, 0, 0x66000,
      0x5A3,       // CUSTOM_CAN_RX
      0x4A0,       // CUSTOM_CAN_TX missing: its element default
      0x98FEF100,  // bit 31 set on the J1939 identifiers
      0x8CFFB9C6,  // "bad": the element default, bit 31 set
      0x80000001,  // already set
      250,        1000};
  // The checksum is rebuilt from the expected words rather than from the bank, so a wrong word
  // also shows up as a wrong checksum.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 45; ++i) {
    EXPECT_EQ(u32At(bank, 4 * i), words[i]) << "offset " << 4 * i;
    // Adds each word's four bytes, low byte first, which equals the byte sum of the bank's first
    // 180 bytes. For example, 250000 = 0x0003D090 contributes 0x90 + 0xD0 + 0x03 = 355.
    for (int k = 0; k < 4; ++k) sum += (words[i] >> (8 * k)) & 0xFF;
  }
  // 45 words x 4 = 180, so bytes 180 to 2043 must be zero; ASSERT stops at the first stray byte
  // instead of reporting hundreds.
  for (std::size_t i = 180; i < 2044; ++i) ASSERT_EQ(bank[i], 0) << i;
  EXPECT_EQ(u32At(bank, 2044), sum);
  EXPECT_TRUE(findImage(1006)->dump({{"bank.bin", "bank.bin", bank}}, DumpFormat::Text).ok);
}

// The figures of projects without any file, and what a settings file
// without elements changes.
TEST(CanGatewayImage, EmptyProjects) {
  // With no file at all, each type still builds, using the figures that apply without a settings
  // file.
  const ProjectInMemory none;
  const Bytes b6 = buildCanGateway(6, none);
  // 18432 = 512 CAN slots x 32 bytes + the 2048-byte block; with no J1939 tables no entries
  // follow.
  ASSERT_EQ(b6.size(), 18432u);
  // An empty CAN slot has identifier 0, and all eight of its 16-bit data words hold 0xFFFF.
  for (std::size_t s = 0; s < 512; ++s) {
    ASSERT_EQ(u32At(b6, 32 * s), 0u) << s;
    for (std::size_t k = 0; k < 8; ++k) ASSERT_EQ(u16At(b6, 32 * s + 16 + 2 * k), 0xFFFFu) << s;
  }
  EXPECT_EQ(u32At(b6, 16384 + 20), 250u);  // CAN bit rate word: 250, not 250000
  EXPECT_EQ(u32At(b6, 16384 + 44), 0x68800u);
  EXPECT_EQ(u32At(b6, 16384 + 52), 0x68800u);
  for (std::size_t at : {60, 68, 76, 84, 92}) EXPECT_EQ(u32At(b6, 16384 + at), 0x800u) << at;
  // Checksum of the block built from the no-file defaults.
  EXPECT_EQ(u32At(b6, 16384 + 2044), 3761u);

  const Bytes b1006 = buildCanGateway(1006, none);
  ASSERT_EQ(b1006.size(), 2048u);
  // Covers offsets 44, 52, ... 92, seven words in all, each defaulting to 0x800 in type 1006.
  for (std::size_t at = 44; at <= 92; at += 8) EXPECT_EQ(u32At(b1006, at), 0x800u) << at;
  EXPECT_EQ(u32At(b1006, 160), 0x0CFFC400u);  // bit 31 clear without a settings file
  EXPECT_EQ(u32At(b1006, 2044), 3493u);

  // Type 10 lays out CAN slots at 0, J1939 receive slots at 16384, J1939 transmit slots at 24576
  // and the parameter block at 32768.
  const Bytes b10 = buildCanGateway(10, none);
  ASSERT_EQ(b10.size(), 34816u);
  EXPECT_EQ(u32At(b10, 0), 0u);  // CAN slot 0 empty ...
  EXPECT_EQ(u16At(b10, 16), 0xFFFFu);
  // Unlike empty CAN slots, empty J1939 slots carry no 0xFFFF markers and stay zero throughout.
  for (std::size_t i = 16384; i < 32768; ++i) ASSERT_EQ(b10[i], 0) << "J1939 slots all zero, byte " << i;
  // Start of the type 10 parameter block; every blk offset below is counted from here.
  const std::size_t blk = 32768;
  EXPECT_EQ(u32At(b10, blk + 4), 250000u);       // the CAN bit rate's settings default here is 250000
  EXPECT_EQ(u32At(b10, blk + 40), 0xCD02A8C0u);  // 192.168.2.205
  EXPECT_EQ(u32At(b10, blk + 44), 0x00FFFFFFu);  // 255.255.255.0
  EXPECT_EQ(u32At(b10, blk + 48), 0xFFFFFFFFu);
  EXPECT_EQ(u32At(b10, blk + 356), 5000u);
  EXPECT_EQ(u32At(b10, blk + 2044), 3931u);

  // A settings file without elements: element defaults.
  ProjectInMemory empty;
  // A settings file with no elements does not give the no-file figures. Each missing element takes
  // its element default, so the CAN bit rate word becomes 1000000 and bit 31 appears on the type
  // 1006 identifiers.
  empty.set("ParGen.xml", settingsXml({}));
  const Bytes s6 = buildCanGateway(6, empty);
  EXPECT_EQ(u32At(s6, 16384 + 0), 250000u);
  EXPECT_EQ(u32At(s6, 16384 + 20), 1000000u);
  const Bytes s1006 = buildCanGateway(1006, empty);
  EXPECT_EQ(u32At(s1006, 160), 0x8CFFC400u);
  EXPECT_EQ(u32At(s1006, 164), 0x8CFFB9C6u);
  EXPECT_EQ(u32At(s1006, 168), 0x98FFC7C6u);
  EXPECT_EQ(u32At(s1006, 20), 1000000u);
  const Bytes s10 = buildCanGateway(10, empty);
  EXPECT_EQ(u32At(s10, blk + 356), 0u);  // not 5000
  EXPECT_EQ(u32At(s10, blk + 4), 1000000u);
  EXPECT_EQ(u32At(s10, blk + 40), 0x0A00A8C0u);  // 192.168.0.10
  EXPECT_EQ(u32At(s10, blk + 48), 0xFFFFFFFFu);  // no ETHERNET_EN_GAT: not "1"

  // Pressing "Update Device" twice gives the same bytes.
  EXPECT_EQ(buildCanGateway(6, projectFrom(fixture("type6"))), buildCanGateway(6, projectFrom(fixture("type6"))));
}

// Each case builds a project holding only the settings file and checks one word. The same setting
// can map differently by type: J1939_BAUDRATE code 9 gives 667000 in type 6 but falls back to
// 250000 in types 1006 and 10.
TEST(CanGatewayImage, SettingsByProductType) {
  struct Case {
    int type;
    std::map<std::string, std::string> settings;
    std::size_t offset;
    std::uint32_t expected;
  } cases[] = {
      {6, {{"J1939_BAUDRATE", "9"}}, 16384 + 0, 667000},
      {6, {{"J1939_BAUDRATE", "10"}}, 16384 + 0, 750000},
      {6, {{"J1939_BAUDRATE", "11"}}, 16384 + 0, 250000},
      {1006, {{"J1939_BAUDRATE", "9"}}, 0, 250000},
      {10, {{"J1939_BAUDRATE", "9"}}, 32768 + 0, 250000},
      {6, {{"J1939_TIMEOUT", "x"}}, 16384 + 4, 0},
      {6, {{"J1939_PEER_TO_PEER", " 1"}}, 16384 + 8, 0},  // exactly "1"
      {6, {{"CAN_Baudrate", "3"}}, 16384 + 20, 62500},
      {10, {{"CAN_Baudrate", "10"}}, 32768 + 4, 250000},
      {10, {{"J1939_TIMEOUT", "7"}}, 32768 + 356, 7000},
      {10, {{"J1939_PEER_TO_PEER", "1"}}, 32768 + 152, 1},
      {10, {{"ETHERNET_EN_GAT", "0"}, {"ETHERNET_GAT1", "192"}}, 32768 + 48, 0xFFFFFFFF},
      {10, {{"ETHERNET_EN_GAT", "1"}}, 32768 + 48, 0x0100A8C0},  // 192.168.0.1
      {1006, {{"CUSTOM_J1939_RX", "0x1CFFC400"}}, 160, 0x9CFFC400},
      {1006, {{"CUSTOM_J1939_TIMEOUT", "0"}}, 176, 0},
  };
  // A fresh project per case keeps the settings of one case out of the next.
  for (const Case& c : cases) {
    ProjectInMemory p;
    p.set("ParGen.xml", settingsXml(c.settings));
    EXPECT_EQ(u32At(buildCanGateway(c.type, p), c.offset), c.expected) << c.type << " @" << c.offset;
  }
}

// The CAN rows: identifiers, bytes past the dimension, flags, counts.
TEST(CanGatewayImage, CanSlotsOfBothTables) {
  // The exact Type cell texts that choose between 11-bit and 29-bit identifiers.
  const std::string k11 = "2.0A (11bits)", k29 = "2.0B (29bits)";
  ProjectInMemory p;
  p.set("CAN_Define_Receive.xml",
        tableXml("Receive_CAN", {canRow("0x18FF0001", k29, "2", {"10", "11", "5000"}),
                                 canRow("0x123", k11, "2", {"7", "2000"}, "20"),  // 2000: stored as typed
                                 // Wider than 32 bits: the low 32 bits of the 64-bit value.
                                 canRow("0x1FFFFFFFF", k11, "1", {"1"}), canRow("4294967296", k29, "1", {"2"})}));
  // Transmit rows drop TimeOut and append DataChange, Time and Time_ms. Lowercase "y" in the first
  // row and uppercase "Y" in the second both set their flags: 0x04 for Time and 0x02 for
  // DataChange.
  Row tx = canRow("0x7FF", k11, "1", {"1999"});
  tx.pop_back();
  tx.insert(tx.end(), {{"DataChange", "n"}, {"Time", "y"}, {"Time_ms", "40"}});
  Row tx2 = canRow("0x1", k11, "1", {"0"});
  tx2.pop_back();
  tx2.insert(tx2.end(), {{"DataChange", "Y"}, {"Time", "N"}, {"Time_ms", "30"}});
  p.set("CAN_Define_Transmit.xml", tableXml("Transmit_CAN", {tx, tx2}));
  // Types 6 and 10 share the CAN slot layout: receive slots from 0, transmit slots from 8192 (slot
  // 256). Only the offsets of the counts differ.
  for (int type : {6, 10}) {
    SCOPED_TRACE(type);
    const Bytes b = buildCanGateway(type, p);
    // A 29-bit row gets bit 31: 0x18FF0001 | 0x80000000 = 0x98FF0001.
    EXPECT_EQ(u32At(b, 0), 0x98FF0001u);
    EXPECT_EQ(u16At(b, 16), 10u);
    EXPECT_EQ(u16At(b, 18), 11u);
    // The third cell, 5000, lies past dimension 2, so it is ignored and every word from byte 3 on
    // stays 0xFFFF.
    for (std::size_t k = 2; k < 8; ++k) EXPECT_EQ(u16At(b, 16 + 2 * k), 0xFFFFu);
    EXPECT_EQ(u32At(b, 32), 0x123u);
    // A receive slot keeps its TimeOut at +8, while a transmit slot keeps its cycle time at +4.
    EXPECT_EQ(u32At(b, 32 + 8), 20u);
    EXPECT_EQ(u16At(b, 32 + 18), 2000u);
    // 0x1FFFFFFFF keeps its low 32 bits, 0xFFFFFFFF; as an 11-bit row nothing is added to it.
    EXPECT_EQ(u32At(b, 64), 0xFFFFFFFFu);
    // 4294967296 is 2^32, so its low 32 bits are 0, and the 29-bit flag alone leaves 0x80000000.
    EXPECT_EQ(u32At(b, 96), 0x80000000u);
    EXPECT_EQ(u32At(b, 128), 0u);       // slot 4 empty
    EXPECT_EQ(u32At(b, 8192), 0x7FFu);  // transmit slot 256
    EXPECT_EQ(u32At(b, 8192 + 4), 40u);
    EXPECT_EQ(b[8192 + 13], 0x04);
    EXPECT_EQ(u16At(b, 8192 + 16), 1999u);
    EXPECT_EQ(b[8224 + 13], 0x02);
    EXPECT_EQ(u32At(b, 8224 + 4), 30u);  // kept although Time is not set
    // Row 0 holds type 6's receive and transmit count offsets and row 1 holds type 10's; the type
    // == 10 index picks the row.
    const std::size_t counts[2][2] = {{16384 + 136, 16384 + 144}, {32768 + 308, 32768 + 312}};
    EXPECT_EQ(u32At(b, counts[type == 10][0]), 4u);
    EXPECT_EQ(u32At(b, counts[type == 10][1]), 2u);
    EXPECT_TRUE(findImage(type)->dump({{"bank.bin", "bank.bin", b}}, DumpFormat::Text).ok) << dumpOf(type, b);
  }
}

// The J1939 data offsets accumulate row by row. Transmit: 20 bytes at offset 0, then 8 (no
// NumByte) at 20, then 1785 at 28. Receive: a single frame takes 8 bytes at 0, the transport row 4
// bytes at 8, and the next row starts at 12.
TEST(CanGatewayImage, TransmitFramesOfType10) {
  ProjectInMemory p;
  p.set("J1939_Transmit.xml", tableXml("ReceiveNMEA2000", {{{"Priority", "6"}, {"PGN", "1"}, {"NumByte", "20"}},
                                                           {{"Priority", "6"}, {"PGN", "2"}},
                                                           {{"Priority", "6"}, {"PGN", "3"}, {"NumByte", "1785"}}}));
  p.set("J1939_Receive.xml",
        tableXml("ReceiveNMEA2000", {{{"PGN", "1"}, {"TransportProtocol", "N"}, {"StartByte", "3"}, {"NumBytes", "4"}},
                                     {{"PGN", "2"}, {"TransportProtocol", "Y"}, {"StartByte", "3"}, {"NumBytes", "4"}},
                                     {{"PGN", "3"}}}));
  const Bytes b = buildCanGateway(10, p);
  const std::size_t tx = 24576, rx = 16384;
  EXPECT_EQ(u16At(b, tx + 8), 20u);
  EXPECT_EQ(u16At(b, tx + 10), 0u);
  EXPECT_EQ(u16At(b, tx + 32 + 8), 8u);
  EXPECT_EQ(u16At(b, tx + 32 + 10), 20u);
  EXPECT_EQ(u16At(b, tx + 64 + 8), 1785u);
  EXPECT_EQ(u16At(b, tx + 64 + 10), 28u);
  EXPECT_EQ(u32At(b, tx + 64 + 12), 0u);  // no OnTimer_Time: 0
  // A single frame's StartByte and NumBytes are not read.
  EXPECT_EQ(u16At(b, rx + 6), 0u);
  EXPECT_EQ(u16At(b, rx + 8), 8u);
  EXPECT_EQ(u16At(b, rx + 32 + 6), 3u);
  EXPECT_EQ(u16At(b, rx + 32 + 8), 4u);
  EXPECT_EQ(u16At(b, rx + 32 + 10), 8u);
  EXPECT_EQ(u16At(b, rx + 64 + 10), 12u);
}

// What stops a build: the CAN fields read strictly, tables beyond their
// slots, values that do not fit their fields. Nothing is built then.
TEST(CanGatewayImage, RefusedProjects) {
  const std::string k11 = "2.0A (11bits)";
  // Builds n minimal valid CAN rows whose Cob-ID is the row's index, so a slot's identifier shows
  // which row filled it.
  auto rows = [&](int n) {
    std::vector<Row> r;
    for (int i = 0; i < n; ++i) r.push_back(canRow(std::to_string(i), k11, "1", {"0"}));
    return r;
  };
  // 257 J1939 rows, one more than the 256 slots; the error names row 257.
  std::vector<Row> j1939(257, Row{{"PGN", "1"}});
  struct Case {
    const char* name;
    std::vector<int> types;
    const char* file;
    std::string text;
    std::string message;  // the whole message of the BuildError
  } cases[] = {
      {"empty TimeOut",
       {6, 10},
       "CAN_Define_Receive.xml",
       tableXml("Receive_CAN", {canRow("1", k11, "1", {"0"}, "")}),
       "CAN_Define_Receive.xml, row 1, attribute \"TimeOut\": \"\" is not a valid integer value"},
      {"missing Dimension",
       {6, 10},
       "CAN_Define_Transmit.xml",
       tableXml("Transmit_CAN", {{{"Cob-ID", "1"}, {"Type", k11}}}),
       "CAN_Define_Transmit.xml, row 1, attribute \"Dimension\": the attribute is missing"},
      {"byte within the dimension not a number",
       {6, 10},
       "CAN_Define_Receive.xml",
       tableXml("Receive_CAN", {canRow("1", k11, "1", {"0"}), canRow("1", k11, "3", {"0", "1", "x"})}),
       "CAN_Define_Receive.xml, row 2, attribute \"Byte3\": \"x\" is not a valid integer value"},
      {"Cob-ID beyond 64 bits",
       {6},
       "CAN_Define_Receive.xml",
       tableXml("Receive_CAN", {canRow("0x10000000000000000", k11, "1", {"0"})}),
       "CAN_Define_Receive.xml, row 1, attribute \"Cob-ID\": \"0x10000000000000000\" is not a valid integer value"},
      {"257 receive CAN rows",
       {6, 10},
       "CAN_Define_Receive.xml",
       tableXml("Receive_CAN", rows(257)),
       "CAN_Define_Receive.xml, row 257: the receive CAN frame table holds at most 256 frames"},
      {"257 transmit CAN rows",
       {6, 10},
       "CAN_Define_Transmit.xml",
       tableXml("Transmit_CAN", rows(257)),
       "CAN_Define_Transmit.xml, row 257: the transmit CAN frame table holds at most 256 frames"},
      {"257 J1939 receive rows",
       {10},
       "J1939_Receive.xml",
       tableXml("ReceiveNMEA2000", j1939),
       "J1939_Receive.xml, row 257: the receive table holds at most 256 frames"},
      {"257 J1939 transmit rows",
       {10},
       "J1939_Transmit.xml",
       tableXml("ReceiveNMEA2000", j1939),
       "J1939_Transmit.xml, row 257: the J1939 transmit frame table holds at most 256 frames"},
      {"negative byte",
       {6},
       "CAN_Define_Receive.xml",
       tableXml("Receive_CAN", {canRow("1", k11, "1", {"-1"})}),
       "CAN_Define_Receive.xml, row 1, attribute \"Byte1\": -1 does not fit its 16-bit field (0 to 65535)"},
      {"dimension 256",
       {10},
       "CAN_Define_Receive.xml",
       tableXml("Receive_CAN", {canRow("1", k11, "256", {})}),
       "CAN_Define_Receive.xml, row 1, attribute \"Dimension\": 256 does not fit its 8-bit field (0 to 255)"},
      {"negative NumByte",
       {10},
       "J1939_Transmit.xml",
       tableXml("ReceiveNMEA2000", {{{"PGN", "1"}, {"NumByte", "-8"}}}),
       "J1939_Transmit.xml, row 1, attribute \"NumByte\": -8 does not fit its 16-bit field (0 to 65535)"},
      {"transport protocol of 70000 bytes",
       {6, 10},
       "J1939_Receive.xml",
       tableXml("ReceiveNMEA2000", {{{"TransportProtocol", "Y"}, {"NumBytes", "70000"}}}),
       "J1939_Receive.xml, row 1, attribute \"NumBytes\": 70000 does not fit the 16-bit field of the receive slot (0 "
       "to 65535)"},
      {"receive data past 16 bits",
       {6, 10},
       "J1939_Receive.xml",
       tableXml("ReceiveNMEA2000", {{{"TransportProtocol", "Y"}, {"NumBytes", "65535"}},
                                    {{"TransportProtocol", "Y"}, {"NumBytes", "1"}},
                                    {{"PGN", "3"}}}),
       "J1939_Receive.xml, row 3: the frames before this row hold 65536 data bytes; a receive slot's data offset "
       "reaches at most 65535"},
  };
  // Each case must throw a BuildError whose whole message matches, for every listed type; a
  // successful build is itself a failure.
  for (const Case& c : cases) {
    for (int type : c.types) {
      ProjectInMemory p;
      p.set(c.file, c.text);
      try {
        Build_Bank(p, type);
        ADD_FAILURE() << c.name << " built in type " << type;
      } catch (const BuildError& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.name << " type " << type;
      }
    }
  }
  // 256 rows fill a direction exactly; the other direction is untouched.
  ProjectInMemory full;
  // 256 rows fill slots 0 to 255 exactly. Slot 255 at 255 x 32 holds Cob-ID 255, and transmit slot
  // 256 at 8192 stays empty.
  full.set("CAN_Define_Receive.xml", tableXml("Receive_CAN", rows(256)));
  const Bytes b = buildCanGateway(10, full);
  EXPECT_EQ(u32At(b, 255 * 32), 255u);
  EXPECT_EQ(u32At(b, 8192), 0u);
  EXPECT_EQ(u32At(b, 32768 + 308), 256u);
}

// Type 6 puts J1939 entries after the 18432 fixed bytes and caps bank.bin at 100000 bytes, with 16
// bytes per receive entry.
TEST(CanGatewayImage, Type6J1939EntriesFillTheBankUpTo100000Bytes) {
  // 18432 + 16 x 5098 = 100000: the receive entries alone fit 5098 rows.
  std::vector<Row> rx(5098, Row{{"PGN", "1"}});
  ProjectInMemory p;
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", rx));
  EXPECT_EQ(buildCanGateway(6, p).size(), 18432u + 16 * 5098);
  // A 5099th receive row would need 100016 bytes, so the build is refused.
  rx.push_back(Row{{"PGN", "1"}});
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", rx));
  EXPECT_THROW(Build_Bank(p, 6), BuildError);
  // 5000 receive rows end at 18432 + 80000 = 98432, leaving 1568 bytes. The message reports that
  // 130 transmit frames fit there, so row 131 is the first one refused.
  rx.resize(5000);
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", rx));
  p.set("J1939_Transmit.xml", tableXml("ReceiveNMEA2000", std::vector<Row>(131, Row{{"PGN", "1"}})));
  try {
    Build_Bank(p, 6);
    ADD_FAILURE();
  } catch (const BuildError& e) {
    EXPECT_EQ(std::string(e.what()),
              "J1939_Transmit.xml, row 131: bank.bin holds at most 100000 bytes, which leaves room for 130 J1939 "
              "transmit frames after the receive frames");
  }
}

// Checks the dump's field rendering against the fixtures. It then corrupts single bytes and
// expects the dump both to fail and to name the damage.
TEST(CanGatewayDump, ShowsFramesAndFindsDamage) {
  const Bytes b6 = buildCanGateway(6, projectFrom(fixture("type6")));
  const std::string text = dumpOf(6, b6);
  // Holds a reference to the dump text, so each entry needs no copy of it.
  const struct {
    const std::string& dump;
    const char *part, *field, *shown;
  } shown[] = {
      {text, "CAN receive slot 0", "identifier (bit 31: 29-bit)", "0x98FF0001 (29-bit 0x18FF0001)"},
      {text, "CAN receive slot 0", "dimension", "2"},
      {text, "CAN receive slot 0", "data byte 2", "11"},
      {text, "CAN receive slot 0", "data byte 3", "65535 (none)"},
      {text, "CAN transmit slot 256", "identifier (bit 31: 29-bit)", "0x000007FF (11-bit 0x000007FF)"},
      {text, "CAN transmit slot 256", "flags (2 data change, 4 cyclic)", "0x06"},
      {text, "CAN transmit slot 256", "cycle time (ms), transmit", "250"},
      {text, "parameter block", "checksum", "3819"},
      {text, "J1939 transmit frame 1", "identifier", "0x18FF1080 (priority 6, data page 0, PGN 0xFF10, source 128)"},
  };
  for (const auto& s : shown)
    EXPECT_EQ(shownField(s.dump, s.part, s.field), s.shown) << s.part << " / " << s.field << "\n" << s.dump;
  // 18480 = 18432 + 3 x 16: the first transmit frame follows the three receive entries, and frames
  // are numbered from 1.
  EXPECT_NE(text.find("J1939 transmit frame 1 @18480\n"), std::string::npos) << text;
  EXPECT_NE(text.find("banks consistent"), std::string::npos) << text;
  const Bytes b10 = buildCanGateway(10, projectFrom(fixture("type10")));
  const std::string text10 = dumpOf(10, b10);
  for (const auto& [field, value] : {std::pair{"IP address", "10.0.1.20"}, std::pair{"subnet mask", "255.255.0.0"},
                                     std::pair{"default gateway", "10.0.0.254"}})
    EXPECT_EQ(shownField(text10, "parameter block", field), value) << text10;
  for (const auto& [field, value] :
       {std::pair{"bytes", "8"}, std::pair{"data offset", "28"}, std::pair{"timer (ms)", "16"}})
    EXPECT_EQ(shownField(text10, "J1939 transmit frame 3", field), value) << text10;
  // 24640 = 24576 + 2 x 32: transmit frame 3 is the third 32-byte slot.
  EXPECT_NE(text10.find("J1939 transmit frame 3 @24640\n"), std::string::npos) << text10;
  const std::string json = dumpOf(10, b10, DumpFormat::Json);
  EXPECT_NE(json.find("\"ok\":true"), std::string::npos) << json;
  // Offset 18 is slot 0's data area at 16 plus 2, where its second data byte sits.
  EXPECT_NE(json.find("{\"name\":\"data byte 2\",\"offset\":18,\"value\":11}"), std::string::npos) << json;

  // Each case changes one byte of a bank the dump accepts. The named fragment must then appear in
  // the dump's output and ok must be false.
  struct Damage {
    int type;
    std::size_t offset;
    std::uint8_t value;
    const char* found;
  } damages[] = {
      {6, 16384 + 100, 0x55, "checksum"},
      {6, 3 * 32, 1, "CAN slot 3 is past the frame count but not empty"},
      {10, 32768 + 12, 0x81, "fixed 9600"},
      {10, 16384 + 3 * 32, 1, "J1939 slot 3 is past the frame count but not empty"},
      {10, 32768 + 1000, 1, "block byte 1000 is not 0"},
      {1006, 4 * 16, 9, "fixed 10"},
  };
  for (const Damage& d : damages) {
    // The type 1006 bank comes from an empty project, and the type 10 bank is rebuilt from its
    // fixture, because only the type 6 bank is at hand.
    const Bytes good = d.type == 1006 ? buildCanGateway(1006, ProjectInMemory{})
                       : d.type == 6  ? b6
                                      : buildCanGateway(10, projectFrom(fixture("type10")));
    Bytes bad = good;
    bad[d.offset] = d.value;
    const DumpReport r = findImage(d.type)->dump({{"bank.bin", "bank.bin", bad}}, DumpFormat::Text);
    EXPECT_FALSE(r.ok) << d.type << " @" << d.offset;
    EXPECT_NE(r.output.find(d.found), std::string::npos) << r.output;
  }
  // Removing one byte from the 18504-byte bank leaves 18503. 18504 = 18432 + 3 x 16 + 2 x 12, and
  // the dump compares this length with the entry counts in the block.
  Bytes shortBank = b6;
  shortBank.pop_back();
  EXPECT_NE(dumpOf(6, shortBank).find("18503 bytes, but the block counts 3 receive and 2 transmit entries"),
            std::string::npos)
      << dumpOf(6, shortBank);
  // A 100-byte all-zero bank is far below the 34816 bytes of type 10, and the dump must reject it.
  EXPECT_FALSE(findImage(10)->dump({{"bank.bin", "bank.bin", Bytes(100)}}, DumpFormat::Text).ok);
}

// Random CAN tables as the editors allow them (up to 250 rows each way,
// 11- and 29-bit identifiers, 1 to 8 bytes numbered 0..1999): every slot
// holds its row, the counts are right and the dump finds the bank consistent.
TEST(CanGatewayImage, RandomValidCanTablesFillTheirSlots) {
  const std::string k11 = "2.0A (11bits)", k29 = "2.0B (29bits)";
  // A fixed seed makes the 40 rounds the same on every run, so a failing round can be replayed.
  std::mt19937 rng(6);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    struct Can {
      std::uint32_t id;
      bool extended;
      int dimension;
      std::vector<int> bytes;
      std::uint32_t time;
    };
    auto randomRows = [&rng] {
      // 0 to 250 rows, so the slot after the last one always exists and the empty-slot check below
      // always runs.
      std::vector<Can> rows(rng() % 251);
      for (Can& c : rows) {
        c.extended = rng() % 2;
        // Identifiers stay below 2^11 or 2^29, so bit 31 can only come from the 29-bit flag.
        c.id = static_cast<std::uint32_t>(rng() % (c.extended ? 0x20000000u : 0x800u));
        c.dimension = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < c.dimension; ++k) c.bytes.push_back(static_cast<int>(rng() % 2000));
        c.time = static_cast<std::uint32_t>(rng() % 60000);
      }
      return rows;
    };
    auto cells = [&](const Can& c) {
      std::vector<std::string> bytes;
      for (int b : c.bytes) bytes.push_back(std::to_string(b));
      std::ostringstream id;
      id << "0x" << std::hex << std::uppercase << c.id;
      return canRow(id.str(), c.extended ? k29 : k11, std::to_string(c.dimension), bytes, std::to_string(c.time));
    };
    const std::vector<Can> rx = randomRows(), tx = randomRows();
    std::vector<Row> rxRows, txRows;
    for (const Can& c : rx) rxRows.push_back(cells(c));
    // The DataChange flag follows i % 2 and the Time flag follows i % 3, so all four combinations
    // of flags occur.
    for (std::size_t i = 0; i < tx.size(); ++i) {
      Row r = cells(tx[i]);
      r.pop_back();
      r.insert(
          r.end(),
          {{"DataChange", i % 2 ? "Y" : "N"}, {"Time", i % 3 ? "Y" : "N"}, {"Time_ms", std::to_string(tx[i].time)}});
      txRows.push_back(r);
    }
    ProjectInMemory p;
    p.set("CAN_Define_Receive.xml", tableXml("Receive_CAN", rxRows));
    p.set("CAN_Define_Transmit.xml", tableXml("Transmit_CAN", txRows));
    for (int type : {6, 10}) {
      SCOPED_TRACE(type);
      const Bytes b = buildCanGateway(type, p);
      for (int half = 0; half < 2; ++half) {
        const std::vector<Can>& rows = half ? tx : rx;
        for (std::size_t i = 0; i < rows.size(); ++i) {
          const Can& c = rows[i];
          // Receive row i sits at 32 x i and transmit row i at 8192 + 32 x i.
          const std::size_t at = half * 8192 + 32 * i;
          EXPECT_EQ(u32At(b, at), c.id | (c.extended ? 0x80000000u : 0u));
          // The timeout of a receive row is at +8, and the Time_ms of a transmit row is at +4.
          EXPECT_EQ(u32At(b, at + (half ? 4 : 8)), c.time);
          // The dimension byte is at +14, just after the transmit flags at +13.
          EXPECT_EQ(b[at + 14], c.dimension);
          for (int k = 0; k < 8; ++k)
            EXPECT_EQ(u16At(b, at + 16 + 2 * static_cast<std::size_t>(k)),
                      k < c.dimension ? static_cast<std::uint32_t>(c.bytes[static_cast<std::size_t>(k)]) : 0xFFFFu);
          if (half) {
            // 0x02 comes from DataChange and 0x04 from Time, matching how the rows were built
            // above.
            EXPECT_EQ(b[at + 13], (i % 2 ? 0x02 : 0) | (i % 3 ? 0x04 : 0));
          }
        }
        // A table filling all 256 slots has no next slot in its own direction; for receive rows
        // that next slot would be transmit slot 256.
        if (rows.size() < 256) {
          EXPECT_EQ(u32At(b, half * 8192 + 32 * rows.size()), 0u);  // the next slot is empty
        }
      }
      // The counts must equal the random table sizes, including 0 for an empty table.
      const std::size_t counts[2][2] = {{16384 + 136, 16384 + 144}, {32768 + 308, 32768 + 312}};
      EXPECT_EQ(u32At(b, counts[type == 10][0]), rx.size());
      EXPECT_EQ(u32At(b, counts[type == 10][1]), tx.size());
      EXPECT_TRUE(findImage(type)->dump({{"bank.bin", "bank.bin", b}}, DumpFormat::Text).ok) << dumpOf(type, b);
    }
  }
}
