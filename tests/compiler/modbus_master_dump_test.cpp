#include "compiler/modbus_master_dump.hpp"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "compiler/bank.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;
using namespace tessaro::modbus_master;

namespace {

struct Fixture {
  DumpInput b1, b2;
  Fixture() {
    BankSet banks = Build_Bank(ProjectFolder(dataDir() / "full"), 5);
    b1 = {"bank1.bin", banks[0].bytes};
    b2 = {"bank2.bin", banks[1].bytes};
  }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(BankDump, DecodesEveryEntryOfTheFixture) {
  Fixture f;
  BankDump d = decodeBanks(f.b1, f.b2);
  EXPECT_TRUE(d.ok()) << dumpText(d);
  ASSERT_TRUE(d.bank1 && d.bank2);
  EXPECT_EQ(d.bank1->words[kJ1939BitRate], 500000u);
  EXPECT_EQ(d.bank1->storedChecksum, 1464u);
  ASSERT_EQ(d.bank2->receive.size(), 3u);
  ASSERT_EQ(d.bank2->transmit.size(), 4u);
  ASSERT_EQ(d.bank2->writes.size(), 3u);
  ASSERT_EQ(d.bank2->reads.size(), 3u);
  EXPECT_EQ(d.bank2->receive[1].identifier, 0x01FECA21u);
  EXPECT_EQ(d.bank2->transmit[0].flags, 0x31);
  EXPECT_EQ(d.bank2->writes[1].map, (std::vector<MapPoint>{{1, 2}, {3, 4}, {0, 0}}));
  EXPECT_EQ(d.bank2->reads[2].function, 1);

  const std::string text = dumpText(d);
  for (const char* part :
       {"J1939 bit rate (bit/s)", "500000", "checksum @2044: 1464 stored, 1464 computed, ok",
        "transmit frame 1 @0x00050060", "defaults 01 02 03 04 05 06 07 08", "write request 2 @0x000500F4",
        "write multiple registers", "point 2 (17): high byte 3, low byte 4", "read request 2", "byte 31, bit 8",
        "banks consistent"})
    EXPECT_TRUE(contains(text, part)) << part << "\n" << text;

  const std::string json = dumpJson(d);
  for (const char* part : {"\"product_type\":5", "\"checksum\":{\"stored\":1464,\"computed\":1464,\"ok\":true}",
                           "\"map\":[[1,2],[3,4],[0,0]]", "\"identifier\":33475105", "\"ok\":true",
                           "\"default_values\":\"FF 00 10 10 11 07 09 0A\""})
    EXPECT_TRUE(contains(json, part)) << part << "\n" << json;
}

BankDump decodeFixture() {
  Fixture f;
  return decodeBanks(f.b1, f.b2);
}

using FrameFields = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, unsigned, unsigned, unsigned,
                               unsigned, unsigned>;
FrameFields fields(const FrameView& f) {
  return {f.address, f.identifier, f.word4, f.word8, f.dataOffset, f.startByte, f.byteCount, f.multiPacket, f.flags};
}

using RequestFields = std::tuple<std::uint32_t, std::uint32_t, unsigned, unsigned, unsigned, unsigned, unsigned,
                                 std::uint32_t, std::uint32_t, std::vector<MapPoint>>;
RequestFields fields(const RequestView& q) {
  return {q.address, q.mapAddress, q.slaveId,  q.function, q.modbusAddress,
          q.points,  q.flags,      q.pollTime, q.maxError, q.map};
}

// The dump reads back every field the way the builder packs it: each entry of
// the hand-computed fixture project, field by field.
TEST(BankDump, EveryFieldOfTheFixtureReadsBackAsPacked) {
  const BankDump d = decodeFixture();
  ASSERT_TRUE(d.ok()) << dumpText(d);
  ASSERT_TRUE(d.bank1 && d.bank2);

  const std::uint32_t words[22] = {500000, 2000,    0, 32,      19200, 2,       500, 50,      0,  0,  0,
                                   3,      0x50000, 4, 0x50060, 3,     0x500E0, 3,   0x5011C, 32, 31, 500000};
  for (std::size_t i = 0; i < 22; ++i) EXPECT_EQ(d.bank1->words[i], words[i]) << "word " << i;

  // address, identifier, offset 4, offset 8, data offset, start byte, bytes, multi-packet, flags
  const FrameFields receive[] = {
      {0x50000, 0x00FEF103, 0xFFFFFFFF, 2000, 0, 0, 8, 0, 0},
      {0x50020, 0x01FECA21, 0xFFFFFFFF, 0, 8, 2, 20, 1, 0},
      {0x50040, 0x00F00400, 0xFFFFFFFF, 0, 28, 3, 4, 0, 0},
  };
  const FrameFields transmit[] = {
      {0x50060, 0x18FF1080, 100, 0xFFFFFFFF, 0, 0, 8, 0, 0x31},
      {0x50080, 0x0DFF2081, 0, 0xFFFFFFFF, 8, 0, 12, 1, 0x51},
      {0x500A0, 0x1CFEF582, 0, 0xFFFFFFFF, 20, 0, 8, 0, 0x01},
      {0x500C0, 0x18FF3083, 0, 0xFFFFFFFF, 28, 0, 3, 0, 0x01},
  };
  ASSERT_EQ(d.bank2->receive.size(), std::size(receive));
  ASSERT_EQ(d.bank2->transmit.size(), std::size(transmit));
  for (std::size_t i = 0; i < std::size(receive); ++i) EXPECT_EQ(fields(d.bank2->receive[i]), receive[i]) << i;
  for (std::size_t i = 0; i < std::size(transmit); ++i) EXPECT_EQ(fields(d.bank2->transmit[i]), transmit[i]) << i;

  // address, map address, slave, function, Modbus address, points, flags, poll time, max errors, map
  const RequestFields writes[] = {
      {0x500E0, 0x50158, 1, 6, 100, 1, 0x01, 1000, 3, {{1, 2}}},
      {0x500F4, 0x5015C, 2, 16, 16, 3, 0x02, 0, 0, {{1, 2}, {3, 4}, {0, 0}}},
      {0x50108, 0x50168, 3, 15, 5, 2, 0x03, 250, 10, {{9, 1}, {9, 8}}},
  };
  const RequestFields reads[] = {
      {0x5011C, 0x50170, 1, 4, 300, 2, 0, 200, 5, {{1, 2}, {3, 4}}},
      {0x50130, 0x50178, 247, 2, 0, 1, 0, 100, 1, {{31, 8}}},
      {0x50144, 0x5017C, 4, 1, 7, 2, 0, 1000, 2, {{20, 1}, {0, 0}}},
  };
  ASSERT_EQ(d.bank2->writes.size(), std::size(writes));
  ASSERT_EQ(d.bank2->reads.size(), std::size(reads));
  for (std::size_t i = 0; i < std::size(writes); ++i) EXPECT_EQ(fields(d.bank2->writes[i]), writes[i]) << i;
  for (std::size_t i = 0; i < std::size(reads); ++i) EXPECT_EQ(fields(d.bank2->reads[i]), reads[i]) << i;
}

TEST(BankDump, TextNamesTheIdentifierPartsAndDefaultsOfEachFrame) {
  const std::string text = dumpText(decodeFixture());
  for (const char* line : {
           "receive frame 1 @0x00050000: identifier 0x00FEF103 (priority 0, data page 0, PGN 0xFEF1, source 3), data "
           "offset 0, "
           "start byte 0, bytes 8, transport protocol no, cancel time-out 2000 ms\n",
           "receive frame 2 @0x00050020: identifier 0x01FECA21 (priority 0, data page 1, PGN 0xFECA, source 33), data "
           "offset 8, "
           "start byte 2, bytes 20, transport protocol yes, cancel time-out 0 ms\n",
           "transmit frame 1 @0x00050060: identifier 0x18FF1080 (priority 6, data page 0, PGN 0xFF10, source 128), "
           "data offset 0, bytes 8, multi-packet no, flags 0x31 (enabled, on timer, on data change), period 100 ms, "
           "defaults 01 02 03 04 05 06 07 08\n",
           "transmit frame 2 @0x00050080: identifier 0x0DFF2081 (priority 3, data page 1, PGN 0xFF20, source 129), "
           "data offset 8, bytes 12, multi-packet yes, flags 0x51 (enabled, on timer, on request), period 0 ms, "
           "defaults none\n",
           "transmit frame 3 @0x000500A0: identifier 0x1CFEF582 (priority 7, data page 0, PGN 0xFEF5, source 130), "
           "data offset 20, bytes 8, multi-packet no, flags 0x01 (enabled), period 0 ms, "
           "defaults FF 00 10 10 11 07 09 0A\n",
           "write request 3 @0x00050108: slave 3, function 15 (write multiple coils), address 5, points 2, "
           "flags 0x03 (on change, on command), poll time 250 ms, max errors 10, map @0x00050168\n",
           "    point 1 (5): byte 9, bit 1\n",
           "read request 1 @0x0005011C: slave 1, function 4 (read input registers), address 300, points 2, "
           "flags 0x00 (none), poll time 200 ms, max errors 5, map @0x00050170\n",
           "    point 2 (301): high byte 3, low byte 4\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(BankDump, ReportsInconsistentBanks) {
  struct Case {
    const char* name;
    void (*damage)(Fixture&);
    const char* problem;
  } cases[] = {
      {"checksum", [](Fixture& f) { f.b1.bytes[100] = 1; }, "checksum 1464 stored, 1465 computed"},
      {"short bank1", [](Fixture& f) { f.b1.bytes.resize(4000); }, "4000 bytes, expected 4096"},
      {"truncated bank2", [](Fixture& f) { f.b2.bytes.resize(200); }, "cannot hold the entries"},
      {"truncated map", [](Fixture& f) { f.b2.bytes.resize(380); }, "runs past the end"},
      {"extra bytes", [](Fixture& f) { f.b2.bytes.push_back(0); }, "1 bytes after the last map entry"},
      {"moved table", [](Fixture& f) { f.b1.bytes[56] = 0x70; }, "word 14"},
      {"moved map", [](Fixture& f) { f.b2.bytes[224] = 0x5C; }, "write request 1 has its map at 0x0005015C"},
  };
  for (const auto& c : cases) {
    Fixture f;
    c.damage(f);
    BankDump d = decodeBanks(f.b1, f.b2);
    EXPECT_FALSE(d.ok()) << c.name;
    bool found = false;
    for (const auto& p : d.problems) found |= contains(p, c.problem);
    EXPECT_TRUE(found) << c.name << "\n" << dumpText(d);
  }
  Fixture f;
  EXPECT_FALSE(decodeBanks(std::nullopt, f.b2).ok());
}

// A bank2 whose entries agree with bank1 but that runs past the device's
// bank2 area (0x50000 up to bank1 at 0x68000) is flagged; one that fills the
// area exactly is not.
TEST(BankDump, FlagsABank2LargerThanItsDeviceArea) {
  ProjectInMemory p;
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {{{"SlaveID", "1"},
                                                                {"Type", "Holding Register"},
                                                                {"Address", "0"},
                                                                {"NPoint", "24571"},
                                                                {"PollTime", "100"},
                                                                {"MaxError", "0"}}}));
  BankSet banks = Build_Bank(p, 5);
  DumpInput b1{"bank1.bin", banks[0].bytes}, b2{"bank2.bin", banks[1].bytes};
  ASSERT_EQ(b2.bytes.size(), 98304u);
  EXPECT_TRUE(decodeBanks(b1, b2).ok()) << dumpText(decodeBanks(b1, b2));

  // One point more: the request entry and its map grow together.
  b2.bytes[8] = static_cast<std::uint8_t>(24572 & 0xFF);
  b2.bytes[9] = static_cast<std::uint8_t>(24572 >> 8);
  b2.bytes.insert(b2.bytes.end(), 4, 0);
  BankDump d = decodeBanks(b1, b2);
  ASSERT_EQ(d.problems.size(), 1u) << dumpText(d);
  EXPECT_TRUE(contains(d.problems[0], "98308 bytes; the device holds at most 98304 bytes")) << d.problems[0];
}

TEST(BankDump, ArbitraryBytesNeverCrash) {
  std::mt19937 rng(7);
  Fixture f;
  for (int i = 0; i < 300; ++i) {
    DumpInput b1 = f.b1, b2 = f.b2;
    for (int k = 0; k < 8; ++k) {
      b1.bytes[rng() % 88] = static_cast<std::uint8_t>(rng());
      if (!b2.bytes.empty()) b2.bytes[rng() % b2.bytes.size()] = static_cast<std::uint8_t>(rng());
    }
    b2.bytes.resize(rng() % 600);
    BankDump d = decodeBanks(b1, b2);
    EXPECT_FALSE(dumpText(d).empty());
    EXPECT_FALSE(dumpJson(d).empty());
  }
}

}  // namespace
