// The boot session and the worker against the in-process device model.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <numeric>
#include <thread>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/boot_session.hpp"
#include "canupdate/updater_ops.hpp"
#include "canupdate/usb_can.hpp"
#include "common/atomic_file.hpp"
#include "gateway_sim/model_transport.hpp"
#include "temp_dir.hpp"

namespace tessaro::canupdate {
namespace {

using gatewaysim::Faults;
using gatewaysim::GatewayModel;
using gatewaysim::ModelTransport;

// Keeps every line written, so tests can look at the order of commands, and
// counts the polls of the receive queue since the last line. The boot
// commands are kept as their character texts too, decoded from the frames'
// digits (c0 = d7d8, c1 = d5d6, c2 = d3d4, c3 = d1d2, c4 = d15d16 ...).
class RecordingTransport final : public Transport {
 public:
  // Passes every call through to `inner`, which must outlive this object, and records only what is
  // written and how often the receive queue is polled.
  explicit RecordingTransport(Transport& inner) : inner_(inner) {}
  bool setBaudRate(int b) override { return inner_.setBaudRate(b); }
  void purge(bool r, bool t) override { inner_.purge(r, t); }
  bool write(std::string_view bytes) override {
    // The last two bytes are dropped as the line terminator, so each write is assumed to be at
    // least two bytes long.
    lines.emplace_back(bytes.substr(0, bytes.size() - 2));
    // Resetting the count at every write makes `polls` the number of polls spent waiting for the
    // reply to the most recent line.
    polls = 0;
    keepCommand(lines.back());
    return inner_.write(bytes);
  }
  std::size_t bytesQueued() override {
    ++polls;
    return inner_.bytesQueued();
  }
  std::string readAll() override { return inner_.readAll(); }
  std::vector<std::string> lines;
  std::vector<std::string> commands;
  int polls = 0;

 private:
  void keepCommand(const std::string& line) {
    const std::string head = "SEND_PACKET=";
    // Only frame lines of exactly 26 characters after the head count: an 8-digit identifier, 16
    // data digits and the 2-digit length.
    if (line.rfind(head, 0) != 0 || line.size() != head.size() + 26) return;
    const std::string id = line.substr(head.size(), 8), d = line.substr(head.size() + 8, 16);
    auto ch = [&](int pos) {
      // Each pair of hex digits is one character; for example, the pair "34" gives the character
      // '4'.
      return static_cast<char>(std::stoi(d.substr(static_cast<std::size_t>(pos), 2), nullptr, 16));
    };
    // Characters go out as c3 c2 c1 c0 c7 c6 c5 c4, so c0 sits at digit position 6, c1 at 4 and so
    // on. For example, "3030313430303030" gives "41000000".
    const std::string chars = {ch(6), ch(4), ch(2), ch(0), ch(14), ch(12), ch(10), ch(8)};
    if (id == "220559FE") {
      // The closing frame's first three characters give the command length. For example,
      // "3034313030303030" decodes to "014...", so 14 characters are kept and the fill characters
      // of the last data frame are dropped.
      commands.push_back(current_.substr(0, static_cast<std::size_t>(std::stoi(chars.substr(0, 3)))));
      current_.clear();
    } else if (id.rfind("22055", 0) == 0 && id != "220559FF") {
      current_ += chars;
    }
  }

  Transport& inner_;
  std::string current_;
};

// Keeps the bit rate lines in the order they were written, so a search can be compared try by try.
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
    // The link runs at the slow rate only for indices 1 and 2, whether or not the device was
    // found.
    EXPECT_EQ(link.baud(), c.index == 1 || c.index == 2 ? kSlowLinkBaud : kLinkBaud);
  }
}

TEST(SearchSlave, SearchTriesTwentyKbitToOneMbitInOrder) {
  // 1000001 bit/s matches none of the rates the search tries, so the device never answers.
  GatewayModel model(1000000 + 1);  // never answers
  ModelTransport inner(model);
  RecordingTransport link(inner);
  VirtualClock clock;
  BootSession s(link, clock);
  EXPECT_EQ(s.Search_Slave(0), -1);
  const std::vector<std::string> expected = {
      "BAUDRATE_CAN=0003D090",                           // setup at 250 kbit/s
      "BAUDRATE_CAN=00004E20", "BAUDRATE_CAN=000F4240",  // 20 kbit/s, then the boot loader's rate
      "BAUDRATE_CAN=0000C350", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=0000F424", "BAUDRATE_CAN=000F4240",
      "BAUDRATE_CAN=000186A0", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=0001E848", "BAUDRATE_CAN=000F4240",
      "BAUDRATE_CAN=0003D090", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=0007A120", "BAUDRATE_CAN=000F4240",
      "BAUDRATE_CAN=000C3500", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=000F4240", "BAUDRATE_CAN=000F4240"};
  // After the setup line, each of the nine tried rates is followed by a switch to the boot
  // loader's rate, including the last try at 1 Mbit/s, where both lines are the same.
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
  // Setup lines, three wake-up frames and the boot request, then the switch to the boot loader's
  // rate and the status query "00000000500000" as two data frames and the closing frame.
  const std::vector<std::string> head = {"DISABLE BIN MODE",
                                         "DISABLE INFO MESSAGE",
                                         "BAUDRATE_CAN=0003D090",
                                         "ENABLE CAN RXTX",
                                         lineMappa29(),
                                         lineMappa11(),
                                         "SEND_PACKET=2FFFFFFF000000000000000008",
                                         "SEND_PACKET=2FFFFFFF000000000000000008",
                                         "SEND_PACKET=2FFFFFFF000000000000000008",
                                         "SEND_PACKET=220559FF424F4F54424F4F5408",
                                         "BAUDRATE_CAN=000F4240",
                                         "SEND_PACKET=220550003030303030303030"
                                         "08",
                                         "SEND_PACKET=220550083030303530303030"
                                         "08",
                                         "SEND_PACKET=220559FE3034313030303030"
                                         "08"};
  EXPECT_EQ(link.lines, head);
  EXPECT_TRUE(model.inBootLoader());
}

struct Rig {
  explicit Rig(Faults f = {}, std::uint32_t rate = 250000)
      : model(rate, f), ops(gatewaysim::modelTransportFactory(model), clock) {}
  GatewayModel model;
  VirtualClock clock;
  UpdaterOps ops;
  TempDir dir;

  std::filesystem::path file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto p = dir.path() / name;
    // The file is written atomically; a failed write fails the test but the path is still
    // returned.
    EXPECT_TRUE(writeFileAtomic(p, bytes));
    return p;
  }
  // The ASSERTs in `boot` return only from `boot`, so a caller goes on after a failed boot with a
  // failure already recorded.
  void boot() {
    ASSERT_TRUE(ops.connect("sim"));
    ASSERT_EQ(ops.searchSlave(8), 8);
  }
};

std::vector<std::uint8_t> workerPattern(std::size_t n, int seed = 1) {
  std::vector<std::uint8_t> v(n);
  // The byte is i * 7 + seed cut to 8 bits, so the pattern repeats every 256 bytes and
  // neighbouring blocks differ.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return v;
}

// 128 bytes fill two blocks exactly, and a third block of zeros follows them, so three block
// commands are sent.
TEST(Transfer, FirmwareOf128BytesIsThreeBlocksTheLastAllZeros) {
  Rig rig;
  rig.boot();
  auto fw = workerPattern(128);
  ASSERT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", fw)), TransferResult::Ok);
  EXPECT_EQ(rig.model.blockCommands(), 3);
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, 128), fw);
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress + 128, 64), std::vector<std::uint8_t>(64, 0));
  // Memory past the written blocks keeps the model's erased value 0xFF.
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress + 192, 1)[0], 0xFF);  // nothing beyond

  // the check record: start, end, byte sum, least significant byte first
  ASSERT_TRUE(rig.ops.writeCheckRecord());
  // The sum adds the file's bytes as unsigned 32-bit values; the end address is the start plus the
  // file size, not including the zero block.
  const std::uint32_t sum = std::accumulate(fw.begin(), fw.end(), 0u);
  std::vector<std::uint8_t> expected;
  for (std::uint32_t w : {kFirmwareAddress, kFirmwareAddress + 128, sum})
    for (int b = 0; b < 4; ++b) expected.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  EXPECT_EQ(rig.model.memoryAt(kCheckRecordAddress, 12), expected);
  EXPECT_TRUE(rig.model.checkRecordWritten());
}

TEST(Transfer, BlockCountFollowsFileSize) {
  // Blocks are size / 64 + 1, so 0 and 63 bytes give 1 block, 64 and 65 bytes give 2, and 4096
  // bytes give 65, always one more than the whole blocks in the file.
  for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 4096u}) {
    Rig rig;
    rig.boot();
    auto data = workerPattern(size);
    ASSERT_EQ(rig.ops.writeFile(2, rig.file("bank2.bin", data)), TransferResult::Ok);
    EXPECT_EQ(rig.model.blockCommands(), static_cast<int>(size / 64 + 1)) << size;
    EXPECT_EQ(rig.model.memoryAt(kBank2Address, size), data);
    // read back the same number of whole blocks
    auto back = rig.dir.path() / "back.b79";
    ASSERT_EQ(rig.ops.readFile(2, back, static_cast<std::uint32_t>(size)), TransferResult::Ok);
    auto bytes = readFileBytes(back);
    ASSERT_TRUE(bytes);
    // The read-back file holds whole blocks, so it is longer than the data whenever size is not a
    // multiple of 64; only its first `size` bytes are compared.
    EXPECT_EQ(bytes->size(), (size / 64 + 1) * 64) << size;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin(), bytes->begin() + static_cast<long>(size)), data);
  }
}

TEST(Transfer, DroppedCorruptedAndRefusedRepliesAreRetried) {
  // Three runs: every third reply is dropped, every second one is corrupted, and every fourth one
  // is refused while other devices' frames also appear on the bus.
  Faults faults[3];
  faults[0].dropEvery = 3;
  faults[1].corruptEvery = 2;
  faults[2].refuseEvery = 4;
  faults[2].busNoise = true;
  for (const Faults& f : faults) {
    Rig rig(f);
    rig.boot();
    auto fw = workerPattern(1000, 3);
    ASSERT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", fw)), TransferResult::Ok);
    EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, fw.size()), fw);
    auto back = rig.dir.path() / "fw.b79";
    ASSERT_EQ(rig.ops.readFile(0, back, 1000), TransferResult::Ok);
    EXPECT_EQ(readFileBytes(back)->substr(0, 1000), std::string(fw.begin(), fw.end()));
    // the check record is sent once, faults or not
    const int before = rig.model.blockCommands();
    rig.ops.writeCheckRecord();
    EXPECT_EQ(rig.model.blockCommands(), before + 1);
    // At least one fault must have happened, or the run would not have tested a retry.
    EXPECT_GT(rig.model.dropped() + rig.model.corrupted() + rig.model.refused(), 0);
  }
}

// Every block is refused, so the first block is tried kBlockRetryLimit times and the transfer
// stops there.
TEST(Transfer, GivesUpAfterTenFailuresOfOneBlock) {
  Faults refuseAll;
  refuseAll.refuseEvery = 1;
  Rig rig(refuseAll);
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", workerPattern(200))), TransferResult::Failed);
  EXPECT_EQ(rig.model.blockCommands(), kBlockRetryLimit);
  // The error names the first block's address, the firmware address 0x008000.
  EXPECT_NE(rig.ops.lastError().find("0x008000"), std::string::npos);
  // The check record is refused too.
  EXPECT_FALSE(rig.ops.writeCheckRecord());
}

TEST(Transfer, SilentDeviceEndsTheTransferAsFailed) {
  Faults silent;
  // The model answers only its first two block commands, so a write of 640 bytes (eleven blocks)
  // cannot finish.
  silent.silentAfter = 2;
  Rig rig(silent);
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", workerPattern(640))), TransferResult::Failed);
  auto back = rig.dir.path() / "fw.b79";
  EXPECT_EQ(rig.ops.readFile(0, back, 640), TransferResult::Failed);
  // The failed read must not leave a partly written file.
  EXPECT_FALSE(std::filesystem::exists(back));  // no half read-back left behind
}

TEST(Transfer, FilesThatCannotBeUsedDoNotStart) {
  Rig rig;
  rig.boot();
  // Neither a missing source file nor a read-back in a missing directory starts a transfer, so no
  // block command reaches the device.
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
  // silentAfter = 0 answers no block command at all; the boot entry is not needed here because the
  // worker only has to start the read.
  silent.silentAfter = 0;
  GatewayModel model(250000, silent);
  VirtualClock clock;
  TempDir dir;
  TUSB_CAN worker("sim", gatewaysim::modelTransportFactory(model), clock);
  worker.Start();
  while (worker.res_connessione() < 0) std::this_thread::yield();
  ASSERT_EQ(worker.res_connessione(), 1);
  const auto back = dir.path() / "USB2024121212000.b79";
  // A return value of 1 means the read was started on the worker thread, not that it finished.
  ASSERT_EQ(worker.read_mem_prg(0, back, 640), 1);
  EXPECT_FALSE(std::filesystem::exists(back)) << "created before any byte was read";
  while (worker.stato() != kIdle) std::this_thread::yield();
  EXPECT_EQ(worker.lastOutcome(), Outcome::Failed);
  EXPECT_FALSE(std::filesystem::exists(back));
  // The folder must be empty afterwards, so no temporary file from the read is left either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 0);
}

// A read-back or a file to write that cannot be used is reported with the
// file and the reason, not only as "not started".
TEST(Transfer, FilesThatCannotBeUsedSayWhy) {
  Rig rig;
  rig.boot();
  EXPECT_EQ(rig.ops.readFile(0, rig.dir.path() / "no" / "x.b79", 64), TransferResult::NotStarted);
  // Each message must hold its reason, the file name and the system's error text.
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
  // 0x48001 is 294913 bytes, and the message gives the size in decimal followed by the section it
  // does not fit.
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("big.sim", workerPattern(0x48001))), TransferResult::NotStarted);
  EXPECT_NE(rig.ops.lastError().find("big.sim is 294913 bytes; the firmware section"), std::string::npos)
      << rig.ops.lastError();
  EXPECT_EQ(rig.model.blockCommands(), 0);

  // Bank 1's first block is saved first, so the test can tell whether the write spilled past the
  // end of bank 2.
  const auto bank1 = rig.model.memoryAt(kBank1Address, 64);
  // 0x18000 bytes fill bank 2 exactly: 1536 blocks and no zero block after them.
  const auto bank2 = workerPattern(0x18000, 3);
  ASSERT_EQ(rig.ops.writeFile(2, rig.file("bank2.bin", bank2)), TransferResult::Ok);
  EXPECT_EQ(rig.model.blockCommands(), 0x18000 / 64);
  EXPECT_EQ(rig.model.memoryAt(kBank2Address, bank2.size()), bank2);
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, 64), bank1) << "the block of zeros went into bank 1";
  // Progress reaches 100 % even though the extra zero block is left out.
  EXPECT_EQ(progressPercent(rig.ops.progress()), 100);
  const auto back = rig.dir.path() / "bank2.b79";
  ASSERT_EQ(rig.ops.readFile(2, back, static_cast<std::uint32_t>(bank2.size())), TransferResult::Ok);
  EXPECT_EQ(*readFileBytes(back), std::string(bank2.begin(), bank2.end()));
}

TEST(Transfer, NoPortNoTransfer) {
  Rig rig;
  // No transport is opened for "missing", so the search and the write that follow fail without
  // sending anything.
  EXPECT_FALSE(rig.ops.connect("missing"));
  EXPECT_EQ(rig.ops.searchSlave(8), -1);
  // With no port the write is Failed, not NotStarted, even though the file itself can be read.
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", workerPattern(64))), TransferResult::Failed);
}

TEST(Transfer, CancelEndsARunningTransfer) {
  Faults silent;
  // No block command is answered, so the write keeps retrying its first block until it is
  // cancelled.
  silent.silentAfter = 0;
  GatewayModel model(250000, silent);
  RealClock clock(0.01);
  UpdaterOps ops(gatewaysim::modelTransportFactory(model), clock);
  TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.path() / "fw.sim", workerPattern(640)));
  ASSERT_TRUE(ops.connect("sim"));
  std::thread canceller([&] {
    while (ops.progress().stato == kIdle) std::this_thread::yield();
    ops.abort();
  });
  EXPECT_EQ(ops.writeFile(0, dir.path() / "fw.sim"), TransferResult::Failed);
  canceller.join();
  // Fewer than kBlockRetryLimit block commands shows that the abort ended the retries early.
  EXPECT_LT(model.blockCommands(), kBlockRetryLimit);
}

TEST(ProjectRecord, WriteThenReadSixteenBytes) {
  Rig rig;
  rig.boot();
  std::array<std::uint8_t, 16> record{};
  // The record bytes are 0xA0 to 0xAF, so a mix-up in byte order would show.
  for (int i = 0; i < 16; ++i) record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_TRUE(rig.ops.writeProject(record));
  // The project record sits at the start of bank 1.
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, 16), std::vector<std::uint8_t>(record.begin(), record.end()));
  auto back = rig.ops.readProject();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, record);
}

// A bus that never goes quiet: every poll finds another device's frame, so
// the two quiet polls that end a reply never come. Each reply gives up after
// kReplyPollLimit polls even though the device itself answers.
struct ChatterRig {
  explicit ChatterRig(int chatterAfter)
      : model(250000,
              [&] {
                Faults f;
                f.chatterAfter = chatterAfter;
                return f;
              }()),
        inner(model),
        link(inner),
        session(link, clock) {}
  GatewayModel model;
  ModelTransport inner;
  RecordingTransport link;
  VirtualClock clock;
  BootSession session;
};

TEST(ChatteringBus, BootEntryGivesUpAfterThePollLimitOfItsStatusReply) {
  // With chatter from the start, the boot request still reaches the device, but the status reply
  // never has its quiet polls.
  ChatterRig rig(0);  // from the start
  EXPECT_EQ(rig.session.Search_Slave(8), -1);
  EXPECT_TRUE(rig.model.inBootLoader());  // the device did enter it
  // The count was reset by the last line written, so it is the polls spent on the status reply
  // alone.
  EXPECT_EQ(rig.link.polls, kReplyPollLimit);
  EXPECT_TRUE(rig.session.replyNeverEnded());
}

TEST(ChatteringBus, ReadAndWriteRepliesGiveUpAfterThePollLimit) {
  // The first three bytes are 1, 2, 3 and the other 61 are zero.
  const std::uint8_t block[64] = {1, 2, 3};
  const struct Case {
    const char* name;
    std::function<bool(BootSession&)> op;
  } cases[] = {
      {"read", [](BootSession& s) { return s.readBlock(kBank2Address, 64).has_value(); }},
      {"write", [&](BootSession& s) { return s.writeBlock(kBank2Address, kCmdWrite, block, 64); }},
  };
  for (const Case& c : cases) {
    // The status query of the boot entry is the first block command and is still answered cleanly,
    // so the search succeeds.
    ChatterRig rig(1);  // the bus chatters from the second block command on
    ASSERT_EQ(rig.session.Search_Slave(8), 8) << c.name;
    // The operation's own command is the second block command. Its first poll finds the reply, and
    // two quiet polls end it.
    EXPECT_TRUE(c.op(rig.session)) << c.name;
    EXPECT_EQ(rig.link.polls, 3) << c.name;  // the reply, then two quiet polls
    EXPECT_FALSE(rig.session.replyNeverEnded()) << c.name;

    // The third block command comes after chatter has started: the device still executes it, but
    // its reply never ends.
    EXPECT_FALSE(c.op(rig.session)) << c.name;
    // The count reads 2 because the status query of the boot entry is not counted among block
    // commands.
    EXPECT_EQ(rig.model.blockCommands(), 2) << c.name;  // the device did get the command
    EXPECT_EQ(rig.link.polls, kReplyPollLimit) << c.name;
    EXPECT_TRUE(rig.session.replyNeverEnded()) << c.name;
  }
}

TEST(ChatteringBus, TransfersEndAsFailedAfterTheRetryLimit) {
  Faults f;
  // The first two block commands are answered on a quiet bus, so the first two firmware blocks are
  // written and the third, at 0x8000 + 2 * 64 = 0x8080, fails every attempt.
  f.chatterAfter = 2;
  Rig rig(f);
  rig.boot();
  EXPECT_EQ(rig.ops.writeFile(0, rig.file("fw.sim", workerPattern(640))), TransferResult::Failed);
  EXPECT_EQ(rig.model.blockCommands(), 2 + kBlockRetryLimit);
  // The error gives that block's address, the number of attempts, and how many of them ended
  // because the bus never went quiet.
  EXPECT_NE(rig.ops.lastError().find("0x008080 after 10 attempts; in 10 of them the bus never went quiet"),
            std::string::npos)
      << rig.ops.lastError();
  auto back = rig.dir.path() / "fw.b79";
  EXPECT_EQ(rig.ops.readFile(0, back, 640), TransferResult::Failed);
  // The read-back spends its own kBlockRetryLimit attempts on its first block.
  EXPECT_EQ(rig.model.blockCommands(), 2 + 2 * kBlockRetryLimit);
  EXPECT_FALSE(std::filesystem::exists(back));
  EXPECT_FALSE(rig.ops.writeCheckRecord());  // sent once
  // The check record costs exactly one more command.
  EXPECT_EQ(rig.model.blockCommands(), 3 + 2 * kBlockRetryLimit);
}

TEST(ChatteringBus, BootEntryThroughTheWorkerSaysWhy) {
  Faults f;
  f.chatterAfter = 0;
  Rig rig(f);
  ASSERT_TRUE(rig.ops.connect("sim"));
  EXPECT_EQ(rig.ops.searchSlave(8), -1);
  // The worker's message gives the search failure and, in brackets, why the reply never ended.
  EXPECT_EQ(rig.ops.lastError(), "Device not found (the bus never went quiet)");
}

TEST(Progress, PercentOfTheRange) {
  // The last three fields are the position, the start and the end. 0x8040 is halfway between
  // 0x8000 and 0x8080, so 50.
  EXPECT_EQ(progressPercent({6, 0x8000, 0x8000, 0x8080}), 0);
  EXPECT_EQ(progressPercent({6, 0x8040, 0x8000, 0x8080}), 50);
  // 100 of 300 bytes is rounded down to 33.
  EXPECT_EQ(progressPercent({6, 0x8000 + 100, 0x8000, 0x8000 + 300}), 33);
  // An empty range gives 0 instead of a division by zero.
  EXPECT_EQ(progressPercent({6, 5, 5, 5}), 0);
  // One block past the end would be 150 %, and it is capped at 100.
  EXPECT_EQ(progressPercent({6, 0x80C0, 0x8000, 0x8080}), 100);  // the extra zero block
}

// --- the boot session's paces, waits and reply polling on virtual time ---

// A link whose replies appear at set virtual times. Every written line is
// kept with the time it was written.
class ScriptedLink final : public Transport {
 public:
  // `at` is a virtual time in ms, when a reply becomes readable or when a line was written.
  struct Delivery {
    double at;
    std::string text;
  };
  // Called for every line written; returns replies, `delay` ms after the write.
  using Responder = std::function<std::vector<std::pair<double, std::string>>(const std::string& line)>;

  ScriptedLink(VirtualClock& clock, Responder r) : clock_(clock), responder_(std::move(r)) {}

  // Only records the rate; every rate is accepted.
  bool setBaudRate(int b) override {
    baud = b;
    return true;
  }
  void purge(bool receive, bool) override {
    if (receive) {
      // Replies already due are released first and then thrown away with the buffer, while replies
      // due later stay pending and arrive after the purge.
      release();
      rx_.clear();
    }
  }
  bool write(std::string_view bytes) override {
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::string line(bytes.substr(0, bytes.size() - 2));
    lines.push_back({clock_.nowMs(), line});
    if (responder_)
      for (auto& [delay, text] : responder_(line)) pending_.push_back({clock_.nowMs() + delay, text});
    return true;
  }
  std::size_t bytesQueued() override {
    release();
    // Replies are released only when the session polls or reads, so the virtual time at that call
    // decides what it sees.
    return rx_.size();
  }
  std::string readAll() override {
    release();
    return std::exchange(rx_, {});
  }

  std::vector<Delivery> lines;
  int baud = 0;

 private:
  // Only the front of the queue is checked, so deliveries are released in the order they were
  // scheduled, and one due later holds back those queued behind it.
  void release() {
    while (!pending_.empty() && pending_.front().at <= clock_.nowMs()) {
      rx_ += pending_.front().text;
      pending_.pop_front();
    }
  }
  VirtualClock& clock_;
  Responder responder_;
  std::deque<Delivery> pending_;
  std::string rx_;
};

// The closing frame ends every command, so the scripted replies are tied to it.
bool isClosing(const std::string& line) { return line.rfind("SEND_PACKET=220559FE", 0) == 0; }

// One boot loader report; the status reply needs two of them.
const std::string kBootReport = "PR=220559FF:3030303030303030\r\n";

// Times of the lines relative to the first one that starts with `from`.
std::vector<std::pair<double, std::string>> timeline(const std::vector<ScriptedLink::Delivery>& lines,
                                                     std::size_t first, std::size_t count) {
  // Times are offsets from lines[first], and the range is cut off at the end of `lines`.
  std::vector<std::pair<double, std::string>> out;
  for (std::size_t i = first; i < first + count && i < lines.size(); ++i)
    out.emplace_back(lines[i].at - lines[first].at, lines[i].text);
  return out;
}

TEST(SessionTiming, FixedIndexBootEntryPacesAndWaits) {
  VirtualClock clock;
  ScriptedLink link(clock, [](const std::string& line) -> std::vector<std::pair<double, std::string>> {
    if (isClosing(line)) return {{5, kBootReport + kBootReport}};
    return {};
  });
  BootSession s(link, clock);
  // Index 7 uses 125 kbit/s (0001E848), and the link ends at the boot loader's rate.
  ASSERT_EQ(s.Search_Slave(7), 7);
  EXPECT_EQ(link.baud, kLinkBaud);
  const std::vector<std::pair<double, std::string>> expected = {
      {0, "DISABLE BIN MODE"},
      {10, "DISABLE INFO MESSAGE"},
      {20, "BAUDRATE_CAN=0001E848"},
      {30, "ENABLE CAN RXTX"},
      {40, lineMappa29()},
      {50, lineMappa11()},
      {60, "SEND_PACKET=2FFFFFFF000000000000000008"},
      {70, "SEND_PACKET=2FFFFFFF000000000000000008"},
      {80, "SEND_PACKET=2FFFFFFF000000000000000008"},
      {90, "SEND_PACKET=220559FF424F4F54424F4F5408"},
      {1100, "BAUDRATE_CAN=000F4240"},                   // 10 ms + 1000 ms after the boot request
      {4200, "SEND_PACKET=22055000303030303030303008"},  // 100 ms + 3000 ms later
      {4210, "SEND_PACKET=22055008303030353030303008"},
      {4230, "SEND_PACKET=220559FE303431303030303008"},
  };
  EXPECT_EQ(timeline(link.lines, 0, link.lines.size()), expected);
  // the status reply is read once its byte count held still for one poll
  EXPECT_EQ(clock.nowMs(), 4250);
}

TEST(SessionTiming, SlowIndicesSwitchTheLinkTo19200) {
  // Index 1 uses 5 kbit/s and index 2 uses 10 kbit/s, and both put the link on the slow rate even
  // though nothing answers.
  for (int index : {1, 2}) {
    VirtualClock clock;
    ScriptedLink link(clock, nullptr);
    BootSession s(link, clock);
    EXPECT_EQ(s.Search_Slave(index), -1);
    EXPECT_EQ(link.baud, kSlowLinkBaud) << index;
    EXPECT_EQ(link.lines[2].text, index == 1 ? "BAUDRATE_CAN=00001388" : "BAUDRATE_CAN=00002710");
  }
}

TEST(SessionTiming, SearchTriesEachRateWithItsOwnWaitsAndStopsAtTheFirstBootLoader) {
  VirtualClock clock;
  std::string lastRate;
  ScriptedLink link(clock, [&](const std::string& line) -> std::vector<std::pair<double, std::string>> {
    // The switch to the boot loader's rate is not kept, so `lastRate` is the rate of the current
    // try.
    if (line.rfind("BAUDRATE_CAN=", 0) == 0 && line != "BAUDRATE_CAN=000F4240") lastRate = line;
    if (isClosing(line) && lastRate == "BAUDRATE_CAN=0007A120") return {{5, kBootReport + kBootReport}};
    return {};
  });
  BootSession s(link, clock);
  // Only the try at 500 kbit/s answers, and it is index 9.
  ASSERT_EQ(s.Search_Slave(0), 9);
  // setup (six lines), then one try per rate
  ASSERT_GE(link.lines.size(), 6u + 7 * 9);
  EXPECT_EQ(link.lines[2].text, "BAUDRATE_CAN=0003D090");
  const std::vector<std::pair<double, std::string>> firstTry = {
      {0, "BAUDRATE_CAN=00004E20"},
      {100, "SEND_PACKET=2FFFFFFF000000000000000008"},
      {110, "SEND_PACKET=2FFFFFFF000000000000000008"},
      {120, "SEND_PACKET=2FFFFFFF000000000000000008"},
      {130, "SEND_PACKET=220559FF424F4F54424F4F5408"},
      {640, "BAUDRATE_CAN=000F4240"},  // 10 ms + 500 ms
      {3740, "SEND_PACKET=22055000303030303030303008"},
      {3750, "SEND_PACKET=22055008303030353030303008"},
      {3770, "SEND_PACKET=220559FE303431303030303008"},
  };
  EXPECT_EQ(timeline(link.lines, 6, 9), firstTry);
  // 20, 50, 62.5, 100, 125, 250 kbit/s fail after 1100 empty polls each; 500 kbit/s answers
  const char* rates[] = {"00004E20", "0000C350", "0000F424", "000186A0", "0001E848", "0003D090", "0007A120"};
  for (int k = 0; k < 7; ++k) {
    const auto& l = link.lines[6 + 9 * static_cast<std::size_t>(k)];
    EXPECT_EQ(l.text, std::string("BAUDRATE_CAN=") + rates[k]) << k;
    // Each try takes 3770 ms of lines and waits plus 1100 polls of 10 ms, which is 11000 ms.
    // Starting at 60 ms, after six setup lines paced 10 ms apart, try k begins at 60 + 14770 * k.
    EXPECT_EQ(l.at, 60 + (3770 + 11000) * k) << k;
  }
  // The search stops at the try that found the boot loader, so the 800 kbit/s and 1 Mbit/s tries
  // are never sent.
  EXPECT_EQ(link.lines.size(), 6u + 7 * 9);  // nothing after the try that found the boot loader
}

TEST(SessionTiming, GoToApplication) {
  VirtualClock clock;
  ScriptedLink link(clock, nullptr);
  BootSession s(link, clock);
  ASSERT_TRUE(s.GO_TO_APP());
  const std::vector<std::pair<double, std::string>> expected = {
      {0, "BAUDRATE_CAN=000F4240"},
      {100, "SEND_PACKET=22055000303030303030303008"},
      {110, "SEND_PACKET=22055008303031343030303008"},
      {130, "SEND_PACKET=220559FE303431303030303008"},
  };
  EXPECT_EQ(timeline(link.lines, 0, link.lines.size()), expected);
}

// `first` 5 ms after the closing frame, then another device's frame at each of
// the next polls, so that bytes are found at `polls` polls in a row.
std::vector<std::pair<double, std::string>> busyFor(const std::string& first, int polls) {
  std::vector<std::pair<double, std::string>> pieces = {{5, first}};
  // The other device's frames come 10 ms apart, one per poll, so every poll from the first one
  // finds new bytes.
  for (int i = 1; i < polls; ++i) pieces.emplace_back(5 + 10 * i, "PR=18FEF100:0102030405060708\r\n");
  return pieces;
}

// Replies to the first closing frame arrive in pieces at the given delays.
struct PollCase {
  const char* name;
  std::vector<std::pair<double, std::string>> pieces;
  bool ok;
};

TEST(SessionTiming, ReadReplyEndsAfterTwoQuietPollsElevenSecondsOrItsPollLimit) {
  const std::string a = "PR=220559FF:4441454446454542\r\n";  // DE AD BE EF
  const std::string b = "PR=220559FF:3230313034303330\r\n";  // 01 02 03 04
  const PollCase cases[] = {
      {"both at once", {{5, a + b}}, true},
      {"one quiet poll between the pieces", {{5, a}, {25, b}}, true},
      {"two quiet polls end the reply first", {{5, a}, {35, b}}, false},
      {"first bytes at the last poll", {{10995, a + b}}, true},
      {"first bytes after 1100 empty polls", {{11005, a + b}}, false},
      // a reply must be complete (its second quiet poll) by the 200th poll from its first bytes
      {"bytes at 198 polls in a row", busyFor(a + b, kReplyPollLimit - 2), true},
      {"bytes at 199 polls in a row", busyFor(a + b, kReplyPollLimit - 1), false},
  };
  for (const PollCase& c : cases) {
    VirtualClock clock;
    bool answered = false;
    ScriptedLink link(clock, [&](const std::string& line) -> std::vector<std::pair<double, std::string>> {
      if (!isClosing(line) || answered) return {};
      answered = true;
      return c.pieces;
    });
    BootSession s(link, clock);
    // 8 bytes come back in two reply frames of four bytes each.
    auto got = s.readBlock(0x8000, 8);
    EXPECT_EQ(got.has_value(), c.ok) << c.name;
    if (got) {
      EXPECT_EQ(*got, (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4})) << c.name;
    }
  }
}

TEST(SessionTiming, StatusReplyIsReadWhenItsByteCountHoldsStill) {
  const std::string other = "PR=18FEF100:0102030405060708\r\n";
  const PollCase cases[] = {
      // the second report arrives one poll after the first: both are read together
      {"reports in two polls", {{5, kBootReport}, {15, kBootReport}}, true},
      {"boot loader after another device", {{5, other}, {15, kBootReport}}, true},
      {"single report", {{5, kBootReport}}, false},
      {"nothing within 1100 polls", {{11005, kBootReport + kBootReport}}, false},
      {"first bytes at the last poll", {{10995, kBootReport + kBootReport}}, true},
      // the count must hold still by the 200th poll from the first bytes
      {"count grows at 199 polls in a row", busyFor(kBootReport + kBootReport, kReplyPollLimit - 1), true},
      {"count grows at 200 polls in a row", busyFor(kBootReport + kBootReport, kReplyPollLimit), false},
  };
  for (const PollCase& c : cases) {
    VirtualClock clock;
    ScriptedLink link(clock, [&](const std::string& line) -> std::vector<std::pair<double, std::string>> {
      if (isClosing(line)) return c.pieces;
      return {};
    });
    BootSession s(link, clock);
    // Only the status command is sent here; wait_responce_Is_in_Boot then does the polling and the
    // check of the reply.
    s.Send_CAN_Frames(commandText(0, 0, kCmdStatus, 0));
    EXPECT_EQ(s.wait_responce_Is_in_Boot(), c.ok) << c.name;
  }
}

// --- the worker's commands ---

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(WorkerCommands, FirmwareBlocksAndCheckRecordTexts) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<std::string> blocks;  // write commands, in order
    std::string record;               // the check record command
  } cases[] = {
      // 64 x 0x11 then 0xA5: two blocks; sum 0x440 + 0xA5 = 0x4E5, end 0x8041;
      // record XOR 80 ^ 41 ^ 80 ^ E5 ^ 04 = A0
      {"65 bytes",
       [] {
         // 64 bytes of 0x11 followed by 0xA5 give one full block and one byte in a second block,
         // which is filled with zeros.
         std::vector<std::uint8_t> v(64, 0x11);
         v.push_back(0xA5);
         return v;
       }(),
       {"00008000020040" + repeat("11", 64) + "00", "00008040020040A5" + repeat("00", 63) + "A5"},
       "000781000B000C"
       "00800000"
       "41800000"
       "E5040000"
       "A0"},
      // 64 x 0x01: the block at 0x8040 is the extra one, all zeros; sum 0x40, end 0x8040;
      // record XOR 80 ^ 40 ^ 80 ^ 40 = 00
      {"64 bytes",
       std::vector<std::uint8_t>(64, 0x01),
       {"00008000020040" + repeat("01", 64) + "00", "00008040020040" + repeat("00", 64) + "00"},
       "000781000B000C"
       "00800000"
       "40800000"
       "40000000"
       "00"},
  };
  for (const Case& c : cases) {
    GatewayModel model(250000);
    RecordingTransport* recorder = nullptr;
    std::unique_ptr<ModelTransport> inner;
    // The factory keeps a raw pointer to the recorder, which `ops` owns. `inner` is declared
    // before `ops`, so the recorder is destroyed before the transport it refers to.
    TransportFactory factory = [&](const std::string&, std::string&) -> std::unique_ptr<Transport> {
      inner = std::make_unique<ModelTransport>(model);
      auto r = std::make_unique<RecordingTransport>(*inner);
      recorder = r.get();
      return r;
    };
    VirtualClock clock;
    TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir.path() / "fw.sim", c.file));
    UpdaterOps ops(factory, clock);
    ASSERT_TRUE(ops.connect("sim"));
    ASSERT_EQ(ops.searchSlave(8), 8);
    // Clearing the list drops the status query of the boot entry, so only the transfer's own
    // commands are compared.
    recorder->commands.clear();
    ASSERT_EQ(ops.writeFile(0, dir.path() / "fw.sim"), TransferResult::Ok) << c.name;
    ASSERT_TRUE(ops.writeCheckRecord()) << c.name;
    std::vector<std::string> expected = c.blocks;
    expected.push_back(c.record);
    EXPECT_EQ(recorder->commands, expected) << c.name;
    ops.disconnect();
  }
}

TEST(WorkerCommands, ProjectRecordCommands) {
  GatewayModel model(250000);
  RecordingTransport* recorder = nullptr;
  std::unique_ptr<ModelTransport> inner;
  TransportFactory factory = [&](const std::string&, std::string&) -> std::unique_ptr<Transport> {
    inner = std::make_unique<ModelTransport>(model);
    auto r = std::make_unique<RecordingTransport>(*inner);
    recorder = r.get();
    return r;
  };
  VirtualClock clock;
  UpdaterOps ops(factory, clock);
  ASSERT_TRUE(ops.connect("sim"));
  ASSERT_EQ(ops.searchSlave(8), 8);
  recorder->commands.clear();
  // Only the first nine bytes vary; the rest are zero and leave the XOR unchanged.
  const std::array<std::uint8_t, 16> record = {0x90, 0xD0, 0x03, 0, 0x40, 0x42, 0x0F, 0, 0x55, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(ops.writeProject(record));
  // The read command "00068000030010" reads 16 bytes at 0x068000.
  ASSERT_TRUE(ops.readProject());
  // The last command, "00000000410000", sends the device to its application.
  ASSERT_TRUE(ops.goToApp());
  // XOR of the record: 90^D0^03^40^42^0F^55 = 1B
  const std::vector<std::string> expected = {
      "00068000020010"
      "90D0030040420F005500000000000000"
      "1B",
      "00068000030010", "00000000410000"};
  EXPECT_EQ(recorder->commands, expected);
}

struct WorkerRig {
  explicit WorkerRig(Faults f) : model(250000, f), worker("sim", gatewaysim::modelTransportFactory(model), clock) {
    // Start runs the worker on its own thread; the constructor waits for the connection result
    // before any command is given.
    worker.Start();
    while (worker.res_connessione() < 0) std::this_thread::yield();
  }
  void run(int started) {
    // A command that returns anything but 1 was not started, and there is nothing to wait for.
    ASSERT_EQ(started, 1);
    while (worker.stato() != kIdle) std::this_thread::yield();
  }
  GatewayModel model;
  VirtualClock clock;
  TUSB_CAN worker;
};

TEST(WorkerCommands, SingleReadAndInternalWriteAreSentOnce) {
  Faults silent;  // the boot entry is answered, no block command is
  silent.dropEvery = 1;
  Faults refuse;
  refuse.refuseEvery = 1;
  struct Case {
    const char* name;
    Faults faults;
    std::function<int(TUSB_CAN&)> start;
  } cases[] = {
      {"project read without reply", silent, [](TUSB_CAN& w) { return w.Read_Project(); }},
      {"project write refused", refuse,
       [](TUSB_CAN& w) {
         // The worker's write buffer is filled before the internal write, which takes its bytes
         // from it.
         w.setWriteData(std::vector<std::uint8_t>(4096, 0xFF));
         return w.Write_Internal_Data(16, 0, 1);
       }},
      {"check record refused", refuse, [](TUSB_CAN& w) { return w.Write_Internal_Data(12, 0, 2); }},
      {"check record without reply", silent, [](TUSB_CAN& w) { return w.Write_Internal_Data(12, 0, 2); }},
  };
  for (const Case& c : cases) {
    WorkerRig rig(c.faults);
    rig.run(rig.worker.startSearchSlave(8));
    ASSERT_EQ(rig.worker.searchResult(), 8) << c.name;
    rig.run(c.start(rig.worker));
    // Exactly one block command means a failed single read or internal write is not retried.
    EXPECT_EQ(rig.model.blockCommands(), 1) << c.name;
    EXPECT_TRUE(rig.worker.fErrorLastCommand()) << c.name;
    EXPECT_TRUE(rig.worker.fReceiveAnswer()) << c.name;
    EXPECT_EQ(rig.worker.lastOutcome(), Outcome::Failed) << c.name;
  }
}

// The device model, fed with converter lines written out by hand.
TEST(DeviceModel, BootEntryWriteReadAndApplicationFromHandWrittenLines) {
  GatewayModel model(250000);
  // Each call adds the line terminator and returns whatever the model sends back for that line.
  auto feed = [&](const std::string& line) { return model.feed(line + "\r\n"); };
  for (const char* l : {"DISABLE BIN MODE", "DISABLE INFO MESSAGE", "BAUDRATE_CAN=0003D090", "ENABLE CAN RXTX"})
    EXPECT_EQ(feed(l), "");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(feed("SEND_PACKET=2FFFFFFF000000000000000008"), "");
  EXPECT_EQ(feed("SEND_PACKET=220559FF424F4F54424F4F5408"), "");
  EXPECT_TRUE(model.inBootLoader());
  EXPECT_EQ(feed("BAUDRATE_CAN=000F4240"), "");

  // status query 00000000500000
  EXPECT_EQ(feed("SEND_PACKET=22055000303030303030303008"), "");
  EXPECT_EQ(feed("SEND_PACKET=22055008303030353030303008"), "");
  std::string status = feed("SEND_PACKET=220559FE303431303030303008");
  // The search for the second "PR=" starts after the first one, so the status reply must hold at
  // least two frames, and the second must come from 220559FF.
  std::size_t second = status.find("PR=", status.find("PR=") + 3);
  ASSERT_NE(second, std::string::npos) << status;
  EXPECT_EQ(status.substr(second, 11), "PR=220559FF");

  // write 01 02 03 04 at 0x050000: 000500000200040102030404
  EXPECT_EQ(feed("SEND_PACKET=22055000353030303030303008"), "");
  EXPECT_EQ(feed("SEND_PACKET=22055008303032303130343008"), "");
  EXPECT_EQ(feed("SEND_PACKET=22055010333032303430343008"), "");
  // Only the closing frame of the write gets the "O.K." reply.
  EXPECT_EQ(feed("SEND_PACKET=220559FE303432303030303008"), "PR=220559FF:2E4B2E4F20202020\r\n");  // "O.K.    "
  // The fifth byte keeps the erased value 0xFF, so exactly four bytes were written.
  EXPECT_EQ(model.memoryAt(0x50000, 5), (std::vector<std::uint8_t>{1, 2, 3, 4, 0xFF}));

  // read 4 bytes at 0x050000: 00050000030004
  EXPECT_EQ(feed("SEND_PACKET=22055000353030303030303008"), "");
  EXPECT_EQ(feed("SEND_PACKET=22055008303033303030343008"), "");
  EXPECT_EQ(feed("SEND_PACKET=220559FE303431303030303008"), "PR=220559FF:3230313034303330\r\n");

  // go to the application: 00000000410000
  EXPECT_EQ(feed("SEND_PACKET=22055000303030303030303008"), "");
  EXPECT_EQ(feed("SEND_PACKET=22055008303031343030303008"), "");
  // Going to the application gives no reply, and the model leaves the boot loader.
  EXPECT_EQ(feed("SEND_PACKET=220559FE303431303030303008"), "");
  EXPECT_EQ(model.goToAppCount(), 1);
  EXPECT_FALSE(model.inBootLoader());
}

}  // namespace
}  // namespace tessaro::canupdate
