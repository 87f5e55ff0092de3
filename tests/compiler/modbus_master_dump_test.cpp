#include "compiler/modbus_master_dump.hpp"

#include <gtest/gtest.h>

#include <random>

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
  for (const char* part : {"J1939 bit rate (bit/s)", "500000", "checksum @2044: 1464 stored, 1464 computed, ok",
                           "transmit frame 1 @0x00050060", "defaults 01 02 03 04 05 06 07 08",
                           "write request 2 @0x000500F4", "write multiple registers", "point 2 (17): high byte 3, low byte 4",
                           "read request 2", "byte 31, bit 8", "banks consistent"})
    EXPECT_TRUE(contains(text, part)) << part << "\n" << text;

  const std::string json = dumpJson(d);
  for (const char* part : {"\"product_type\":5", "\"checksum\":{\"stored\":1464,\"computed\":1464,\"ok\":true}",
                           "\"map\":[[1,2],[3,4],[0,0]]", "\"identifier\":33475105", "\"ok\":true",
                           "\"default_values\":\"FF 00 10 10 11 07 09 0A\""})
    EXPECT_TRUE(contains(json, part)) << part << "\n" << json;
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
  p.set("Modbus_Read_Req.xml",
        tableXml("ModbusWriteRequest", {{{"SlaveID", "1"}, {"Type", "Holding Register"}, {"Address", "0"},
                                         {"NPoint", "24571"}, {"PollTime", "100"}, {"MaxError", "0"}}}));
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
