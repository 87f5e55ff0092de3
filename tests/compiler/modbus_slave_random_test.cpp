// Random projects of the Modbus slave gateways (types 0, 1 and 7) as their
// editors allow them: every build gives banks its dump finds consistent, with
// each frame and each register where the layout puts it; and damaged banks
// never bring the dumps down.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "compiler/bank.hpp"
#include "compiler_test_util.hpp"
#include "shell/projects.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// A generated receive row. bytes() is its share of the receive data: count for a transport
// protocol frame, otherwise 8. It drives the byte budget and the data offsets that the checks
// expect.
struct RxFrame {
  int dataPage, pgn, source;
  bool tp;
  int start, count;  // transport protocol only
  bool cancel;
  int bytes() const { return tp ? count : 8; }
};

// A generated transmit row. numByte stays 8 unless hasNumByte, and its running sum gives the type
// 7 transmit offsets.
struct TxFrame {
  int priority, dataPage, pgn, source;
  int numByte;  // 8 unless the table carries its own count
  bool timed;   // type 0
  int timer;
  bool hasNumByte;  // type 7: the byte-budget table (device kind 1)
};

// One register mapping. frame counts from 0, and a hi or lo of 0 means that part is not placed at
// any offset.
struct SlaveRegister {
  int frame, index, hi, lo, write;
};

struct SlaveProject {
  ProductType type = 0;
  int kind = 0;  // type 7
  std::vector<RxFrame> rx;
  std::vector<TxFrame> tx;
  std::vector<SlaveRegister> rxMap, txMap;
};

// Uniform draw in the closed range lo..hi, which needs lo <= hi. For example, pick(rng, 0, 3) == 0
// is true one time in four.
int pick(std::mt19937& rng, int lo, int hi) {
  return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
}

// Draws up to 300 registers, each with a register index not yet in used, so indexes are distinct
// within one mapping. With no frames it returns none, because no frame index could be drawn.
std::vector<SlaveRegister> registers(std::mt19937& rng, const std::vector<int>& frameBytes, std::set<int>& used) {
  std::vector<SlaveRegister> out;
  if (frameBytes.empty()) return out;
  const int n = pick(rng, 0, 300);
  for (int i = 0; i < n; ++i) {
    SlaveRegister r{};
    r.frame = pick(rng, 0, static_cast<int>(frameBytes.size()) - 1);
    do r.index = pick(rng, 0, 65535);
    while (!used.insert(r.index).second);
    // Parts range from 0 to the frame's byte count inclusive. For a single frame that is 0 to 8.
    r.hi = pick(rng, 0, frameBytes[static_cast<std::size_t>(r.frame)]);
    r.lo = pick(rng, 0, frameBytes[static_cast<std::size_t>(r.frame)]);
    r.write = pick(rng, 0, 1);
    out.push_back(r);
  }
  return out;
}

// Within the editors' limits: 250 rows per table, the receive byte budget of
// the byte-budget table (types 1 and 7 of kind 1), the transmit budget of
// type 7 of kind 1, and distinct register indexes per mapping.
SlaveProject randomProject(std::mt19937& rng, ProductType type) {
  SlaveProject p;
  p.type = type;
  if (type == 7) p.kind = pick(rng, 0, 1);
  const bool budget = type == 1 || (type == 7 && p.kind == 1);
  int sum = 0;
  const int rxRows = pick(rng, 0, 250);
  for (int i = 0; i < rxRows; ++i) {
    RxFrame f{pick(rng, 0, 1),     pick(rng, 0, 65535), pick(rng, 0, 255), pick(rng, 0, 3) == 0, 0, 0,
              pick(rng, 0, 1) == 1};
    if (f.tp) {
      // Type 0 start bytes begin at 1. The others allow 0, which exercises the minus-one rule of
      // type 7 in both directions.
      f.start = pick(rng, type == 0 ? 1 : 0, 60);
      f.count = pick(rng, 1, 120);
    }
    if (budget && sum + f.bytes() > 2000) break;
    sum += f.bytes();
    p.rx.push_back(f);
  }
  const int txRows = pick(rng, 0, 250);
  int txSum = 0;
  for (int i = 0; i < txRows; ++i) {
    TxFrame f{
        pick(rng, 0, 7),      pick(rng, 0, 1),     pick(rng, 0, 65535),     pick(rng, 0, type == 0 ? 239 : 255), 8,
        pick(rng, 0, 1) == 1, pick(rng, 1, 65535), type == 7 && p.kind == 1};
    if (f.hasNumByte) f.numByte = pick(rng, 1, 30);
    // Only rows with their own count take part in the 2048-byte transmit budget. Other rows add 8
    // to txSum, but it is never compared for them.
    if (f.hasNumByte && txSum + f.numByte > 2048) break;
    txSum += f.numByte;
    p.tx.push_back(f);
  }
  std::vector<int> rxBytes, txBytes;
  for (const RxFrame& f : p.rx) rxBytes.push_back(f.bytes());
  for (const TxFrame& f : p.tx) txBytes.push_back(f.numByte);
  std::set<int> usedRx, usedTx;
  p.rxMap = registers(rng, rxBytes, usedRx);
  p.txMap = registers(rng, txBytes, usedTx);
  if (type == 7)  // the packed transmit parts hold 4 bits each
    for (SlaveRegister& r : p.txMap) r.hi %= 16, r.lo %= 16;
  return p;
}

std::string s(int v) { return std::to_string(v); }

// Turns a generated project into the XML files that the editors would write. Type 7 uses a second
// naming scheme (g2) for attributes, element names and the map encodings.
ProjectInMemory files(const SlaveProject& p) {
  const ProductType t = p.type;
  const bool g2 = t == 7;
  ProjectInMemory m;
  // Only type 7 gets a ParGen.xml. The values are valid numbers for every element it requires, and
  // Device_Type selects the kind.
  if (t == 7)
    m.set("ParGen.xml", settingsXml({{"Device_Type", s(p.kind)},
                                     {"BaudRateCAN", "5"},
                                     {"TimeOut_Data", "2"},
                                     {"TO_ModReg", "0"},
                                     {"Peer_to_Peer", "0"},
                                     {"IP1", "192"},
                                     {"IP2", "168"},
                                     {"IP3", "0"},
                                     {"IP4", "10"},
                                     {"SN1", "255"},
                                     {"SN2", "255"},
                                     {"SN3", "255"},
                                     {"SN4", "0"},
                                     {"PORT", "502"}}));
  std::vector<Row> rx, tx, rxMap, txMap;
  for (const RxFrame& f : p.rx) {
    Row r = {{"DataPage", s(f.dataPage)},
             {"PGN", s(f.pgn)},
             {g2 ? "ID_DEV" : "SourceAddress", s(f.source)},
             {g2 ? "MultiFrame" : "TransportProtocol", f.tp ? "Y" : "N"},
             {"StartByte", f.tp ? s(f.start) : ""},
             {g2 ? "NByte" : "NumBytes", f.tp ? s(f.count) : ""},
             {g2 ? "Delete" : "CancelData", f.cancel ? "Y" : "N"}};
    // Budget types carry the on-request attributes as well.
    if (t == 1 || (t == 7 && p.kind == 1)) {
      r.push_back({"OnRequest", "N"});
      r.push_back({"OnReq_Time", "1000"});
    }
    r.push_back({"Mnemonic", "m"});
    rx.push_back(r);
  }
  for (const TxFrame& f : p.tx) {
    Row r = {{"Priority", s(f.priority)},
             {g2 ? "DP" : "DataPage", s(f.dataPage)},
             {"PGN", s(f.pgn)},
             {g2 ? "ID_DEV" : "SourceAddress", s(f.source)}};
    if (t == 0) {
      r.push_back({"TransmitionType", f.timed ? "On Timer" : "On Data Change"});
      r.push_back({"SendTimer", f.timed ? s(f.timer) : ""});
    } else if (t == 1 || f.hasNumByte) {
      r.push_back({"NumByte", s(f.numByte)});
      r.push_back({"OnRequest", "N"});
      r.push_back({"DataChange", f.timed ? "N" : "Y"});
      r.push_back({"OnTimer", f.timed ? "Y" : "N"});
      r.push_back({"OnTimer_Time", s(f.timer)});
    }
    r.push_back({"Mnemonic", ""});
    tx.push_back(r);
  }
  for (const SlaveRegister& r : p.rxMap)
    rxMap.push_back(g2 ? Row{{"Index", s(r.index)}, {"NrPdo", s(r.frame + 1)}, {"PosComp", s(r.hi * 65536 + r.lo)}}
                       : Row{{"Num_Frame", s(r.frame)},
                             {"Mod_Index", s(r.index)},
                             {"Byte_HiPart", s(r.hi)},
                             {"Byte_LoPart", s(r.lo)}});
  for (const SlaveRegister& r : p.txMap)
    txMap.push_back(g2 ? Row{{"Index", s(r.index)},
                             {"NrPdo", s(r.frame + 1)},
                             {"PosComp", s(r.hi * 16 + r.lo)},
                             {"Write_J1939", s(r.write)},
                             {"Byte_HiPart", s(r.hi)},
                             {"Byte_LoPart", s(r.lo)}}
                       : Row{{"Num_Frame", s(r.frame)},
                             {"Mod_Index", s(r.index)},
                             {"Byte_HiPart", s(r.hi)},
                             {"Byte_LoPart", s(r.lo)},
                             {"Send_on_Write", s(r.write)}});
  // The file name comes from the product type. Types 1 and 7 use their own element names, and the
  // transmit table of type 1 uses ReceiveNMEA2000 too.
  m.set(projectFileName(t, ProjectFile::J1939Receive), tableXml(g2       ? "COBID"
                                                                : t == 1 ? "ReceiveNMEA2000"
                                                                         : "ReceiveJ1939",
                                                                rx));
  m.set(projectFileName(t, ProjectFile::J1939Transmit), tableXml(g2       ? "COBID"
                                                                 : t == 1 ? "ReceiveNMEA2000"
                                                                          : "TransmitJ1939",
                                                                 tx));
  m.set(projectFileName(t, ProjectFile::DefineJ1939Rec), tableXml(g2 ? "RInfoCob" : "DefineRecJ1939", rxMap));
  m.set(projectFileName(t, ProjectFile::DefineJ1939Tra), tableXml(g2 ? "TInfoCob" : "DefineTransJ1939", txMap));
  return m;
}

// Running sum of bytes() over the receive rows. Frames of 8, 30 and 8 bytes give offsets 0, 8 and
// 38.
std::vector<std::uint32_t> rxOffsets(const SlaveProject& p) {
  std::vector<std::uint32_t> out;
  std::uint32_t o = 0;
  for (const RxFrame& f : p.rx) {
    out.push_back(o);
    o += static_cast<std::uint32_t>(f.bytes());
  }
  return out;
}

// Type 0 layout: a 2048-byte block, then receive and transmit rows of 16 bytes, then receive and
// transmit maps of 12 bytes. The exact size shows nothing follows the last table.
void checkType0(const SlaveProject& p, const Bytes& b) {
  const std::size_t rxAt = 2048, txAt = rxAt + 16 * p.rx.size(), rmAt = txAt + 16 * p.tx.size(),
                    tmAt = rmAt + 12 * p.rxMap.size();
  ASSERT_EQ(b.size(), tmAt + 12 * p.txMap.size());
  const auto offsets = rxOffsets(p);
  for (std::size_t i = 0; i < p.rx.size(); ++i) {
    const RxFrame& f = p.rx[i];
    const std::size_t at = rxAt + 16 * i;
    // Identifier = (dataPage * 65536 + pgn) * 256 + source. For example, page 0, PGN 0xFEF1,
    // source 1 gives 0x00FEF101.
    EXPECT_EQ(u32At(b, at), static_cast<std::uint32_t>((f.dataPage * 65536 + f.pgn) * 256 + f.source));
    EXPECT_EQ(u16At(b, at + 4), static_cast<std::uint32_t>(f.tp ? f.start : 0));
    EXPECT_EQ(u16At(b, at + 6), static_cast<std::uint32_t>(f.bytes()));
    EXPECT_EQ(u16At(b, at + 10), offsets[i]);
    // Bit 0 marks transport protocol, bit 1 marks cancel.
    EXPECT_EQ(b[at + 12], (f.tp ? 1 : 0) | (f.cancel ? 2 : 0));
  }
  for (std::size_t i = 0; i < p.tx.size(); ++i) {
    const TxFrame& f = p.tx[i];
    const std::size_t at = txAt + 16 * i;
    // Transmit identifiers set bit 31 and put the priority above the data page: priority * 4 +
    // dataPage.
    EXPECT_EQ(u32At(b, at), 0x80000000u | static_cast<std::uint32_t>(
                                              ((f.priority * 4 + f.dataPage) * 65536 + f.pgn) * 256 + f.source));
    EXPECT_EQ(u16At(b, at + 8), static_cast<std::uint32_t>(f.timed ? f.timer : 0));
    // Type 0 transmit frames take fixed 8-byte slots.
    EXPECT_EQ(u16At(b, at + 10), 8 * i);
    // 8 for a timed frame, 4 for one sent on data change.
    EXPECT_EQ(b[at + 12], f.timed ? 8 : 4);
  }
  for (std::size_t i = 0; i < p.rxMap.size(); ++i) {
    const SlaveRegister& r = p.rxMap[i];
    const std::size_t at = rmAt + 12 * i;
    EXPECT_EQ(u16At(b, at), static_cast<std::uint32_t>(r.index));
    EXPECT_EQ(u16At(b, at + 2), static_cast<std::uint32_t>(r.hi));
    EXPECT_EQ(u16At(b, at + 4), static_cast<std::uint32_t>(r.lo));
    EXPECT_EQ(u16At(b, at + 6), offsets[static_cast<std::size_t>(r.frame)]);
  }
  for (std::size_t i = 0; i < p.txMap.size(); ++i) {
    const SlaveRegister& r = p.txMap[i];
    const std::size_t at = tmAt + 12 * i;
    EXPECT_EQ(u16At(b, at + 6), static_cast<std::uint32_t>(8 * r.frame));
    EXPECT_EQ(b[at + 8], r.write);
    EXPECT_EQ(b[at + 9], r.frame);
  }
}

// Types 1 and 7 share the layout of bank.bin: 32-byte receive records from 0, transmit records
// from 8192, 8-byte receive map entries from 16384, transmit map entries from 49152, and counts in
// the parameter block at 81920.
void checkBankTcp(const SlaveProject& p, const Bytes& b) {
  ASSERT_EQ(b.size(), 83968u);
  const auto offsets = rxOffsets(p);
  std::vector<std::uint32_t> txOffsets;
  std::uint32_t o = 0;
  for (std::size_t i = 0; i < p.tx.size(); ++i) {
    // Type 7 packs transmit data by each frame's own byte count. Type 1 uses 8-byte slots.
    txOffsets.push_back(p.type == 7 ? o : static_cast<std::uint32_t>(8 * i));
    o += static_cast<std::uint32_t>(p.tx[i].numByte);
  }
  for (std::size_t i = 0; i < p.rx.size(); ++i) {
    const RxFrame& f = p.rx[i];
    const std::size_t at = 32 * i;
    EXPECT_EQ(u32At(b, at), static_cast<std::uint32_t>((f.dataPage * 65536 + f.pgn) * 256 + f.source));
    // Type 7 stores StartByte minus one and keeps 0 as 0.
    const int start = f.tp ? (p.type == 7 && f.start > 0 ? f.start - 1 : f.start) : 0;
    EXPECT_EQ(u16At(b, at + 6), static_cast<std::uint32_t>(start));
    EXPECT_EQ(u16At(b, at + 8), static_cast<std::uint32_t>(f.bytes()));
    EXPECT_EQ(u16At(b, at + 10), offsets[i]);
  }
  for (std::size_t i = 0; i < p.tx.size(); ++i) {
    const TxFrame& f = p.tx[i];
    const std::size_t at = 8192 + 32 * i;
    EXPECT_EQ(u32At(b, at),
              static_cast<std::uint32_t>(((f.priority * 4 + f.dataPage) * 65536 + f.pgn) * 256 + f.source));
    EXPECT_EQ(u16At(b, at + 8), static_cast<std::uint32_t>(f.numByte));
    EXPECT_EQ(u16At(b, at + 10), txOffsets[i]);
  }
  // A part of 0 stays 0. Any other part is added to the frame's data offset, so offset 16 with
  // part 2 gives 18.
  auto position = [](std::uint32_t offset, int part) {
    return part == 0 ? 0u : offset + static_cast<std::uint32_t>(part);
  };
  for (std::size_t i = 0; i < p.rxMap.size(); ++i) {
    const SlaveRegister& r = p.rxMap[i];
    const std::size_t at = 16384 + 8 * i;
    EXPECT_EQ(u16At(b, at), static_cast<std::uint32_t>(r.index));
    EXPECT_EQ(u16At(b, at + 2), static_cast<std::uint32_t>(r.frame));
    EXPECT_EQ(u16At(b, at + 4), position(offsets[static_cast<std::size_t>(r.frame)], r.hi));
    EXPECT_EQ(u16At(b, at + 6), position(offsets[static_cast<std::size_t>(r.frame)], r.lo));
  }
  for (std::size_t i = 0; i < p.txMap.size(); ++i) {
    const SlaveRegister& r = p.txMap[i];
    const std::size_t at = 49152 + 8 * i;
    // Bit 15 carries the write flag above the frame index, so frame 3 with write set gives 0x8003.
    EXPECT_EQ(u16At(b, at + 2), static_cast<std::uint32_t>(r.frame | (r.write ? 0x8000 : 0)));
    EXPECT_EQ(u16At(b, at + 4), position(txOffsets[static_cast<std::size_t>(r.frame)], r.hi));
    EXPECT_EQ(u16At(b, at + 6), position(txOffsets[static_cast<std::size_t>(r.frame)], r.lo));
  }
  EXPECT_EQ(u32At(b, 81920 + 144), p.rx.size());
  EXPECT_EQ(u32At(b, 81920 + 148), p.tx.size());
  EXPECT_EQ(u32At(b, 81920 + 260), p.rxMap.size());
  EXPECT_EQ(u32At(b, 81920 + 264), p.txMap.size());
}

// Checks the two extra type 7 banks. The identifier list is sorted, but the data records keep
// table order.
void checkPacked(const SlaveProject& p, const Bytes& pg, const Bytes& data) {
  std::vector<std::uint32_t> ids;
  for (const RxFrame& f : p.rx)
    ids.push_back(static_cast<std::uint32_t>((f.dataPage * 65536 + f.pgn) * 256 + f.source));
  std::sort(ids.begin(), ids.end());
  // The counts sit at odd offsets and are read as unaligned 16-bit values.
  EXPECT_EQ(u16At(pg, 15), p.rx.size());
  EXPECT_EQ(u16At(pg, 17), p.rxMap.size());
  EXPECT_EQ(u16At(pg, 63), p.tx.size());
  EXPECT_EQ(u16At(pg, 65), p.txMap.size());
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(u32At(pg, 500 + 4 * i), ids[i]);
  const auto offsets = rxOffsets(p);
  for (std::size_t i = 0; i < p.rx.size(); ++i) {
    const RxFrame& f = p.rx[i];
    // Receive records are 11 bytes each from byte 0 of bank_data.bin.
    const std::size_t at = 11 * i;
    EXPECT_EQ(u16At(data, at + 1), static_cast<std::uint32_t>(f.pgn));
    EXPECT_EQ(data[at + 4], f.tp ? 1 : 0);
    EXPECT_EQ(u16At(data, at + 5), static_cast<std::uint32_t>(f.tp ? f.start : 0));
    EXPECT_EQ(u16At(data, at + 9), offsets[i]);
    // One cancel bit per row, from byte 19 upward. Row 10 uses bit 2 of byte 20.
    EXPECT_EQ((pg[19 + i / 8] >> (i % 8)) & 1, f.cancel ? 1 : 0);
  }
  for (std::size_t i = 0; i < p.tx.size(); ++i) {
    const TxFrame& f = p.tx[i];
    // This layout differs from bank.bin: source in the low byte, PGN above it, data page at bit 24
    // and priority at bit 26.
    EXPECT_EQ(u32At(data, 5000 + 4 * i),
              static_cast<std::uint32_t>(f.source) + static_cast<std::uint32_t>(f.dataPage) * (1u << 24) +
                  static_cast<std::uint32_t>(f.priority) * (1u << 26) + static_cast<std::uint32_t>(f.pgn) * 256u);
  }
  for (std::size_t i = 0; i < p.rxMap.size(); ++i) {
    const SlaveRegister& r = p.rxMap[i];
    const std::size_t at = 10000 + 8 * i;
    EXPECT_EQ(u16At(data, at + 2), offsets[static_cast<std::size_t>(r.frame)]);
    EXPECT_EQ(u16At(data, at + 4), static_cast<std::uint32_t>(r.hi));
    EXPECT_EQ(u16At(data, at + 6), static_cast<std::uint32_t>(r.lo));
  }
  for (std::size_t i = 0; i < p.txMap.size(); ++i) {
    const SlaveRegister& r = p.txMap[i];
    // Transmit map records are 5 bytes from 40000: frame counting from 1, the packed nibbles, and
    // the write flag.
    const std::size_t at = 40000 + 5 * i;
    EXPECT_EQ(data[at + 2], r.frame + 1);
    EXPECT_EQ(data[at + 3], r.hi * 16 + r.lo);
    EXPECT_EQ(data[at + 4], r.write);
  }
}

}  // namespace

TEST(ModbusSlaveImages, RandomValidProjectsGiveConsistentBanks) {
  // A fixed seed makes every failure repeat. The types draw from one shared generator, so each
  // project depends on all the draws before it.
  std::mt19937 rng(12);
  for (int round = 0; round < 25; ++round) {
    for (ProductType type : {0, 1, 7}) {
      SCOPED_TRACE("type " + std::to_string(type) + " round " + std::to_string(round));
      const SlaveProject p = randomProject(rng, type);
      const BankSet banks = Build_Bank(files(p), type);
      std::vector<BankInput> inputs;
      for (const BankFile& b : banks) inputs.push_back({b.name, b.name, b.bytes});
      const DumpReport report = findImage(type)->dump(inputs, DumpFormat::Text);
      // The dump must accept the banks before their layout is checked field by field.
      ASSERT_TRUE(report.ok) << report.output;
      if (type == 0)
        checkType0(p, bank(banks, "bank.bin"));
      else
        checkBankTcp(p, bank(banks, "bank.bin"));
      if (type == 7) checkPacked(p, bank(banks, "bank_pg.bin"), bank(banks, "bank_data.bin"));
    }
  }
}

TEST(ModbusSlaveImages, DamagedBanksNeverBringTheDumpsDown) {
  std::mt19937 rng(3);
  for (ProductType type : {0, 1, 7}) {
    // One random project per type. Each of the 200 rounds damages fresh copies of its banks.
    const BankSet banks = Build_Bank(files(randomProject(rng, type)), type);
    for (int i = 0; i < 200; ++i) {
      std::vector<BankInput> inputs;
      for (const BankFile& b : banks) {
        BankInput in{b.name, b.name, b.bytes};
        // Overwrites up to six random bytes. The empty check guards the modulo against a bank of
        // size zero.
        for (int k = 0; k < 6 && !in.bytes.empty(); ++k)
          in.bytes[rng() % in.bytes.size()] = static_cast<std::uint8_t>(rng());
        // In one round of three, the bank is also cut or grown to a random size below its length
        // plus 64.
        if (rng() % 3 == 0) in.bytes.resize(rng() % (in.bytes.size() + 64));
        inputs.push_back(std::move(in));
      }
      // Both output formats must return some text for every damaged input rather than fail without
      // output.
      EXPECT_FALSE(findImage(type)->dump(inputs, DumpFormat::Text).output.empty());
      EXPECT_FALSE(findImage(type)->dump(inputs, DumpFormat::Json).output.empty());
    }
  }
}
