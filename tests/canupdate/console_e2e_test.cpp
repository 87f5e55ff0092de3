// The console updater through a real pseudo-terminal against gateway-sim.
// Most cases shrink the protocol's waits (a test-only clock scale); one runs
// the shipped program at the real timing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/console.hpp"
#include "common/atomic_file.hpp"
#include "platform/serial_port.hpp"
#include "sim_process.hpp"
#include "temp_dir.hpp"

namespace tessaro::canupdate {
namespace {

using test::SimProcess;

std::vector<std::uint8_t> consolePattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 8));
  return v;
}

class ConsoleE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    fw = consolePattern(1000, 1);
    b1 = consolePattern(4096, 2);
    b2 = consolePattern(300, 3);
    ASSERT_TRUE(writeFileAtomic(dir.path() / "fw.sim", fw));
    std::filesystem::create_directories(dir.path() / "bin");
    ASSERT_TRUE(writeFileAtomic(dir.path() / "bin" / "bank1.bin", b1));
    ASSERT_TRUE(writeFileAtomic(dir.path() / "bin" / "bank2.bin", b2));
  }
  std::vector<std::string> args(const SimProcess& sim, const std::string& index, const std::string& options) {
    std::istringstream in(options);
    std::vector<std::string> a = {sim.device(), index};
    std::string t;
    while (in >> t) a.push_back(t);
    a.push_back((dir.path() / "fw.sim").string());
    a.push_back((dir.path() / "bin").string() + "/");
    return a;
  }
  int run(const std::vector<std::string>& a, double scale) {
    std::ostringstream o, e;
    RealClock clock(scale);
    int code = runConsole(a, platform::serialTransportFactory(), clock, o, e);
    out = o.str() + e.str();
    return code;
  }
  bool says(const std::string& text) const { return out.find(text) != std::string::npos; }

  TempDir dir;
  std::vector<std::uint8_t> fw, b1, b2;
  std::string out;
};

constexpr double kFast = 0.1;

TEST_F(ConsoleE2E, FullUpdateReadsBackEqualAndStartsTheApplication) {
  SimProcess sim;
  auto a = args(sim, "8", "FW FR PW PR");
  ASSERT_EQ(a[0].rfind("/dev/", 0), 0u);
  a[0] = a[0].substr(5);  // a name under /dev works as well as the full path
  ASSERT_EQ(run(a, kFast), 0) << out;
  sim.stop();
  EXPECT_EQ(sim.memoryAt(kFirmwareAddress, fw.size()), fw);
  EXPECT_EQ(sim.memoryAt(kBank1Address, b1.size()), b1);
  EXPECT_EQ(sim.memoryAt(kBank2Address, b2.size()), b2);
  EXPECT_EQ(sim.state("check_record"), "1");
  EXPECT_EQ(sim.state("check_start"), std::to_string(kFirmwareAddress));
  EXPECT_EQ(sim.state("check_end"), std::to_string(kFirmwareAddress + fw.size()));
  std::uint32_t sum = 0;
  for (auto b : fw) sum += b;
  EXPECT_EQ(sim.state("check_sum"), std::to_string(sum));
  EXPECT_EQ(sim.state("go_to_app"), "1");
  EXPECT_EQ(sim.state("mode"), "application");
  EXPECT_TRUE(says("Summary: INIT : OK | FIRMWARE : OK | PROJECT : OK")) << out;
  // The boot loader does not answer that command: only its sending is reported.
  EXPECT_TRUE(says("\nCommand to start the application sent\n")) << out;
  EXPECT_FALSE(says("Device sent")) << out;
}

// Every file the run would send is checked before the port is opened: a
// problem names the file and the reason, and the device hears nothing (no
// converter line, no boot entry).
TEST_F(ConsoleE2E, FilesAreCheckedBeforeThePortIsOpened) {
  const std::string d = dir.path().string();
  std::filesystem::create_directories(dir.path() / "folder.sim");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.sim").c_str(), 0600), 0);
  ASSERT_TRUE(writeFileAtomic(dir.path() / "big.bin", std::vector<std::uint8_t>(0x10001, 1)));
  const struct Case {
    const char* options;
    std::string firmware;                     // empty: fw.sim
    std::filesystem::path removedOrReplaced;  // a bank that is removed, or replaced by big.bin
    bool replace;
    int code;
    std::string says;
  } cases[] = {
      {"FW FR PW PR", d + "/none.sim", {}, false, 4, "the firmware file " + d + "/none.sim does not exist"},
      {"FW NO NO NO", d + "/folder.sim", {}, false, 4, "the firmware file " + d + "/folder.sim is a folder"},
      {"FW NO NO NO", "/dev/zero", {}, false, 4, "the firmware file /dev/zero is not a regular file"},
      {"FW NO NO NO", d + "/fifo.sim", {}, false, 4, "/fifo.sim is not a regular file"},
      {"NO NO PW PR", "", "bank2.bin", false, 4, "the bank file " + d + "/bin/bank2.bin does not exist"},
      {"FW FR PW PR", "", "bank1.bin", true, 7, "/bin/bank1.bin is 65537 bytes; the bank 1 section"},
  };
  for (const Case& c : cases) {
    SetUp();  // the files as they were
    if (!c.removedOrReplaced.empty()) {
      const auto bank = dir.path() / "bin" / c.removedOrReplaced;
      std::filesystem::remove(bank);
      if (c.replace) std::filesystem::copy_file(dir.path() / "big.bin", bank);
    }
    SimProcess sim;
    auto a = args(sim, "8", c.options);
    if (!c.firmware.empty()) a[6] = c.firmware;
    EXPECT_EQ(run(a, kFast), c.code) << out;
    sim.stop();
    EXPECT_TRUE(says(c.says)) << out;
    EXPECT_TRUE(says("Device not contacted: nothing was sent to it")) << out;
    EXPECT_EQ(sim.state("converter_lines"), "0") << c.says;
    EXPECT_EQ(sim.state("boot_entries"), "0") << c.says;
  }
}

// The port is locked as the device it is, not by its name: a second
// updater reaching the same converter through a link, or another program
// that holds the device, is refused before it sends anything.
TEST_F(ConsoleE2E, APortHeldByAnotherProgramIsInUseUnderAnyName) {
  SimProcess sim;
  const std::string link = (dir.path() / "by-id-converter").string();
  std::filesystem::create_symlink(sim.device(), link);
  auto a = args(sim, "8", "FW NO NO NO");
  a[0] = link;
  {
    // another updater holds the port under its own name
    std::string error;
    auto first = platform::SerialTransport::open(sim.device(), &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(run(a, kFast), 2) << out;
    EXPECT_TRUE(says("the port " + link + " is in use by another program")) << out;
    // and the other way round: held through the link, asked for by the device's own name
    first.reset();
    auto viaLink = platform::SerialTransport::open(link, &error);
    ASSERT_TRUE(viaLink) << error;
    auto direct = args(sim, "8", "FW NO NO NO");
    EXPECT_EQ(run(direct, kFast), 2) << out;
    EXPECT_TRUE(says("the port " + sim.device() + " is in use by another program")) << out;
  }
  {
    // a program that is no updater, holding an advisory lock on the device
    const int fd = ::open(sim.device().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(run(a, kFast), 2) << out;
    EXPECT_TRUE(says("the port " + link + " is in use by another program")) << out;
    ::close(fd);
  }
  sim.stop();
  EXPECT_EQ(sim.state("converter_lines"), "0");
  EXPECT_EQ(sim.state("boot_entries"), "0");
}

// Once the port is free again the same link works.
TEST_F(ConsoleE2E, APortReachedThroughALinkWorksWhenFree) {
  SimProcess sim;
  const std::string link = (dir.path() / "by-id-converter").string();
  std::filesystem::create_symlink(sim.device(), link);
  auto a = args(sim, "8", "FW NO NO NO");
  a[0] = link;
  EXPECT_EQ(run(a, kFast), 0) << out;
  sim.stop();
  EXPECT_EQ(sim.memoryAt(kFirmwareAddress, fw.size()), fw);
}

TEST_F(ConsoleE2E, FirmwareReadBackMismatchWritesNoBanks) {
  SimProcess sim({"--bad-cell", std::to_string(kFirmwareAddress + 10)});
  EXPECT_EQ(run(args(sim, "8", "FW FR PW PR"), kFast), 6) << out;
  sim.stop();
  EXPECT_TRUE(says("FIRMWARE : Error After Read")) << out;
  EXPECT_EQ(sim.memoryAt(kBank1Address, 16), std::vector<std::uint8_t>(16, 0xFF));
  EXPECT_EQ(sim.memoryAt(kBank2Address, 16), std::vector<std::uint8_t>(16, 0xFF));
  EXPECT_EQ(sim.state("go_to_app"), "1");
  // the read-back file is gone
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) EXPECT_NE(e.path().extension(), ".b79");
}

TEST_F(ConsoleE2E, PortThatCannotBeOpened) {
  SimProcess sim;
  auto a = args(sim, "8", "FW NO NO NO");
  a[0] = (dir.path() / "no-such-port").string();
  EXPECT_EQ(run(a, kFast), 2) << out;
  EXPECT_TRUE(says("the port cannot be opened")) << out;
  EXPECT_EQ(platform::serialDeviceName("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(platform::serialDeviceName("/dev/pts/3"), "/dev/pts/3");
}

// The boot entry says what it tries and how long, at most, it may still take.
TEST_F(ConsoleE2E, WrongBitRateIndexIsDeviceNotFound) {
  SimProcess sim;  // application at 250 kbit/s
  EXPECT_EQ(run(args(sim, "9", "FW NO NO NO"), kFast), 3) << out;
  sim.stop();
  EXPECT_TRUE(says("PROJECT : Not Used\nINIT : trying 500 Kbit/s (up to about 16 s left)\nINIT : Device Not Found"))
      << out;
  EXPECT_EQ(sim.state("mode"), "application");
  EXPECT_EQ(sim.state("boot_entries"), "0");
}

TEST_F(ConsoleE2E, SearchFindsA500KbitDevice) {
  SimProcess sim({"--bitrate", "500000"});
  EXPECT_EQ(run(args(sim, "0", "FW NO NO NO"), 0.05), 0) << out;
  sim.stop();
  // One line per bit rate tried, each with the most the search can still take.
  const char* tried[] = {"20 Kbit/s (up to about 133 s left)",           "50 Kbit/s (up to about 119 s left)",
                         "62.5 Kbit/s (up to about 104 s left)",         "100 Kbit/s (up to about 89 s left)",
                         "125 Kbit/s (up to about 74 s left)",           "250 Kbit/s (up to about 60 s left)",
                         "500 Kbit/s (up to about 45 s left)\nINIT : OK"};
  for (const char* t : tried) EXPECT_TRUE(says(std::string("INIT : trying ") + t)) << out;
  EXPECT_FALSE(says("trying 800 Kbit/s")) << out;
  EXPECT_EQ(sim.state("boot_entries"), "1");
  EXPECT_EQ(sim.memoryAt(kFirmwareAddress, fw.size()), fw);
  EXPECT_EQ(sim.state("mode"), "boot");  // firmware without banks stays in the boot loader
}

TEST_F(ConsoleE2E, DroppedAndCorruptedRepliesAreRetried) {
  // The 16 firmware blocks take block commands 1 to 25 (4, 7, 8, 12, 14, 16, 20, 21
  // and 24 fail); the check record, sent once, is command 26 and gets through.
  SimProcess sim({"--drop-every", "7", "--corrupt-every", "4", "--noise"});
  EXPECT_EQ(run(args(sim, "8", "FW FR NO NO"), 0.05), 0) << out;
  sim.stop();
  EXPECT_NE(sim.state("dropped"), "0");
  EXPECT_NE(sim.state("corrupted"), "0");
  EXPECT_EQ(sim.memoryAt(kFirmwareAddress, fw.size()), fw);
  EXPECT_EQ(sim.state("check_record"), "1");
}

// A device that goes silent: the block is tried 10 times, each try giving up
// after 1100 empty polls, so at the real timing the transfer ends within
// 10 x (0.22 s sending + 11 s polling) = about 112 s, plus 1.1 s for the
// closing waits and the return to the application.
TEST_F(ConsoleE2E, SilentDeviceEndsAsAnErrorAfterTheRetryLimit) {
  SimProcess sim({"--silent-after", "3"});
  EXPECT_EQ(run(args(sim, "8", "FW NO NO NO"), 0.01), 5) << out;
  sim.stop();
  EXPECT_TRUE(says("FIRMWARE : Error")) << out;
  EXPECT_TRUE(says("after 10 attempts")) << out;
  EXPECT_EQ(sim.state("block_commands"), std::to_string(3 + kBlockRetryLimit));
}

// A device that stops answering on a bus that never goes quiet: another
// device's frames keep the line full, so no reply gets its two quiet polls
// and only the poll limit of each reply ends it. The simulator counts the
// block commands, which shows the 10 attempts at the failing block. A
// scheduling pause of the simulator can still give a reply its quiet polls
// (that attempt then fails as a silent one): the clock is slowed less than
// elsewhere so that such pauses stay short against a poll, and the message
// need only show that attempts ran into the limit.
TEST_F(ConsoleE2E, ChatteringBusEndsAsAnErrorAfterThePollLimit) {
  const struct Case {
    const char* after;  // block replies before the device falls silent and the bus chatters
    int exitCode;
    std::vector<std::string> says;
    int blockCommands;
  } cases[] = {
      {"0", 3, {"INIT : Device Not Found"}, 0},
      {"3", 5, {"block at 0x0080C0 after 10 attempts; in ", " of them the bus never went quiet"}, 3 + kBlockRetryLimit},
  };
  for (const Case& c : cases) {
    SimProcess sim({"--silent-after", c.after, "--chatter-after", c.after});
    EXPECT_EQ(run(args(sim, "8", "FW NO NO NO"), 0.1), c.exitCode) << out;
    sim.stop();
    for (const std::string& text : c.says) EXPECT_TRUE(says(text)) << out;
    EXPECT_EQ(sim.state("block_commands"), std::to_string(c.blockCommands)) << c.after;
    EXPECT_NE(sim.state("chatter_reports"), "0") << c.after;
  }
}

// Stopping the updater while it reads the firmware back (SIGTERM, as a
// shutdown or a production line's time-out sends it) leaves no read-back file
// beside the firmware: the run ends through its clean-up and says so. The
// device falls silent after the firmware write (4 blocks and the block of
// zeros after them, then the check record), so the read-back is running when
// the signal comes: 1 s after it began, while its first block waits up to 11 s
// for a reply. At the real timing: about 10 s.
TEST_F(ConsoleE2E, ShippedProgramStoppedDuringTheReadBackLeavesNoReadBackFile) {
  ASSERT_TRUE(writeFileAtomic(dir.path() / "fw.sim", consolePattern(256, 9)));
  SimProcess sim({"--silent-after", "6"});
  auto a = args(sim, "8", "FW FR NO NO");
  a.insert(a.begin(), "--console");
  test::ProgramRun r = test::runProgramSignalledAt(std::string(TESSARO_BIN_DIR) + "/CAN_40806_Update", a,
                                                   "FIRMWARE : Read in Progress...", 1000, SIGTERM);
  EXPECT_EQ(r.code, 128 + SIGTERM) << r.out;
  EXPECT_NE(r.out.find("Result: stopped by signal 15 before the end, exit code 143"), std::string::npos) << r.out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".b79") << e.path();
}

// A reader that leaves (`CAN_40806_Update --console ... | grep -m1 "FIRMWARE :
// Write"`) never ends the update: writing to the closed pipe fails quietly,
// and a SIGPIPE sent while the firmware is being written is ignored too. The
// device ends with firmware, check record and banks, and started; the exit
// code says OK. At the real timing: about 15 s.
TEST_F(ConsoleE2E, ShippedProgramWhoseReaderLeavesRunsToTheEnd) {
  fw = consolePattern(256, 9);
  b1 = consolePattern(128, 4);
  b2 = consolePattern(64, 5);
  ASSERT_TRUE(writeFileAtomic(dir.path() / "fw.sim", fw));
  ASSERT_TRUE(writeFileAtomic(dir.path() / "bin" / "bank1.bin", b1));
  ASSERT_TRUE(writeFileAtomic(dir.path() / "bin" / "bank2.bin", b2));
  SimProcess sim;
  auto a = args(sim, "8", "FW FR PW PR");
  a.insert(a.begin(), "--console");
  test::ProgramRun r = test::runProgramDeafAfter(std::string(TESSARO_BIN_DIR) + "/CAN_40806_Update", a,
                                                 "FIRMWARE : Write in Progress...", SIGPIPE);
  EXPECT_EQ(r.code, 0) << r.out;
  sim.stop();
  EXPECT_EQ(sim.memoryAt(kFirmwareAddress, fw.size()), fw);
  EXPECT_EQ(sim.state("check_record"), "1");
  EXPECT_EQ(sim.memoryAt(kBank1Address, b1.size()), b1);
  EXPECT_EQ(sim.memoryAt(kBank2Address, b2.size()), b2);
  EXPECT_EQ(sim.state("go_to_app"), "1");
  EXPECT_EQ(sim.state("mode"), "application");
}

// The shipped program at the protocol's real timing (about 8 s).
TEST_F(ConsoleE2E, ShippedProgramAtRealTimingLeavesTheDeviceInTheBootLoader) {
  ASSERT_TRUE(writeFileAtomic(dir.path() / "fw.sim", consolePattern(256, 9)));
  SimProcess sim;
  auto a = args(sim, "8", "FW NO NO NO");
  a.insert(a.begin(), "--console");
  test::ProgramRun r = test::runProgram(std::string(TESSARO_BIN_DIR) + "/CAN_40806_Update", a);
  EXPECT_EQ(r.code, 0) << r.out;
  sim.stop();
  EXPECT_EQ(sim.memoryAt(kFirmwareAddress, 256), consolePattern(256, 9));
  EXPECT_EQ(sim.memoryAt(kFirmwareAddress + 256, 64), std::vector<std::uint8_t>(64, 0));
  EXPECT_EQ(sim.state("check_record"), "1");
  EXPECT_EQ(sim.state("mode"), "boot");
  EXPECT_EQ(sim.state("go_to_app"), "0");
  EXPECT_NE(r.out.find("FIRMWARE : OK\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PROJECT : Not Used"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace tessaro::canupdate

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
