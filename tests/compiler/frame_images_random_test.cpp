// Random projects of the frame-table gateways (types 3, 8 and 9) as their
// editors allow them: every build gives banks its dump finds consistent,
// with each row's identifier, byte count and data offset where the layout
// puts them; and damaged banks never bring the dumps down.
#include <gtest/gtest.h>

#include <random>

#include "compiler/bank.hpp"
#include "compiler_test_util.hpp"
#include "shell/projects.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

struct RandomFrame {
  int dataPage, pgn, source, bytes;  // bytes 0: single frame
  // Counted as the table shows it: from 1 in type 9 and from 0 otherwise. It is used only when
  // bytes > 0.
  int start;
};

std::string receiveXml(ProductType type, const std::vector<RandomFrame>& frames) {
  // Type 9 names its columns differently. Odd PGNs get the cancel/delete flag so flagged and
  // unflagged rows both occur.
  const bool cob = type == 9;
  std::vector<Row> rows;
  for (const RandomFrame& f : frames) {
    const bool tp = f.bytes > 0;
    rows.push_back({{"DataPage", std::to_string(f.dataPage)},
                    {"PGN", std::to_string(f.pgn)},
                    {cob ? "ID_DEV" : "SourceAddress", std::to_string(f.source)},
                    {cob ? "MultiFrame" : "TransportProtocol", tp ? "Y" : "N"},
                    {"StartByte", tp ? std::to_string(f.start) : ""},
                    {cob ? "NByte" : "NumBytes", tp ? std::to_string(f.bytes) : ""},
                    {cob ? "Delete" : "CancelData", f.pgn % 2 ? "Y" : "N"},
                    {"OnRequest", "N"},
                    {"OnReq_Time", "1000"},
                    {"Mnemonic", "m"}});
  }
  return tableXml(cob ? "COBID" : "ReceiveNMEA2000", rows);
}

// Frames within the editor's limits: 250 rows (30 in type 8) and the byte budget.
std::vector<RandomFrame> randomFrames(std::mt19937& rng, ProductType type) {
  // The modulo gives 0 to 250 rows, or 0 to 30 in type 8.
  const int rows = static_cast<int>(rng() % (type == 8 ? 31 : 251));
  const int budget = type == 8 ? 244 : 2000;
  std::vector<RandomFrame> frames;
  int sum = 0;
  for (int i = 0; i < rows; ++i) {
    // Frames start as single frames; about one in four is then made multi-frame.
    RandomFrame f{static_cast<int>(rng() % 2), static_cast<int>(rng() % 65536), static_cast<int>(rng() % 256), 0, 0};
    if (rng() % 4 == 0) {
      f.bytes = 1 + static_cast<int>(rng() % 40);
      // Type 9's starts begin at 1 so that its one-based StartByte never drops below 0 in the
      // slot.
      f.start = (type == 9 ? 1 : 0) + static_cast<int>(rng() % 10);
    }
    // A single frame counts 8 bytes. Generation stops at the first frame that would exceed the
    // budget, so 2000 allows at most 250 single frames.
    const int cost = f.bytes ? f.bytes : 8;
    if (sum + cost > budget) break;
    sum += cost;
    frames.push_back(f);
  }
  return frames;
}

}  // namespace

TEST(FrameImages, RandomValidProjectsGiveConsistentBanks) {
  std::mt19937 rng(11);
  for (int round = 0; round < 60; ++round) {
    for (ProductType type : {3, 8, 9}) {
      SCOPED_TRACE("type " + std::to_string(type) + " round " + std::to_string(round));
      const std::vector<RandomFrame> frames = randomFrames(rng, type);
      ProjectInMemory p;
      // projectFileName gives each type's own receive-table file name.
      p.set(projectFileName(type, ProjectFile::J1939Receive), receiveXml(type, frames));
      if (type == 8) {
        // Type 8 also gets a transmit table of up to 30 identical rows.
        std::vector<Row> tx(
            rng() % 31,
            Row{{"Priority", "6"}, {"DataPage", "0"}, {"PGN", "65280"}, {"SourceAddress", "128"}, {"NumByte", "8"}});
        p.set("J1939_Transmit.xml", tableXml("ReceiveNMEA2000", tx));
      }
      const BankSet banks = Build_Bank(p, type);
      std::vector<BankInput> inputs;
      for (const BankFile& b : banks) inputs.push_back({b.name, b.name, b.bytes});
      const DumpReport report = findImage(type)->dump(inputs, DumpFormat::Text);
      // Every generated project must build and dump without a reported problem before its bytes
      // are checked.
      ASSERT_TRUE(report.ok) << report.output;

      // Image A (types 3 and 9) and type 8: one 32-byte slot per frame after the parameter block.
      const Bytes& a = banks.front().bytes;
      // The frame count sits at 180 in type 8 and at 404 otherwise. In every type, slots begin at
      // 2048.
      ASSERT_EQ(u32At(a, type == 8 ? 180 : 404), frames.size());
      std::uint32_t offset = 0;
      for (std::size_t i = 0; i < frames.size(); ++i) {
        const RandomFrame& f = frames[i];
        const std::size_t at = 2048 + 32 * i;
        // Data page in bit 24, PGN in bits 8 to 23 and source in the low byte; page 1, PGN 0xF004
        // and source 3 give 0x01F00403.
        EXPECT_EQ(u32At(a, at), static_cast<std::uint32_t>(f.source + f.pgn * 256 + f.dataPage * 16777216));
        // Type 9 stores its one-based start minus one; the other types store it as typed.
        EXPECT_EQ(u16At(a, at + 6), f.bytes ? static_cast<std::uint32_t>(type == 9 ? f.start - 1 : f.start) : 0u);
        EXPECT_EQ(u16At(a, at + 8), static_cast<std::uint32_t>(f.bytes ? f.bytes : 8));
        // The data offset is the running sum of byte counts, with 8 for each single frame.
        EXPECT_EQ(u16At(a, at + 10), offset);
        offset += f.bytes ? f.bytes : 8;
      }
      if (type == 9) {  // image B: 8 + 11 per record, no settings file
        const Bytes& b = banks.back().bytes;
        ASSERT_EQ(b.size(), 8 + 11 * frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
          // Generated PGNs stay below 65536, so their low 16 bits are the whole value. Image B
          // keeps the start as typed, unlike image A.
          EXPECT_EQ(u16At(b, 8 + 11 * i + 1), static_cast<std::uint32_t>(frames[i].pgn));
          EXPECT_EQ(u16At(b, 8 + 11 * i + 5), static_cast<std::uint32_t>(frames[i].bytes ? frames[i].start : 0));
        }
      }
    }
  }
}

// Uses fixed seeds so failures repeat. Each bank gets up to six random byte writes and, one time
// in three, a resize that can empty it, shorten it or extend it.
TEST(FrameImages, DamagedBanksNeverBringTheDumpsDown) {
  std::mt19937 rng(5);
  for (ProductType type : {3, 8, 9}) {
    ProjectInMemory p;
    p.set(projectFileName(type, ProjectFile::J1939Receive), receiveXml(type, randomFrames(rng, type)));
    // One settings file is used for every type, so type 9's image B includes a settings section
    // that the damage can hit.
    p.set("ParGen.xml", settingsXml({{"BaudRateCAN", "5"},
                                     {"TimeOut_Data", "1"},
                                     {"Peer_to_Peer", "1"},
                                     {"Filter_FECA", "0"},
                                     {"TimeOut_FECA", "5"},
                                     {"IP1", "1"},
                                     {"IP2", "2"},
                                     {"IP3", "3"},
                                     {"IP4", "4"},
                                     {"SN1", "255"},
                                     {"SN2", "0"},
                                     {"SN3", "0"},
                                     {"SN4", "0"},
                                     {"PORT", "1"},
                                     {"Protocol", "0"}}));
    const BankSet banks = Build_Bank(p, type);
    for (int i = 0; i < 300; ++i) {
      std::vector<BankInput> inputs;
      for (const BankFile& b : banks) {
        BankInput in{b.name, b.name, b.bytes};
        for (int k = 0; k < 6 && !in.bytes.empty(); ++k)
          in.bytes[rng() % in.bytes.size()] = static_cast<std::uint8_t>(rng());
        if (rng() % 3 == 0) in.bytes.resize(rng() % (in.bytes.size() + 64));
        inputs.push_back(std::move(in));
      }
      // Both formats must return a report for any damaged set rather than end the test.
      EXPECT_FALSE(findImage(type)->dump(inputs, DumpFormat::Text).output.empty());
      EXPECT_FALSE(findImage(type)->dump(inputs, DumpFormat::Json).output.empty());
    }
  }
}
