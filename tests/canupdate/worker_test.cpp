// The boot session and the worker against the in-process device model.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <thread>

#include "../common/temp_dir.hpp"
#include "canupdate/boot_protocol.hpp"
#include "canupdate/boot_session.hpp"
#include "canupdate/updater_ops.hpp"
#include "common/atomic_file.hpp"
#include "gateway_sim/model_transport.hpp"

namespace tessaro::canupdate {
namespace {

using gatewaysim::Faults;
using gatewaysim::GatewayModel;
using gatewaysim::ModelTransport;

// Keeps every line written, so tests can look at the order of commands, and
// counts the polls of the receive queue since the last line.
class RecordingTransport final : public Transport {
 public:
  explicit RecordingTransport(Transport& inner) : inner_(inner) {}
  bool setBaudRate(int b) override { return inner_.setBaudRate(b); }
  void purge(bool r, bool t) override { inner_.purge(r, t); }
  bool write(std::string_view bytes) override {
    lines.emplace_back(bytes.substr(0, bytes.size() - 2));
    polls = 0;
    return inner_.write(bytes);
  }
  std::size_t bytesQueued() override {
    ++polls;
    return inner_.bytesQueued();
  }
  std::string readAll() override { return inner_.readAll(); }
  std::vector<std::string> lines;
  int polls = 0;

 private:
  Transport& inner_;
};

std::vector<std::string> baudLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind("BAUDRATE_CAN=", 0) == 0) out.push_back(l);
  return out;
}

TEST(SearchSlave, FixedIndexAndSearchOrder) {
  struct Case {
    int index;
    std::uint32_t deviceRate;
    int expected;
  } cases[] = {
      {8, 250000, 8},    // right index
      {9, 250000, -1},   // wrong bit rate: the application never hears the request
      {-1, 250000, -1},  // not a number: tried at 250 kbit/s, counts as not found
      {0, 500000, 9},    // search
      {0, 5000, -1},     // 5 kbit/s is never tried by the search
      {1, 5000, 1},
  };
  for (const Case& c : cases) {
    GatewayModel model(c.deviceRate);
    ModelTransport link(model);
    VirtualClock clock;
    BootSession s(link, clock);
    EXPECT_EQ(s.Search_Slave(c.index), c.expected) << "index " << c.index;
    EXPECT_EQ(link.baud(), c.index == 1 || c.index == 2 ? kSlowLinkBaud : kLinkBaud);
  }
}

TEST(SearchSlave, SearchTriesTwentyKbitToOneMbitInOrder) {
  GatewayModel model(1000000 + 1);   // never answers
  ModelTransport inner(model);
  RecordingTransport link(inner);
  VirtualClock clock;
  BootSession s(link, clock);
  EXPECT_EQ(s.Search_Slave(0), -1);
  const std::vector<std::string> expected = {
      "BAUDRATE_CAN=0003D090",                            // setup at 250 kbit/s
      "BAUDRATE_CAN=00004E20", "BAUDRATE_CAN=000F4240",   // 20 kbit/s, then the boot loader's rate
      "BAUDRATE_CAN=0000C350", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=0000F424", "BAUDRATE_CAN=000F4240",
      "BAUDRATE_CAN=000186A0", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=0001E848", "BAUDRATE_CAN=000F4240",
      "BAUDRATE_CAN=0003D090", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=0007A120", "BAUDRATE_CAN=000F4240",
      "BAUDRATE_CAN=000C3500", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=000F4240"};
  EXPECT_EQ(baudLines(link.lines), expected);
  // each try gives up after 1100 empty polls of 10 ms
  EXPECT_GE(clock.nowMs(), 9 * 11000.0);
}

TEST(SearchSlave, BootEntrySequence) {
  GatewayModel model(250000);
  ModelTransport inner(model);
  RecordingTransport link(inner);
  VirtualClock clock;
  BootSession s(link, clock);
  ASSERT_EQ(s.Search_Slave(8), 8);
  const std::vector<std::string> head = {
      "DISABLE BIN MODE", "DISABLE INFO MESSAGE", "BAUDRATE_CAN=0003D090", "ENABLE CAN RXTX",
      lineMappa29(), lineMappa11(),
      "SEND_PACKET=2FFFFFFF000000000000000008", "SEND_PACKET=2FFFFFFF000000000000000008",
      "SEND_PACKET=2FFFFFFF000000000000000008", "SEND_PACKET=220559FF424F4F54424F4F5408",
      "BAUDRATE_CAN=000F4240",
      "SEND_PACKET=220550003030303030303030" "08",
      "SEND_PACKET=220550083030303530303030" "08",
      "SEND_PACKET=220559FE3034313030303030" "08"};
  EXPECT_EQ(link.lines, head);
  EXPECT_TRUE(model.inBootLoader());
}

struct Rig {
  explicit Rig(Faults f = {}, std::uint32_t rate = 250000) : model(rate, f), ops(gatewaysim::modelTransportFactory(model), clock) {}
  GatewayModel model;
  VirtualClock clock;
  UpdaterOps ops;
  TempDir dir;

  std::filesystem::path file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto p = dir.path() / name;
    EXPECT_TRUE(writeFileAtomic(p, bytes));
    return p;
  }
  void boot() {
    ASSERT_TRUE(ops.connect("sim"));
    ASSERT_EQ(ops.searchSlave(8), 8);
  }
};

std::vector<std::uint8_t> pattern(std::size_t n, int seed = 1) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return v;
}

TEST(Transfer, FirmwareOf128BytesIsThreeBlocksTheLastAllZeros) {
  Rig rig;
  rig.boot();
  auto fw = pattern(128);
  ASSERT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", fw)), TransferResult::Ok);
  EXPECT_EQ(rig.model.blockCommands(), 3);
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, 128), fw);
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress + 128, 64), std::vector<std::uint8_t>(64, 0));
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress + 192, 1)[0], 0xFF);   // nothing beyond

  // the check record: start, end, byte sum, least significant byte first
  ASSERT_TRUE(rig.ops.writeCheckRecord());
  const std::uint32_t sum = std::accumulate(fw.begin(), fw.end(), 0u);
  std::vector<std::uint8_t> expected;
  for (std::uint32_t w : {kFirmwareAddress, kFirmwareAddress + 128, sum})
    for (int b = 0; b < 4; ++b) expected.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  EXPECT_EQ(rig.model.memoryAt(kCheckRecordAddress, 12), expected);
  EXPECT_TRUE(rig.model.checkRecordWritten());
}

TEST(Transfer, BlockCountFollowsFileSize) {
  for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 4096u}) {
    Rig rig;
    rig.boot();
    auto data = pattern(size);
    ASSERT_EQ(rig.ops.writeFile(2, rig.file("bank2.bin", data)), TransferResult::Ok);
    EXPECT_EQ(rig.model.blockCommands(), static_cast<int>(size / 64 + 1)) << size;
    EXPECT_EQ(rig.model.memoryAt(kBank2Address, size), data);
    // read back the same number of whole blocks
    auto back = rig.dir.path() / "back.b79";
    ASSERT_EQ(rig.ops.readFile(2, back, static_cast<std::uint32_t>(size)), TransferResult::Ok);
    auto bytes = readFileBytes(back);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), (size / 64 + 1) * 64) << size;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin(), bytes->begin() + static_cast<long>(size)), data);
  }
}

TEST(Transfer, DroppedCorruptedAndRefusedRepliesAreRetried) {
  Faults faults[3];
  faults[0].dropEvery = 3;
  faults[1].corruptEvery = 2;
  faults[2].refuseEvery = 4;
  faults[2].busNoise = true;
  for (const Faults& f : faults) {
    Rig rig(f);
    rig.boot();
    auto fw = pattern(1000, 3);
    ASSERT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", fw)), TransferResult::Ok);
    EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, fw.size()), fw);
    auto back = rig.dir.path() / "fw.b79";
    ASSERT_EQ(rig.ops.readFile(0, back, 1000), TransferResult::Ok);
    EXPECT_EQ(readFileBytes(back)->substr(0, 1000), std::string(fw.begin(), fw.end()));
    // the check record is sent once, faults or not
    const int before = rig.model.blockCommands();
    rig.ops.writeCheckRecord();
    EXPECT_EQ(rig.model.blockCommands(), before + 1);
    EXPECT_GT(rig.model.dropped() + rig.model.corrupted() + rig.model.refused(), 0);
  }
}

TEST(Transfer, GivesUpAfterTenFailuresOfOneBlock) {
  Faults refuseAll;
  refuseAll.refuseEvery = 1;
  Rig rig(refuseAll);
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", pattern(200))), TransferResult::Failed);
  EXPECT_EQ(rig.model.blockCommands(), kBlockRetryLimit);
  EXPECT_NE(rig.ops.lastError().find("0x008000"), std::string::npos);
  EXPECT_FALSE(rig.ops.writeCheckRecord());
}

TEST(Transfer, SilentDeviceEndsTheTransferAsFailed) {
  Faults silent;
  silent.silentAfter = 2;
  Rig rig(silent);
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", pattern(640))), TransferResult::Failed);
  auto back = rig.dir.path() / "fw.b79";
  EXPECT_EQ(rig.ops.readFile(0, back, 640), TransferResult::Failed);
  EXPECT_FALSE(std::filesystem::exists(back));   // no half read-back left behind
}

TEST(Transfer, FilesThatCannotBeUsedDoNotStart) {
  Rig rig;
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.dir.path() / "missing.sim"), TransferResult::NotStarted);
  EXPECT_EQ(rig.ops.readFile(0, rig.dir.path() / "no" / "such" / "x.b79", 64), TransferResult::NotStarted);
  EXPECT_EQ(rig.model.blockCommands(), 0);
}

// The read-back file exists only once its read is complete: a read that
// never completes (here the device falls silent; in the field the program
// may be stopped at any moment) leaves no file behind, even from the worker
// alone, whose caller may never get to remove it.
TEST(Transfer, ReadBackFileExistsOnlyOnceTheReadIsComplete) {
  Faults silent;
  silent.silentAfter = 0;
  GatewayModel model(250000, silent);
  VirtualClock clock;
  TempDir dir;
  TUSB_CAN worker("sim", gatewaysim::modelTransportFactory(model), clock);
  worker.Start();
  while (worker.res_connessione() < 0) std::this_thread::yield();
  ASSERT_EQ(worker.res_connessione(), 1);
  const auto back = dir.path() / "USB2024121212000.b79";
  ASSERT_EQ(worker.read_mem_prg(0, back, 640), 1);
  EXPECT_FALSE(std::filesystem::exists(back)) << "created before any byte was read";
  while (worker.stato() != kIdle) std::this_thread::yield();
  EXPECT_EQ(worker.lastOutcome(), Outcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(back));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 0);
}

// A read-back or a file to write that cannot be used is reported with the
// file and the reason, not only as "not started".
TEST(Transfer, FilesThatCannotBeUsedSayWhy) {
  Rig rig;
  rig.boot();
  EXPECT_EQ(rig.ops.readFile(0, rig.dir.path() / "no" / "x.b79", 64), TransferResult::NotStarted);
  EXPECT_NE(rig.ops.lastError().find("read-back file cannot be created"), std::string::npos) << rig.ops.lastError();
  EXPECT_NE(rig.ops.lastError().find("x.b79"), std::string::npos) << rig.ops.lastError();
  EXPECT_NE(rig.ops.lastError().find("No such file or directory"), std::string::npos) << rig.ops.lastError();
  EXPECT_EQ(rig.ops.writeFile(0, rig.dir.path() / "missing.sim"), TransferResult::NotStarted);
  EXPECT_NE(rig.ops.lastError().find("Cannot read the file"), std::string::npos) << rig.ops.lastError();
  EXPECT_NE(rig.ops.lastError().find("missing.sim"), std::string::npos) << rig.ops.lastError();
}

// The worker itself refuses a file larger than its section (the manual
// window writes through it without the sequence's check), and a file that
// fills its section exactly is written without the block of zeros that
// would follow it into the next section.
TEST(Transfer, FilesStayInsideTheirSection) {
  Rig rig;
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("big.sim", pattern(0x48001))), TransferResult::NotStarted);
  EXPECT_NE(rig.ops.lastError().find("big.sim is 294913 bytes; the firmware section"), std::string::npos)
      << rig.ops.lastError();
  EXPECT_EQ(rig.model.blockCommands(), 0);

  const auto bank1 = rig.model.memoryAt(kBank1Address, 64);
  const auto bank2 = pattern(0x18000, 3);
  ASSERT_EQ(rig.ops.writeFile(2, rig.file("bank2.bin", bank2)), TransferResult::Ok);
  EXPECT_EQ(rig.model.blockCommands(), 0x18000 / 64);
  EXPECT_EQ(rig.model.memoryAt(kBank2Address, bank2.size()), bank2);
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, 64), bank1) << "the block of zeros went into bank 1";
  EXPECT_EQ(progressPercent(rig.ops.progress()), 100);
  const auto back = rig.dir.path() / "bank2.b79";
  ASSERT_EQ(rig.ops.readFile(2, back, static_cast<std::uint32_t>(bank2.size())), TransferResult::Ok);
  EXPECT_EQ(*readFileBytes(back), std::string(bank2.begin(), bank2.end()));
}

TEST(Transfer, NoPortNoTransfer) {
  Rig rig;
  EXPECT_FALSE(rig.ops.connect("missing"));
  EXPECT_EQ(rig.ops.searchSlave(8), -1);
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", pattern(64))), TransferResult::Failed);
}

TEST(Transfer, CancelEndsARunningTransfer) {
  Faults silent;
  silent.silentAfter = 0;
  GatewayModel model(250000, silent);
  RealClock clock(0.01);
  UpdaterOps ops(gatewaysim::modelTransportFactory(model), clock);
  TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.path() / "fw.sim", pattern(640)));
  ASSERT_TRUE(ops.connect("sim"));
  std::thread canceller([&] {
    while (ops.progress().stato == kIdle) std::this_thread::yield();
    ops.abort();
  });
  EXPECT_EQ(ops.writeFile(0, dir.path() / "fw.sim"), TransferResult::Failed);
  canceller.join();
  EXPECT_LT(model.blockCommands(), kBlockRetryLimit);
}

TEST(ProjectRecord, WriteThenReadSixteenBytes) {
  Rig rig;
  rig.boot();
  std::array<std::uint8_t, 16> record{};
  for (int i = 0; i < 16; ++i) record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_TRUE(rig.ops.writeProject(record));
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, 16), std::vector<std::uint8_t>(record.begin(), record.end()));
  auto back = rig.ops.readProject();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, record);
}

// A bus that never goes quiet: every poll finds another device's frame, so
// the two quiet polls that end a reply never come. Each reply gives up after
// kReplyPollLimit polls even though the device itself answers.
struct ChatterRig {
  explicit ChatterRig(int chatterAfter) : model(250000, [&] {
    Faults f;
    f.chatterAfter = chatterAfter;
    return f;
  }()), inner(model), link(inner), session(link, clock) {}
  GatewayModel model;
  ModelTransport inner;
  RecordingTransport link;
  VirtualClock clock;
  BootSession session;
};

TEST(ChatteringBus, BootEntryGivesUpAfterThePollLimitOfItsStatusReply) {
  ChatterRig rig(0);   // from the start
  EXPECT_EQ(rig.session.Search_Slave(8), -1);
  EXPECT_TRUE(rig.model.inBootLoader());   // the device did enter it
  EXPECT_EQ(rig.link.polls, kReplyPollLimit);
  EXPECT_TRUE(rig.session.replyNeverEnded());
}

TEST(ChatteringBus, ReadAndWriteRepliesGiveUpAfterThePollLimit) {
  const std::uint8_t block[64] = {1, 2, 3};
  const struct Case {
    const char* name;
    std::function<bool(BootSession&)> op;
  } cases[] = {
      {"read", [](BootSession& s) { return s.readBlock(kBank2Address, 64).has_value(); }},
      {"write", [&](BootSession& s) { return s.writeBlock(kBank2Address, kCmdWrite, block, 64); }},
  };
  for (const Case& c : cases) {
    ChatterRig rig(1);   // the bus chatters from the second block command on
    ASSERT_EQ(rig.session.Search_Slave(8), 8) << c.name;
    EXPECT_TRUE(c.op(rig.session)) << c.name;
    EXPECT_EQ(rig.link.polls, 3) << c.name;   // the reply, then two quiet polls
    EXPECT_FALSE(rig.session.replyNeverEnded()) << c.name;

    EXPECT_FALSE(c.op(rig.session)) << c.name;
    EXPECT_EQ(rig.model.blockCommands(), 2) << c.name;   // the device did get the command
    EXPECT_EQ(rig.link.polls, kReplyPollLimit) << c.name;
    EXPECT_TRUE(rig.session.replyNeverEnded()) << c.name;
  }
}

TEST(ChatteringBus, TransfersEndAsFailedAfterTheRetryLimit) {
  Faults f;
  f.chatterAfter = 2;
  Rig rig(f);
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", pattern(640))), TransferResult::Failed);
  EXPECT_EQ(rig.model.blockCommands(), 2 + kBlockRetryLimit);
  EXPECT_NE(rig.ops.lastError().find("0x008080 after 10 attempts; in 10 of them the bus never went quiet"), std::string::npos)
      << rig.ops.lastError();
  auto back = rig.dir.path() / "fw.b79";
  EXPECT_EQ(rig.ops.readFile(0, back, 640), TransferResult::Failed);
  EXPECT_EQ(rig.model.blockCommands(), 2 + 2 * kBlockRetryLimit);
  EXPECT_FALSE(std::filesystem::exists(back));
  EXPECT_FALSE(rig.ops.writeCheckRecord());   // sent once
  EXPECT_EQ(rig.model.blockCommands(), 3 + 2 * kBlockRetryLimit);
}

TEST(ChatteringBus, BootEntryThroughTheWorkerSaysWhy) {
  Faults f;
  f.chatterAfter = 0;
  Rig rig(f);
  ASSERT_TRUE(rig.ops.connect("sim"));
  EXPECT_EQ(rig.ops.searchSlave(8), -1);
  EXPECT_EQ(rig.ops.lastError(), "Device not found (the bus never went quiet)");
}

TEST(Progress, PercentOfTheRange) {
  EXPECT_EQ(progressPercent({6, 0x8000, 0x8000, 0x8080}), 0);
  EXPECT_EQ(progressPercent({6, 0x8040, 0x8000, 0x8080}), 50);
  EXPECT_EQ(progressPercent({6, 0x8000 + 100, 0x8000, 0x8000 + 300}), 33);
  EXPECT_EQ(progressPercent({6, 5, 5, 5}), 0);
  EXPECT_EQ(progressPercent({6, 0x80C0, 0x8000, 0x8080}), 100);   // the extra zero block
}

}  // namespace
}  // namespace tessaro::canupdate
