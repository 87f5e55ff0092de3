/*
 * Builds the type 5 banks of the "full" fixture project and checks what the bank dump makes of
 * them. The text and JSON reports must show the expected parts, and every packed field must read
 * back as packed, with the JSON parsed by partsOf. Damaged banks must each produce their named
 * problem instead of "banks consistent", and a bank2 one map entry too large must draw exactly one
 * problem. Random bytes must never crash the dump, and its text and JSON forms must agree on ok.
 * Each case works on its own freshly built or copied Fixture, so damage done in one case never
 * reaches another.
 */
#include "compiler/modbus_master_dump.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>

#include "compiler/bank.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// Holds the two built banks as dump inputs, bank1 first and bank2 second, in the order the dump
// expects them; each construction rebuilds the banks from the project folder.
struct Fixture {
  std::vector<BankInput> banks;
  Fixture() {
    // The tests rely on Build_Bank for type 5 returning bank1 at index 0 and bank2 at index 1.
    BankSet built = Build_Bank(ProjectFolder(dataDir() / "full"), 5);
    banks = {{"bank1.bin", "bank1.bin", built[0].bytes}, {"bank2.bin", "bank2.bin", built[1].bytes}};
  }
  // These give mutable access so a case can change bytes or sizes in place; they index by
  // position, so after the "bank1 missing" case erases the first input, b1() would refer to bank2.
  std::vector<std::uint8_t>& b1() { return banks[0].bytes; }
  std::vector<std::uint8_t>& b2() { return banks[1].bytes; }
  // Both formats dump the same inputs, which lets a test compare their ok flags directly.
  DumpReport text() const { return modbus_master::dumpBanks(banks, DumpFormat::Text); }
  DumpReport json() const { return modbus_master::dumpBanks(banks, DumpFormat::Json); }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The parts of a JSON dump by title: the part's offset, then its fields'
// values in order (or its rows' values, row after row).
std::map<std::string, std::vector<std::uint32_t>> partsOf(const std::string& json) {
  // The alternatives are a part's title with its offset, which opens a new part; a field's
  // "value"; and a rows array, which is flattened row after row, so "rows":[[1,2],[3,4]] appends
  // 1, 2, 3, 4.
  static const std::regex token(R"re("title":"([^"]*)","offset":(\d+)|"value":(\d+)|"rows":\[((?:\[[\d,]*\],?)*)\])re");
  std::map<std::string, std::vector<std::uint32_t>> parts;
  // Stays null until the first title, so values and rows that come before any titled part are
  // dropped.
  std::vector<std::uint32_t>* current = nullptr;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), token); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      // operator[] creates the entry, so a title that appeared twice would append to the same
      // vector; the offset is always the first value stored.
      current = &parts[m[1]];
      current->push_back(static_cast<std::uint32_t>(std::stoul(m[2])));
    } else if (current && m[3].matched) {
      current->push_back(static_cast<std::uint32_t>(std::stoul(m[3])));
    } else if (current && m[4].matched) {
      const std::string rows = m[4];
      static const std::regex number(R"(\d+)");
      for (auto n = std::sregex_iterator(rows.begin(), rows.end(), number); n != std::sregex_iterator(); ++n)
        current->push_back(static_cast<std::uint32_t>(std::stoul(n->str())));
    }
  }
  return parts;
}

// Every listed fragment must appear verbatim, aligned columns and line breaks included, so a
// change in column width or wording fails here.
TEST(BankDump, ShowsEveryPartOfTheFixture) {
  const Fixture f;
  const DumpReport text = f.text();
  EXPECT_TRUE(text.ok) << text.output;
  for (const char* part : {
           "bank1.bin: 4096 bytes, parameter block and default transmit data\n",
           "    @0     J1939 bit rate (bit/s)                       500000\n",
           "    @56    transmit frame entries address               0x00050060\n",
           "    @2044  checksum                                     1464\n",
           "  default data of the transmit frames @2048: 15 of 2048 bytes other than 0xFF\n"
           "    @2048  01 02 03 04 05 06 07 08 FF FF FF FF FF FF FF FF\n"
           "    @2064  FF FF FF FF FF 00 10 10 11 07 09 0A FF FF FF FF\n"
           "bank2.bin: 388 bytes, frame entries, request entries and status map\n",
           "  receive frame 2 @32\n"
           "    @32    identifier                                   0x01FECA21 (priority 0, data page 1, PGN 0xFECA, "
           "source 33)\n",
           "    @126   flags (1 always, 0x10 on timer, 0x20 data change, 0x40 on request) 0x31\n"
           "           default data                                 01 02 03 04 05 06 07 08 (bank1.bin @2048)\n"
           "  transmit frame 2 @128\n",
           "           default data                                 FF 00 10 10 11 07 09 0A (bank1.bin @2068)\n",
           "  write request 3 @264\n"
           "    @264   map address                                  0x00050168\n"
           "    @268   slave                                        3\n"
           "    @269   function                                     15 (write multiple coils)\n",
           "    @274   flags                                        0x03 (on change, on command)\n",
           "    @294   flags                                        0x00 (none)\n",
           "  write request 2 map @348, 3 entries\n"
           "    @348   point 1: high byte 1, low byte 2\n"
           "    @352   point 2: high byte 3, low byte 4\n"
           "    @356   point 3: high byte 0, low byte 0\n",
           "  read request 2 map @376, 1 entry\n"
           "    @376   point 1: byte 31, bit 8\n",
           "banks consistent\n",
       })
    EXPECT_TRUE(contains(text.output, part)) << part << "\n" << text.output;
  // A frame whose default data are all blank shows none.
  EXPECT_FALSE(contains(text.output, "default data                                 FF FF")) << text.output;

  // The JSON report carries the same values as structured fields, rows and notes, and ends with an
  // empty problems list when the banks agree.
  const DumpReport json = f.json();
  EXPECT_TRUE(json.ok);
  for (const char* part :
       {"{\"product_type\":5,", "{\"name\":\"checksum\",\"offset\":2044,\"value\":1464}",
        "\"columns\":[\"high byte\",\"low byte\"],\"rows\":[[1,2],[3,4],[0,0]]",
        "\"columns\":[\"byte\",\"bit\"],\"rows\":[[31,8]]",
        "\"notes\":[{\"name\":\"default data\",\"text\":\"FF 00 10 10 11 07 09 0A (bank1.bin @2068)\"}]",
        "\"hex\":\"0102030405060708FFFF", "\"problems\":[],\"ok\":true}"})
    EXPECT_TRUE(contains(json.output, part)) << part << "\n" << json.output;
}

// The dump reads back every field the way the builder packs it: each entry of
// the hand-computed fixture project, field by field.
TEST(BankDump, EveryFieldOfTheFixtureReadsBackAsPacked) {
  // Only the JSON form is parsed, since its titles and numbers can be matched exactly, while the
  // text form pads columns and adds explanations.
  const DumpReport json = Fixture().json();
  ASSERT_TRUE(json.ok) << json.output;
  const auto parts = partsOf(json.output);
  using Values = std::vector<std::uint32_t>;

  // offset, then the 22 words and the checksum
  EXPECT_EQ(parts.at("parameter block"),
            (Values{0, 500000,  2000, 0,       32, 19200,   2, 500,     50, 0,  0,      0,
                    3, 0x50000, 4,    0x50060, 3,  0x500E0, 3, 0x5011C, 32, 31, 500000, 1464}));

  // offset, identifier, offset 4, offset 8, data offset, start byte, bytes, multi-packet, flags
  const std::map<std::string, Values> entries = {
      {"receive frame 1", {0, 0x00FEF103, 0xFFFFFFFF, 2000, 0, 0, 8, 0, 0}},
      {"receive frame 2", {32, 0x01FECA21, 0xFFFFFFFF, 0, 8, 2, 20, 1, 0}},
      {"receive frame 3", {64, 0x00F00400, 0xFFFFFFFF, 0, 28, 3, 4, 0, 0}},
      {"transmit frame 1", {96, 0x18FF1080, 100, 0xFFFFFFFF, 0, 0, 8, 0, 0x31}},
      {"transmit frame 2", {128, 0x0DFF2081, 0, 0xFFFFFFFF, 8, 0, 12, 1, 0x51}},
      {"transmit frame 3", {160, 0x1CFEF582, 0, 0xFFFFFFFF, 20, 0, 8, 0, 0x01}},
      {"transmit frame 4", {192, 0x18FF3083, 0, 0xFFFFFFFF, 28, 0, 3, 0, 0x01}},
      // offset, map address, slave, function, Modbus address, points, flags, poll time, max errors
      {"write request 1", {224, 0x50158, 1, 6, 100, 1, 0x01, 1000, 3}},
      {"write request 2", {244, 0x5015C, 2, 16, 16, 3, 0x02, 0, 0}},
      {"write request 3", {264, 0x50168, 3, 15, 5, 2, 0x03, 250, 10}},
      {"read request 1", {284, 0x50170, 1, 4, 300, 2, 0, 200, 5}},
      {"read request 2", {304, 0x50178, 247, 2, 0, 1, 0, 100, 1}},
      {"read request 3", {324, 0x5017C, 4, 1, 7, 2, 0, 1000, 2}},
      // offset, then each point's two numbers
      {"write request 1 map", {344, 1, 2}},
      {"write request 2 map", {348, 1, 2, 3, 4, 0, 0}},
      {"write request 3 map", {360, 9, 1, 9, 8}},
      {"read request 1 map", {368, 1, 2, 3, 4}},
      {"read request 2 map", {376, 31, 8}},
      {"read request 3 map", {380, 20, 1, 0, 0}},
  };
  // ASSERT stops at the first missing title, so a renamed part reports once instead of once per
  // comparison.
  for (const auto& [title, values] : entries) {
    ASSERT_TRUE(parts.count(title)) << title << "\n" << json.output;
    EXPECT_EQ(parts.at(title), values) << title;
  }
  // The default-data area and the two banks' parts, nothing more.
  EXPECT_EQ(parts.size(), entries.size() + 2);
}

// The damage lambdas capture nothing, so they convert to plain function pointers; each one breaks
// one rule and names the problem line it must cause.
TEST(BankDump, ReportsInconsistentBanks) {
  struct Case {
    const char* name;
    void (*damage)(Fixture&);
    const char* problem;
  } cases[] = {
      {"checksum", [](Fixture& f) { f.b1()[100] = 1; }, "bank1.bin: checksum 1464 stored, 1465 computed"},
      {"short bank1", [](Fixture& f) { f.b1().resize(4000); }, "bank1.bin: 4000 bytes, expected 4096"},
      {"bank1 without its block", [](Fixture& f) { f.b1().resize(100); },
       "bank1.bin: parameter block at offset 0 needs 2048 bytes, the file ends at 100"},
      {"truncated bank2", [](Fixture& f) { f.b2().resize(200); },
       "bank2.bin: 200 bytes cannot hold the entries that bank1.bin counts"},
      {"truncated map", [](Fixture& f) { f.b2().resize(380); },
       "bank2.bin: the map of read request 3 runs past the end of the file"},
      {"extra bytes", [](Fixture& f) { f.b2().push_back(0); }, "bank2.bin: 1 bytes after the last map entry"},
      {"moved table", [](Fixture& f) { f.b1()[56] = 0x70; },
       "bank1.bin: word 14 (transmit frame entries address) is 0x00050070, expected 0x00050060"},
      {"moved map", [](Fixture& f) { f.b2()[224] = 0x5C; },
       "bank2.bin: write request 1 has its map at 0x0005015C, expected 0x00050158"},
      {"bank1 missing", [](Fixture& f) { f.banks.erase(f.banks.begin()); },
       "bank2.bin cannot be decoded without bank1.bin, whose parameter block holds the entry counts"},
      {"bank1 without its counts", [](Fixture& f) { f.b1().resize(80); },
       "bank2.bin cannot be decoded without bank1.bin"},
  };
  // A fresh Fixture for each case keeps the damage of earlier cases out of later ones; both
  // formats must report failure.
  for (const auto& c : cases) {
    Fixture f;
    c.damage(f);
    const DumpReport text = f.text();
    EXPECT_FALSE(text.ok) << c.name;
    EXPECT_TRUE(contains(text.output, std::string("PROBLEM: ") + c.problem)) << c.name << "\n" << text.output;
    EXPECT_FALSE(contains(text.output, "banks consistent")) << c.name;
    const DumpReport json = f.json();
    EXPECT_FALSE(json.ok) << c.name;
    EXPECT_TRUE(contains(json.output, "\"ok\":false}")) << c.name;
  }
}

// A bank2 whose entries agree with bank1 but that runs past the device's
// bank2 area (0x50000 up to bank1 at 0x68000) is flagged; one that fills the
// area exactly is not.
TEST(BankDump, FlagsABank2LargerThanItsDeviceArea) {
  // A single read request with 24571 points makes bank2 exactly 20 + 4 x 24571 = 98304 bytes: one
  // 20-byte request entry and one 4-byte map entry per point, with no frames before it.
  ProjectInMemory p;
  p.set("Modbus_Read_Req.xml", tableXml("ModbusWriteRequest", {{{"SlaveID", "1"},
                                                                {"Type", "Holding Register"},
                                                                {"Address", "0"},
                                                                {"NPoint", "24571"},
                                                                {"PollTime", "100"},
                                                                {"MaxError", "0"}}}));
  BankSet built = Build_Bank(p, 5);
  std::vector<BankInput> banks = {{"bank1.bin", "bank1.bin", built[0].bytes},
                                  {"bank2.bin", "bank2.bin", built[1].bytes}};
  std::vector<std::uint8_t>& b2 = banks[1].bytes;
  // The size must land exactly on the limit, so the clean dump below shows that a bank2 filling
  // its area is accepted.
  ASSERT_EQ(b2.size(), 98304u);
  EXPECT_TRUE(modbus_master::dumpBanks(banks, DumpFormat::Text).ok)
      << modbus_master::dumpBanks(banks, DumpFormat::Text).output;

  // One point more: the request entry and its map grow together.
  b2[8] = static_cast<std::uint8_t>(24572 & 0xFF);
  b2[9] = static_cast<std::uint8_t>(24572 >> 8);
  // One more 4-byte map entry keeps the entry and its map consistent, giving 98308 bytes, so the
  // size is the only thing left to flag.
  b2.insert(b2.end(), 4, 0);
  const std::string text = modbus_master::dumpBanks(banks, DumpFormat::Text).output;
  std::size_t problems = 0;
  // The search resumes one byte past each match, which counts every "PROBLEM: " occurrence exactly
  // once.
  for (std::size_t at = text.find("PROBLEM: "); at != std::string::npos; at = text.find("PROBLEM: ", at + 1))
    ++problems;
  // Exactly one problem shows that the oversize is not also reported as a map or count mismatch.
  EXPECT_EQ(problems, 1u) << text;
  EXPECT_TRUE(contains(text, "PROBLEM: bank2.bin: 98308 bytes; the device holds at most 98304 bytes")) << text;
}

TEST(BankDump, ArbitraryBytesNeverCrash) {
  // A fixed seed keeps the 300 mutated inputs the same on every run, so any failure can be
  // reproduced.
  std::mt19937 rng(7);
  const Fixture f;
  for (int i = 0; i < 300; ++i) {
    // Each round copies the banks built once above instead of rebuilding them, and mutates only
    // that copy.
    Fixture g = f;
    for (int k = 0; k < 8; ++k) {
      // Only the first 88 bytes of bank1 are changed, the 22 four-byte words of the parameter
      // block, which hold the counts and addresses the bank2 decoding depends on.
      g.b1()[rng() % 88] = static_cast<std::uint8_t>(rng());
      if (!g.b2().empty()) g.b2()[rng() % g.b2().size()] = static_cast<std::uint8_t>(rng());
    }
    // The new size runs from 0 to 599 bytes against the fixture's 388, so bank2 is either cut
    // short or padded with zeros.
    g.b2().resize(rng() % 600);
    const DumpReport text = g.text(), json = g.json();
    EXPECT_FALSE(text.output.empty());
    // Whatever the bytes, the text and JSON reports must reach the same verdict.
    EXPECT_EQ(text.ok, json.ok);
  }
}

}  // namespace
