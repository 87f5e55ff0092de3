// Random projects that the Modbus TCP master's windows accept, saved as the
// windows save them, must build; every entry of the banks is checked against
// the row it came from.
#include <gtest/gtest.h>

#include <random>

#include "compiler/bank.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/tcp_master_layout.hpp"
#include "compiler_test_util.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/tcp_master_alarms.hpp"
#include "tables/tcp_master_requests.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// The product type whose image is built from two banks, the same type the image test builds.
constexpr ProductType kType = 2;

// Seeded mt19937, so each seed always produces the same project.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}
  // Both bounds are included.
  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // True in about percent of calls, since between(1, 100) is at most percent that often.
  bool chance(int percent) { return between(1, 100) <= percent; }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(between(0, static_cast<int>(v.size()) - 1))];
  }
  // A number as a user may type it: decimal or hexadecimal.
  std::string number(int v) {
    // Only non-negative values are written in hex, one time in five, with uppercase digits such as
    // "0x1F".
    if (v >= 0 && chance(20)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
      return buf;
    }
    return std::to_string(v);
  }
  // The two other texts besides "Y" and "N" are a lowercase "y" and an empty cell.
  std::string flag() { return pick(std::vector<std::string>{"Y", "N", "", "y"}); }

 private:
  std::mt19937 rng_;
};

// What the build must write for one request. startBit -1 stands for an empty cell, which the build
// writes as 0.
struct TcpRequest {
  std::uint32_t ip = 0;
  int port = 0, slave = 0, address = 0, points = 0, poll = 0, maxError = 0, position = 0;
  int startBit = -1;  // -1: left empty
  std::string type;
  bool onChange = false, swap = false;
};

struct TcpFrame {
  std::uint32_t identifier = 0;
  int start = 0, bytes = 0;
  bool multiPacket = false;
};

struct TcpAlarm {
  int position = 0, bit = 0, spn = 0, fmi = 0, cm = 0, ver = 4;
  std::array<int, 8> lamps{};
};

struct TcpProject {
  bool dm1 = false, peerToPeer = false;
  int timeoutS = 0;
  std::vector<TcpFrame> receive, transmit;
  std::vector<TcpRequest> reads, dm1Reads, writes;
  std::vector<TcpAlarm> alarms;
};

// Input Status is a bit type only for reads; the write tables offer just Coil Status and Holding
// Register.
bool isBitType(const std::string& type, bool write) {
  return type == "Coil Status" || (!write && type == "Input Status");
}

TcpRequest randomRequest(Generator& g, bool write, int positions) {
  TcpRequest q;
  q.type = write ? g.pick<std::string>({"Coil Status", "Holding Register"})
                 : g.pick<std::string>({"Coil Status", "Input Status", "Holding Register", "Input Register"});
  const bool bits = isBitType(q.type, write);
  // The first byte drawn ends up as the most significant octet.
  for (int i = 0; i < 4; ++i) q.ip = q.ip << 8 | static_cast<std::uint32_t>(g.between(0, 255));
  q.port = g.chance(50) ? 502 : g.between(1, 65535);
  q.slave = g.between(1, 247);
  q.address = g.between(0, 65535);
  // Point limits per kind: 2000 bit reads, 1968 bit writes, 125 register reads, 123 register
  // writes. Reads need a poll time of at least 1; writes may use 0.
  q.points = g.between(1, bits ? (write ? 1968 : 2000) : (write ? 123 : 125));
  q.poll = g.between(write ? 0 : 1, 100000000);
  q.maxError = g.between(0, 100000000);
  q.position = g.between(0, positions - 1);
  // A bit request always gets a Start Bit; a register request leaves it empty half the time.
  q.startBit = bits || g.chance(50) ? g.between(0, 7) : -1;
  q.onChange = write && g.chance(50);
  q.swap = g.chance(50);
  return q;
}

std::vector<std::string> requestCells(Generator& g, const TcpRequest& q, bool write) {
  std::string ip;
  // Dotted decimal from the most significant byte down, matching q.ip as built in randomRequest.
  for (int i = 3; i >= 0; --i) ip += std::to_string(q.ip >> (8 * i) & 0xFF) + (i ? "." : "");
  std::vector<std::string> cells = {
      ip, g.number(q.port), g.number(q.slave), q.type, g.number(q.address), g.number(q.points), g.number(q.poll)};
  // OnChange exists only in the write table; when off it is saved as "N" or left empty.
  if (write) cells.push_back(q.onChange ? "Y" : g.pick<std::string>({"N", ""}));
  cells.insert(cells.end(),
               {g.number(q.maxError), std::to_string(q.position), q.startBit < 0 ? "" : std::to_string(q.startBit),
                q.swap ? g.pick<std::string>({"Y", "y"}) : "N", "request"});
  return cells;
}

// Fills the table's grid, checks that its window accepts it, and saves it as
// the window's OK does.
void saveAccepted(const TableSchema& schema, const TableValidator& validate,
                  const std::vector<std::vector<std::string>>& rows, const std::filesystem::path& dir) {
  TableGrid grid(schema);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      grid.setCell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
  static const TextTable texts;
  const auto error = validate(grid, texts, kType);
  // An ASSERT here only leaves this helper, so the caller must check HasFatalFailure.
  ASSERT_FALSE(error) << schema.window << ": " << error->message;
  ASSERT_TRUE(saveTable(schema, grid, kType, dir / projectFileName(kType, schema.file)));
}

TcpProject writeRandomProject(Generator& g, const std::filesystem::path& dir) {
  TcpProject p;
  p.dm1 = g.chance(50);
  p.peerToPeer = g.chance(30);
  p.timeoutS = g.between(0, 255);
  // J1939_TIMEOUT is written from 0 to 255 seconds.
  EXPECT_TRUE(writeFileAtomic(dir / "ParGen.xml", settingsXml({{"J1939_Send_DM1", p.dm1 ? "1" : "0"},
                                                               {"J1939_PEER_TO_PEER", p.peerToPeer ? "1" : "0"},
                                                               {"J1939_TIMEOUT", std::to_string(p.timeoutS)}})));

  std::vector<std::vector<std::string>> rows;
  for (int i = g.between(0, 12); i > 0; --i) {
    const int dp = g.between(0, 1), pgn = g.between(0, 65535), sa = g.between(0, 255);
    const bool tp = g.chance(30);
    TcpFrame f;
    // Receive identifier: data page << 16 | PGN, shifted up by 8 with the source address as the
    // low byte unless peer-to-peer is on, in which case that byte stays 0.
    f.identifier = (static_cast<std::uint32_t>(dp) << 16 | static_cast<std::uint32_t>(pgn)) << 8 |
                   (p.peerToPeer ? 0u : static_cast<std::uint32_t>(sa));
    std::string start, count;
    // Multi-packet frames have a start of 0–100 and 1–200 bytes.
    if (tp) {
      f.start = g.between(0, 100);
      f.bytes = g.between(1, 200);
      start = g.number(f.start);
      count = g.number(f.bytes);
    } else if (g.chance(40)) {
      f.start = 0;
      f.bytes = 8;
    } else {
      f.start = g.between(0, 7);
      // The byte count is kept so that start + bytes never exceeds 8.
      f.bytes = g.between(1, 8 - f.start);
      start = g.number(f.start);
      count = g.number(f.bytes);
    }
    f.multiPacket = tp;
    p.receive.push_back(f);
    rows.push_back({std::to_string(dp), g.number(pgn), g.number(sa), tp ? "Y" : "N", start, count, g.flag(), ""});
  }
  saveAccepted(receiveJ1939_803Schema(kType), validateReceiveJ1939_803, rows, dir);

  rows.clear();
  for (int i = g.between(0, 12); i > 0; --i) {
    const int pri = g.between(0, 7), dp = g.between(0, 1), pgn = g.between(0, 65535), sa = g.between(0, 239);
    TcpFrame f;
    // Transmit identifier: priority << 26 | data page << 24 | PGN << 8 | source; the source
    // address stays at 239 or below.
    f.identifier = static_cast<std::uint32_t>(pri) << 26 | static_cast<std::uint32_t>(dp) << 24 |
                   static_cast<std::uint32_t>(pgn) << 8 | static_cast<std::uint32_t>(sa);
    f.bytes = g.chance(70) ? g.between(1, 8) : g.between(9, 1785);
    // More than 8 bytes makes the frame multi-packet.
    f.multiPacket = f.bytes > 8;
    p.transmit.push_back(f);
    const bool timer = g.chance(50);
    rows.push_back({g.number(pri), std::to_string(dp), g.number(pgn), g.number(sa), g.number(f.bytes), g.flag(),
                    g.flag(), timer ? "Y" : "N", timer ? std::to_string(g.between(1, 65535)) : "", "", ""});
  }
  saveAccepted(transmitJ1939_803Schema(kType), validateTransmitJ1939_803, rows, dir);

  auto requests = [&](std::vector<TcpRequest>& out, bool write, int positions, int most, const TableSchema& schema,
                      const TableValidator& validate) {
    std::vector<std::vector<std::string>> cells;
    // Between 0 and most requests, each recorded as expected and saved as cells.
    for (int i = g.between(0, most); i > 0; --i) {
      out.push_back(randomRequest(g, write, positions));
      cells.push_back(requestCells(g, out.back(), write));
    }
    saveAccepted(schema, validate, cells, dir);
  };
  const ProjectFiles files = Set_Files(kType, dir);
  // How many read positions there are depends on whether DM1 sending is on; Set_Files gives the
  // project file names the read window's validator checks against.
  requests(p.reads, false, readPositionCount(p.dm1), 25, modbusReadRequestSchemaInProject(kType, files),
           [&files](const TableGrid& grid, const TextTable& t, ProductType type) {
             return validateModbusReadRequestInProject(grid, t, type, files);
           });
  requests(p.dm1Reads, false, tessaro::kDm1DataBytes, 10, modbusReadRequestDM1Schema(kType),
           validateModbusReadRequestDM1);
  requests(p.writes, true, tessaro::kDataAreaBytes, 25, modbusWriteRequestSchema(kType), validateModbusWriteRequest);

  rows.clear();
  for (int i = g.between(0, 15); i > 0; --i) {
    TcpAlarm a;
    a.position = g.between(0, 99);
    a.bit = g.between(0, 7);
    a.spn = g.between(0, 524287);
    a.fmi = g.between(0, 31);
    a.cm = g.between(0, 1);
    // A version is drawn only when CM is 1; with CM 0 it is always 4.
    a.ver = a.cm == 0 ? 4 : g.between(1, 3);
    for (int& l : a.lamps) l = g.between(0, 3);
    p.alarms.push_back(a);
    std::vector<std::string> r = {std::to_string(a.position), std::to_string(a.bit), g.number(a.spn), g.number(a.fmi),
                                  std::to_string(a.cm),       std::to_string(a.ver)};
    for (int l : a.lamps) r.push_back(std::to_string(l));
    r.push_back("alarm");
    rows.push_back(r);
  }
  saveAccepted(defineDM1Schema(kType), validateDefineDM1, rows, dir);
  return p;
}

std::uint32_t expectedDataBytes(const TcpRequest& q, std::uint32_t function) {
  // Bit reads give one byte per 8 points, rounded up; register reads give 2 bytes per point modulo
  // 256, as 125 gives 250 and 200 gives 144.
  if (function == 1 || function == 2) return static_cast<std::uint32_t>((q.points + 7) / 8);
  return static_cast<std::uint32_t>(q.points % 256 * 2 % 256);
}

std::uint32_t expectedFunction(const TcpRequest& q, bool write) {
  // Writing a single point uses the single-write functions 5 or 6; more points use 15 or 16.
  if (write) return q.type == "Coil Status" ? (q.points == 1 ? 5 : 15) : (q.points == 1 ? 6 : 16);
  if (q.type == "Coil Status") return 1;
  if (q.type == "Input Status") return 2;
  return q.type == "Holding Register" ? 3 : 4;
}

std::uint32_t expectedTroubleCode(const TcpAlarm& a) {
  const auto s = static_cast<std::uint32_t>(a.spn);
  const std::uint32_t fmi = static_cast<std::uint32_t>(a.fmi) << 8;
  // Method 0: SPN low byte in bits 24–31, middle byte in bits 16–23, top 3 bits in bits 13–15, and
  // FMI << 8.
  const std::uint32_t method0 = (s & 0xFF) << 24 | (s >> 8 & 0xFF) << 16 | (s >> 16 & 7) << 13 | fmi;
  if (a.cm == 0) return method0;
  // Versions 1 and 2 place (SPN / 2048) % 256 and (SPN / 8) % 256 in opposite byte orders, with
  // SPN % 8 at bit 13 and 0x80 for CM 1. Version 3 keeps the method-0 layout and only adds 0x80.
  if (a.ver == 1) return (s >> 11 & 0xFF) << 24 | (s >> 3 & 0xFF) << 16 | (s & 7) << 13 | fmi | 0x80;
  if (a.ver == 2) return (s >> 3 & 0xFF) << 24 | (s >> 11 & 0xFF) << 16 | (s & 7) << 13 | fmi | 0x80;
  return method0 | 0x80;
}

}  // namespace

TEST(TcpMasterRandomProjects, WhatTheWindowsAcceptBuildsEntryForEntry) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator g(seed);
    TempDir dir;
    const TcpProject p = writeRandomProject(g, dir.path());
    // A failed window validation or save leaves a fatal failure in the helper, and building then
    // would only report follow-on errors.
    if (::testing::Test::HasFatalFailure()) return;
    const BankSet banks = Build_Bank(ProjectFolder(dir.path()), kType);
    const Bytes& b1 = bank(banks, "bank1.bin");
    const Bytes& b2 = bank(banks, "bank2.bin");
    ASSERT_EQ(b1.size(), tcp_master::kBank1Size);
    ASSERT_EQ(b2.size(), tcp_master::kBank2Size);

    std::uint32_t sum = 0;
    // The checksum is the 32-bit sum of every bank1 byte before it.
    for (std::size_t i = 0; i < tcp_master::kChecksumOffset; ++i) sum += b1[i];
    EXPECT_EQ(u32At(b1, tcp_master::kChecksumOffset), sum);
    // Flag bit 1 is peer-to-peer and bit 4 is DM1 sending.
    EXPECT_EQ(u32At(b1, tcp_master::kJ1939Flags), (p.peerToPeer ? 1u : 0u) | (p.dm1 ? 4u : 0u));

    // Requests: read, then DM1 read (only while DM1 sending is on), then write.
    struct Expected {
      const TcpRequest* q;
      bool write, dm1;
    };
    std::vector<Expected> expected;
    for (const TcpRequest& q : p.reads) expected.push_back({&q, false, false});
    if (p.dm1)
      for (const TcpRequest& q : p.dm1Reads) expected.push_back({&q, false, true});
    for (const TcpRequest& q : p.writes) expected.push_back({&q, true, false});
    // The total counts every request placed, while the read count counts only the ordinary reads.
    EXPECT_EQ(u32At(b1, tcp_master::kRequestCount), expected.size());
    EXPECT_EQ(u32At(b1, tcp_master::kReadCount), p.reads.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("request " + std::to_string(i + 1));
      const TcpRequest& q = *expected[i].q;
      const std::size_t at = tcp_master::kRequestsOffset + i * tcp_master::kRequestEntrySize;
      const std::uint32_t function = expectedFunction(q, expected[i].write);
      EXPECT_EQ(u16At(b1, at + tcp_master::kReqPosition),
                static_cast<std::uint32_t>(q.position + (expected[i].dm1 ? 1900 : 0)));
      // An empty Start Bit is expected as 0.
      EXPECT_EQ(u16At(b1, at + tcp_master::kReqStartBit), static_cast<std::uint32_t>(q.startBit < 0 ? 0 : q.startBit));
      EXPECT_EQ(u32At(b1, at + tcp_master::kReqPollTime), static_cast<std::uint32_t>(q.poll));
      EXPECT_EQ(u8At(b1, at + tcp_master::kReqSlaveId), static_cast<std::uint32_t>(q.slave));
      EXPECT_EQ(u8At(b1, at + tcp_master::kReqFunction), function);
      EXPECT_EQ(u16At(b1, at + tcp_master::kReqAddress), static_cast<std::uint32_t>(q.address));
      EXPECT_EQ(u16At(b1, at + tcp_master::kReqPoints), static_cast<std::uint32_t>(q.points));
      EXPECT_EQ(u16At(b1, at + tcp_master::kReqPort), static_cast<std::uint32_t>(q.port));
      EXPECT_EQ(u32At(b1, at + tcp_master::kReqIp), q.ip);
      EXPECT_EQ(u32At(b1, at + tcp_master::kReqMaxError), static_cast<std::uint32_t>(q.maxError));
      // Writes always carry 0 data bytes.
      EXPECT_EQ(u8At(b1, at + tcp_master::kReqDataBytes), expected[i].write ? 0u : expectedDataBytes(q, function));
      EXPECT_EQ(u8At(b1, at + tcp_master::kReqFlags), (q.onChange ? 1u : 0u) | (q.swap ? 2u : 0u));
      // Bytes 20–23, 28 and 29 of each entry are never written.
      for (std::size_t k : {20, 21, 22, 23, 28, 29}) EXPECT_EQ(b1[at + k], 0) << k;
    }
    for (std::size_t i = tcp_master::kRequestsOffset + expected.size() * tcp_master::kRequestEntrySize; i < b1.size();
         ++i)
      ASSERT_EQ(b1[i], 0) << i;

    // Frames.
    EXPECT_EQ(u32At(b1, tcp_master::kReceiveCount), p.receive.size());
    EXPECT_EQ(u32At(b1, tcp_master::kTransmitCount), p.transmit.size());
    // The data offset at +12 is the running sum of the byte counts of earlier frames in the same
    // table. The start at +14 is 0 for every transmit frame. Unused slots hold 0xFFFFFFFF and, at
    // byte 30, 1 for transmit and 0 for receive.
    auto frames = [&](const std::vector<TcpFrame>& list, std::size_t offset, bool transmit) {
      std::uint32_t data = 0;
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::size_t at = offset + 32 * i;
        EXPECT_EQ(u32At(b2, at), list[i].identifier) << i;
        EXPECT_EQ(u16At(b2, at + 12), data) << i;
        EXPECT_EQ(u16At(b2, at + 14), transmit ? 0u : static_cast<std::uint32_t>(list[i].start)) << i;
        EXPECT_EQ(u16At(b2, at + 16), static_cast<std::uint32_t>(list[i].bytes)) << i;
        EXPECT_EQ(u16At(b2, at + 28), list[i].multiPacket ? 1u : 0u) << i;
        data += static_cast<std::uint32_t>(list[i].bytes);
      }
      for (std::size_t i = list.size(); i < tcp_master::kFrameSlots; ++i) {
        const std::size_t at = offset + 32 * i;
        ASSERT_EQ(u32At(b2, at), 0xFFFFFFFFu) << i;
        ASSERT_EQ(u8At(b2, at + 30), transmit ? 1u : 0u) << i;
      }
    };
    frames(p.receive, tcp_master::kReceiveOffset, false);
    frames(p.transmit, tcp_master::kTransmitOffset, true);

    // DM1 alarms, only while DM1 sending is on.
    const std::size_t alarms = p.dm1 ? p.alarms.size() : 0;
    EXPECT_EQ(u32At(b1, tcp_master::kAlarmCount), alarms);
    for (std::size_t i = 0; i < alarms; ++i) {
      const TcpAlarm& a = p.alarms[i];
      const std::size_t at = tcp_master::kAlarmsOffset + 16 * i;
      // Alarm positions carry the same 1900 offset as DM1 reads.
      EXPECT_EQ(u16At(b2, at), static_cast<std::uint32_t>(a.position + 1900));
      EXPECT_EQ(u8At(b2, at + 2), static_cast<std::uint32_t>(a.bit));
      EXPECT_EQ(u32At(b2, at + 4), expectedTroubleCode(a)) << a.spn << " " << a.cm << " " << a.ver;
      for (std::size_t l = 0; l < 8; ++l) EXPECT_EQ(u8At(b2, at + 8 + l), static_cast<std::uint32_t>(a.lamps[l]));
    }
    for (std::size_t i = tcp_master::kAlarmsOffset + 16 * alarms; i < b2.size(); ++i) ASSERT_EQ(b2[i], 0) << i;

    // Each random image must also pass every consistency check of the dump.
    const DumpReport dump =
        findImage(kType)->dump({{"bank1.bin", "b1", b1}, {"bank2.bin", "b2", b2}}, DumpFormat::Text);
    EXPECT_TRUE(dump.ok) << dump.output;
  }
}
