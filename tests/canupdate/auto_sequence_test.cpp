// The automatic sequence: the state machine with scripted results, then the
// whole sequence and the console against the in-process device model.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include <sys/stat.h>

#include "canupdate/auto_sequence.hpp"
#include "canupdate/boot_protocol.hpp"
#include "canupdate/console.hpp"
#include "canupdate/updater_ops.hpp"
#include "common/atomic_file.hpp"
#include "gateway_sim/model_transport.hpp"
#include "temp_dir.hpp"

namespace tessaro::canupdate {
namespace {

using K = AutoAction::Kind;
using R = ActionResult;

// The port is COM3, the bit-rate index 8, and the four option tokens follow. The state-machine
// tests hand the file checks scripted results, so these paths need not exist.
UpdaterArgs args(const std::string& fw, const std::string& fr, const std::string& pw, const std::string& pr) {
  return parseUpdaterArgs({"COM3", "8", fw, fr, pw, pr, "/m/fw.sim", "/p/bin/"});
}

// What one scripted run yields: the names of the actions asked for, in order, plus the machine's
// final status, failure stage and whether it sent the device to its application.
struct Scripted {
  std::vector<std::string> trace;  // "Write 0", "Verify 1", "Wait 500" ...
  AutoStatus status;
  FailStage failure;
  bool toApp;
};

// Runs the state machine; `outcome` gives the result of an action (Ok when it
// returns nothing), `inputs` that of the check of the files to send.
Scripted script(const UpdaterArgs& a, const std::function<std::optional<R>(const AutoAction&)>& outcome,
                const std::optional<InputFileProblem>& inputs = std::nullopt) {
  AutoSequence seq(a);
  Scripted s;
  AutoAction act = seq.start();
  // Before any result, init is 0, and the firmware and project rows are 1 only when their write
  // option is on, otherwise 0.
  EXPECT_EQ(seq.status(), (AutoStatus{0, a.PFirm ? 1 : 0, a.PProj ? 1 : 0}));
  // The guard caps a run at 100 actions, so a machine that never reaches Done fails the test
  // instead of hanging it.
  for (int guard = 0; act.kind != K::Done && guard < 100; ++guard) {
    static const std::map<K, std::string> names = {
        {K::CheckInputs, "Inputs"}, {K::Connect, "Connect"}, {K::BootEntry, "Boot"},          {K::Wait, "Wait"},
        {K::CheckFiles, "Check"},   {K::WriteFile, "Write"}, {K::WriteCheckRecord, "Record"}, {K::Verify, "Verify"},
        {K::GoToApp, "App"}};
    std::string t = names.at(act.kind);
    // Wait actions carry their milliseconds and write and verify actions their section, so the
    // trace tells 500 from 1100 ms and bank 1 from bank 2.
    if (act.kind == K::Wait) t += " " + std::to_string(act.ms);
    if (act.kind == K::WriteFile || act.kind == K::Verify) t += " " + std::to_string(act.section);
    s.trace.push_back(t);
    // CheckInputs is answered by inputsChecked with the given problem; every other action by next
    // with the scripted result, which is Ok when none is given.
    act = act.kind == K::CheckInputs ? seq.inputsChecked(inputs) : seq.next(outcome(act).value_or(R::Ok));
  }
  s.status = seq.status();
  s.failure = seq.failure();
  s.toApp = seq.sentToApplication();
  return s;
}

auto allOk = [](const AutoAction&) -> std::optional<R> { return std::nullopt; };

TEST(AutoSequenceMachine, FullUpdateStepsAndWaits) {
  Scripted s = script(args("FW", "FR", "PW", "PR"), allOk);
  // The firmware alone gets a check record, then a 1100 ms wait before its verify. Each bank is
  // preceded by its own check, and bank 2's write follows bank 1's verify after only 100 ms. The
  // run ends in App.
  const std::vector<std::string> expected = {"Inputs",   "Connect",  "Boot",      "Wait 500", "Check",    "Write 0",
                                             "Wait 500", "Record",   "Wait 1100", "Verify 0", "Wait 500", "Check",
                                             "Write 1",  "Wait 500", "Verify 1",  "Wait 100", "Write 2",  "Wait 500",
                                             "Verify 2", "Wait 500", "App"};
  EXPECT_EQ(s.trace, expected);
  // As the summaries in the console tests show, init 1 and row value 2 read as OK.
  EXPECT_EQ(s.status, (AutoStatus{1, 2, 2}));
  EXPECT_EQ(s.failure, FailStage::None);
  EXPECT_TRUE(s.toApp);
}

TEST(AutoSequenceMachine, Outcomes) {
  struct Case {
    const char* name;
    UpdaterArgs a;
    std::function<std::optional<R>(const AutoAction&)> outcome;
    AutoStatus status;
    FailStage failure;
    bool toApp;
    std::optional<InputFileProblem> inputs = std::nullopt;
  } cases[] = {
      {"firmware only stays in the boot loader",
       args("FW", "NO", "NO", "NO"),
       allOk,
       {1, 2, 0},
       FailStage::None,
       false},
      {"banks without read-back", args("NO", "NO", "PW", "NO"), allOk, {1, 0, 2}, FailStage::None, true},
      {"a file larger than its section: nothing is even connected",
       args("FW", "FR", "PW", "PR"),
       allOk,
       {4, 5, 5},
       FailStage::FileTooLarge,
       false,
       InputFileProblem{0, FailStage::FileTooLarge, "too large"}},
      {"a missing bank: nothing is even connected, the firmware is not written either",
       args("FW", "FR", "PW", "PR"),
       allOk,
       {4, 5, 7},
       FailStage::MissingFile,
       false,
       InputFileProblem{2, FailStage::MissingFile, "missing"}},
      {"port",
       args("FW", "FR", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // Only Connect fails. Init 4 reads "Error" and both write rows 5 "Error", since nothing
         // was written.
         if (x.kind == K::Connect) return R::Failed;
         return {};
       },
       {4, 5, 5},  // "Error", not "Device Not Found": the result line says why
       FailStage::Port,
       false},
      {"device not found",
       args("FW", "NO", "NO", "NO"),
       [](const AutoAction& x) -> std::optional<R> {
         // Boot entry fails, so init is 2, "Device Not Found". The firmware row is 5, and the
         // project row stays 0 because it was never used.
         if (x.kind == K::BootEntry) return R::Failed;
         return {};
       },
       {2, 5, 0},
       FailStage::DeviceNotFound,
       false},
      // A failed run leaves no row on "Waiting...": the banks that were never written are an error.
      {"missing firmware goes to the application",
       args("FW", "FR", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // The firmware's file check is the one with an empty file2. Failing it gives the firmware
         // 7 and the unwritten banks 5, yet the device still goes to its application.
         if (x.kind == K::CheckFiles && x.file2.empty()) return R::Failed;
         return {};
       },
       {1, 7, 5},
       FailStage::MissingFile,
       true},
      {"missing bank goes to the application",
       args("NO", "NO", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // With no firmware option, the only file check is of the banks, so the project row
         // becomes 7.
         if (x.kind == K::CheckFiles) return R::Failed;
         return {};
       },
       {1, 0, 7},
       FailStage::MissingFile,
       true},
      {"firmware read-back differs: no banks",
       args("FW", "FR", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // Every verify differs, and the firmware's comes first. The firmware row gets 6, "Error
         // After Read", and no bank is written.
         if (x.kind == K::Verify) return R::Differ;
         return {};
       },
       {1, 6, 5},
       FailStage::ReadBack,
       true},
      {"firmware write gave up",
       args("FW", "FR", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // The first write is the firmware's. Giving it up leaves both rows at 5 but still starts
         // the application.
         if (x.kind == K::WriteFile) return R::Failed;
         return {};
       },
       {1, 5, 5},
       FailStage::Write,
       true},
      {"firmware could not start",
       args("FW", "NO", "NO", "NO"),
       [](const AutoAction& x) -> std::optional<R> {
         // NotStarted on a write ends the same way as Failed: stage Write, row 5.
         if (x.kind == K::WriteFile) return R::NotStarted;
         return {};
       },
       {1, 5, 0},
       FailStage::Write,
       true},
      {"check record not acknowledged",
       args("FW", "NO", "NO", "NO"),
       [](const AutoAction& x) -> std::optional<R> {
         // An unacknowledged check record counts as a write failure of the firmware.
         if (x.kind == K::WriteCheckRecord) return R::Failed;
         return {};
       },
       {1, 5, 0},
       FailStage::Write,
       true},
      {"firmware read-back failed",
       args("FW", "FR", "NO", "NO"),
       [](const AutoAction& x) -> std::optional<R> {
         // A read that fails, unlike one that differs, is ReadFailed and leaves the row at 5, not
         // 6.
         if (x.kind == K::Verify) return R::Failed;
         return {};
       },
       {1, 5, 0},
       FailStage::ReadFailed,
       true},
      {"bank read-back could not start",
       args("NO", "NO", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // For the banks, a read-back that cannot start leaves the device in its boot loader,
         // unlike the firmware cases above.
         if (x.kind == K::Verify) return R::NotStarted;
         return {};
       },
       {1, 0, 5},
       FailStage::ReadFailed,
       false},
      {"bank 1 differs: bank 2 not written, stays in boot",
       args("NO", "NO", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // Only bank 1's verify differs. Bank 2 is then not written, the project row is 6 and the
         // device stays in boot.
         if (x.kind == K::Verify && x.section == 1) return R::Differ;
         return {};
       },
       {1, 0, 6},
       FailStage::ReadBack,
       false},
      {"bank 2 differs",
       args("NO", "NO", "PW", "PR"),
       [](const AutoAction& x) -> std::optional<R> {
         // Bank 2 differing also gives 6 and leaves the device in boot.
         if (x.kind == K::Verify && x.section == 2) return R::Differ;
         return {};
       },
       {1, 0, 6},
       FailStage::ReadBack,
       false},
      {"bank 2 write gave up",
       args("NO", "NO", "PW", "NO"),
       [](const AutoAction& x) -> std::optional<R> {
         // Without read-back, a given-up write of bank 2 gives 5 and keeps the device in boot.
         if (x.kind == K::WriteFile && x.section == 2) return R::Failed;
         return {};
       },
       {1, 0, 5},
       FailStage::Write,
       false},
  };
  for (const Case& c : cases) {
    Scripted s = script(c.a, c.outcome, c.inputs);
    EXPECT_EQ(s.status, c.status) << c.name;
    EXPECT_EQ(s.failure, c.failure) << c.name;
    EXPECT_EQ(s.toApp, c.toApp) << c.name;
  }
  // bank 1 differs: nothing is written to section 2
  Scripted s = script(args("NO", "NO", "PW", "PR"), [](const AutoAction& x) -> std::optional<R> {
    if (x.kind == K::Verify) return R::Differ;
    return {};
  });
  // A count of 0 shows that bank 2's write was never asked for, not merely that its result was
  // ignored.
  EXPECT_EQ(std::count(s.trace.begin(), s.trace.end(), "Write 2"), 0);
}

// A stop ends the run at once as stopped: the step it cut short and every
// step not reached are errors (never OK, never left waiting), what ended OK
// before it stays OK, and the device is not sent anywhere.
TEST(AutoSequenceMachine, StopEndsTheRunWithoutARowWaitingOrOk) {
  const struct Case {
    const char* stoppedIn;  // the action during which the stop comes (it then fails)
    // Section is -1 for the Boot case, where no section applies.
    int section;
    AutoStatus status;
  } cases[] = {
      {"Boot", -1, {4, 5, 5}}, {"Write", 0, {1, 5, 5}},  {"Verify", 0, {1, 5, 5}},
      {"Write", 1, {1, 2, 5}}, {"Verify", 2, {1, 2, 5}},
  };
  for (const Case& c : cases) {
    AutoSequence seq(args("FW", "FR", "PW", "PR"));
    (void)seq.start();
    AutoAction a = seq.inputsChecked(std::nullopt);
    for (int guard = 0; a.kind != K::Done && guard < 100; ++guard) {
      const bool here = (c.stoppedIn == std::string("Boot") && a.kind == K::BootEntry) ||
                        (c.stoppedIn == std::string("Write") && a.kind == K::WriteFile && a.section == c.section) ||
                        (c.stoppedIn == std::string("Verify") && a.kind == K::Verify && a.section == c.section);
      // The stop replaces the result of the chosen action; every other action gets Ok.
      a = here ? seq.stop() : seq.next(R::Ok);
    }
    // A stop in Write 0 gives {1, 5, 5}, while a stop in Write 1 keeps the firmware OK: {1, 2, 5}.
    EXPECT_EQ(seq.status(), c.status) << c.stoppedIn << " " << c.section;
    EXPECT_EQ(seq.failure(), FailStage::Stopped) << c.stoppedIn;
    EXPECT_FALSE(seq.sentToApplication()) << c.stoppedIn;
    const RunReport report = runReport(seq, "Cancelled");
    EXPECT_EQ(report.result, "stopped before the end") << c.stoppedIn;
    // Init 1 means the device answered, so the report says it was left in its boot loader. A stop
    // during boot entry leaves init at 4 and says nothing was written.
    EXPECT_EQ(report.device, c.status.init == 1 ? "Device left in its boot loader"
                                                : "Stopped before the device answered: nothing was written to it")
        << c.stoppedIn;
  }
}

// Every file a run will send is checked before the port is opened; the
// first problem in the order of sending names the file and the reason. A
// device, a pipe or a folder is no firmware, and none of them is read.
TEST(InputFiles, EachProblemNamesTheFileAndTheReason) {
  TempDir dir;
  const auto d = dir.path();
  std::filesystem::create_directories(d / "bin");
  std::filesystem::create_directories(d / "folder.sim");
  ASSERT_TRUE(writeFileAtomic(d / "fw.sim", std::string(100, 'f')));
  ASSERT_TRUE(writeFileAtomic(d / "bin" / "bank1.bin", std::string(10, '1')));
  ASSERT_TRUE(writeFileAtomic(d / "bin" / "bank2.bin", std::string(10, '2')));
  // One byte more than the span from kFirmwareAddress to kBank2Address, which is 294912 bytes, so
  // the message below expects 294913.
  ASSERT_TRUE(writeFileAtomic(d / "big.sim", std::string(kBank2Address - kFirmwareAddress + 1, 'x')));
  // A named pipe, which the check must refuse as not a regular file without reading from it.
  ASSERT_EQ(::mkfifo((d / "fifo.sim").c_str(), 0600), 0);
  // A dangling link: gone.sim is never created.
  std::filesystem::create_symlink(d / "gone.sim", d / "link.sim");
  // The option text is split at blanks into separate arguments, and the bin folder is passed with
  // a trailing "/".
  auto argsFor = [&](const std::string& fw, const std::string& options) {
    std::istringstream in(options);
    std::vector<std::string> a = {"COM3", "8"};
    std::string t;
    while (in >> t) a.push_back(t);
    a.push_back(fw);
    a.push_back((d / "bin").string() + "/");
    return parseUpdaterArgs(a);
  };
  const std::string p = d.string();
  struct {
    std::string firmware;
    const char* options;
    int section;
    FailStage stage;
    std::string message;  // empty: no problem
  } cases[] = {
      {p + "/fw.sim", "FW FR PW PR", 0, FailStage::None, ""},
      {p + "/none.sim", "FW NO NO NO", 0, FailStage::MissingFile,
       "the firmware file " + p + "/none.sim does not exist"},
      {p + "/none.sim", "NO NO PW PR", 0, FailStage::None, ""},  // the firmware is not sent
      {p + "/folder.sim", "FW NO NO NO", 0, FailStage::MissingFile,
       "the firmware file " + p + "/folder.sim is a folder, not a file"},
      {p + "/fifo.sim", "FW NO NO NO", 0, FailStage::MissingFile, "/fifo.sim is not a regular file"},
      {"/dev/zero", "FW NO NO NO", 0, FailStage::MissingFile, "the firmware file /dev/zero is not a regular file"},
      {p + "/link.sim", "FW NO NO NO", 0, FailStage::MissingFile,
       "/link.sim is a link to something that does not exist"},
      {p + "/big.sim", "FW NO PW NO", 0, FailStage::FileTooLarge, "/big.sim is 294913 bytes; the firmware section"},
  };
  for (const auto& c : cases) {
    auto problem = checkInputFiles(argsFor(c.firmware, c.options));
    if (c.message.empty()) {
      EXPECT_FALSE(problem) << c.firmware << ": " << problem->message;
      continue;
    }
    ASSERT_TRUE(problem) << c.firmware;
    EXPECT_EQ(problem->section, c.section) << c.firmware;
    EXPECT_EQ(problem->stage, c.stage) << c.firmware;
    // Messages are matched as substrings, so several expected texts leave out the temporary
    // folder.
    EXPECT_NE(problem->message.find(c.message), std::string::npos) << problem->message;
  }
  // The banks after the firmware, bank 1 before bank 2.
  std::filesystem::remove(d / "bin" / "bank2.bin");
  // Everything but bank 2 is in place, so the first problem found is section 2, with the exact
  // message.
  auto bank = checkInputFiles(argsFor(p + "/fw.sim", "FW FR PW PR"));
  ASSERT_TRUE(bank);
  EXPECT_EQ(bank->section, 2);
  EXPECT_EQ(bank->message, "the bank file " + p + "/bin/bank2.bin does not exist");
  std::filesystem::remove(d / "bin" / "bank1.bin");
  std::filesystem::create_directories(d / "bin" / "bank1.bin");
  // A folder where bank 1 should be is reported as section 1 when only PW is on.
  EXPECT_EQ(checkInputFiles(argsFor(p + "/fw.sim", "NO NO PW NO"))->section, 1);
}

TEST(AutoSequenceMachine, StatusLooks) {
  EXPECT_EQ(initLook(0).text, "Waiting...");
  EXPECT_EQ(initLook(2).text, "Device Not Found");
  EXPECT_EQ(initLook(2).colour, StatusColour::Red);
  // Every init value from 4 to 8 is grey.
  for (int v = 4; v <= 8; ++v) EXPECT_EQ(initLook(v).colour, StatusColour::Grey);
  EXPECT_EQ(firmLook(0).text, "Not Used");
  EXPECT_EQ(firmLook(3).colour, StatusColour::Green);
  EXPECT_EQ(firmLook(4).colour, StatusColour::Blue);
  EXPECT_EQ(firmLook(6).text, "Error After Read");
  EXPECT_EQ(firmLook(7).text, "File Firmware not found");
  EXPECT_EQ(projLook(7).text, "File Project not found");
  EXPECT_EQ(projLook(8).text, "Erase Memory");
  // rgbOf returns the colour as 0xRRGGBB, so red compares as 0xFF0000.
  EXPECT_EQ(rgbOf(projLook(8).colour), 0xFFFF00u);
  EXPECT_EQ(rgbOf(StatusColour::Red), 0xFF0000u);
  // Firmware value 8 has no text; the "Erase Memory" text exists only for the project row.
  EXPECT_EQ(firmLook(8).text, "");
}

// --- the whole sequence against the device model ---

std::vector<std::uint8_t> sequencePattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  // Byte i is i*13 + seed, truncated to 8 bits, so each seed gives a different sequence; seed 1
  // starts 1, 14, 27.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return v;
}

struct ConsoleRun {
  int code;
  std::string out, err;
};

struct ModelRig {
  // The rig writes a 1000-byte firmware, a 4096-byte bank 1 and a 700-byte bank 2, each with its
  // own pattern, so the model's memory can be compared byte for byte.
  explicit ModelRig(std::uint32_t rate = 250000, gatewaysim::Faults f = {}) : model(rate, f) {
    fw = sequencePattern(1000, 1);
    b1 = sequencePattern(4096, 2);
    b2 = sequencePattern(700, 3);
    writeFileAtomic(dir.path() / "fw.sim", fw);
    std::filesystem::create_directories(dir.path() / "bin");
    writeFileAtomic(dir.path() / "bin" / "bank1.bin", b1);
    writeFileAtomic(dir.path() / "bin" / "bank2.bin", b2);
  }
  ConsoleRun run(std::vector<std::string> a) {
    // Arguments 6 and 7 are the firmware and the bin folder, made absolute under the temporary
    // folder. Shorter lists pass unchanged, for the argument-error cases.
    if (a.size() >= 8) {
      a[6] = (dir.path() / a[6]).string();
      a[7] = (dir.path() / a[7]).string() + "/";
    }
    std::ostringstream out, err;
    VirtualClock clock;
    int code = runConsole(a, gatewaysim::modelTransportFactory(model), clock, out, err);
    return {code, out.str(), err.str()};
  }
  gatewaysim::GatewayModel model;
  TempDir dir;
  std::vector<std::uint8_t> fw, b1, b2;
};

TEST(ConsoleWithModel, FullUpdateWritesEverythingAndStartsTheApplication) {
  ModelRig rig;
  ConsoleRun r = rig.run({"sim", "8", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, 1000), rig.fw);
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, 4096), rig.b1);
  EXPECT_EQ(rig.model.memoryAt(kBank2Address, 700), rig.b2);
  EXPECT_TRUE(rig.model.checkRecordWritten());
  // Word 1 of the check record must equal kFirmwareAddress plus the firmware's 1000 bytes.
  EXPECT_EQ(rig.model.checkRecordWord(1), kFirmwareAddress + 1000);
  EXPECT_EQ(rig.model.goToAppCount(), 1);
  // One go-to-application command was received, and the model is no longer in its boot loader.
  EXPECT_FALSE(rig.model.inBootLoader());
  EXPECT_NE(r.out.find("INIT : OK\n"), std::string::npos);
  EXPECT_NE(r.out.find("FIRMWARE : Read in Progress...\n"), std::string::npos);
  EXPECT_NE(r.out.find("Summary: INIT : OK | FIRMWARE : OK | PROJECT : OK"), std::string::npos);
  // read-back files are removed after the comparison
  for (const auto& e : std::filesystem::recursive_directory_iterator(rig.dir.path()))
    EXPECT_NE(e.path().extension(), ".b79") << e.path();
}

TEST(ConsoleWithModel, ExitCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> a;
    std::uint32_t rate;
    gatewaysim::Faults faults;
    int code;
    const char* summary;
  } cases[] = {
      {"firmware only",
       {"sim", "8", "FW", "NO", "NO", "NO", "fw.sim", "bin"},
       250000,
       {},
       0,
       "FIRMWARE : OK | PROJECT : Not Used"},
      {"too few arguments", {"sim", "8", "FW"}, 250000, {}, 1, nullptr},
      {"index not a number", {"sim", "x", "FW", "NO", "NO", "NO", "fw.sim", "bin"}, 250000, {}, 1, nullptr},
      {"nothing to do", {"sim", "8", "NO", "NO", "NO", "NO", "fw.sim", "bin"}, 250000, {}, 1, nullptr},
      {"port",
       {"missing", "8", "FW", "NO", "NO", "NO", "fw.sim", "bin"},
       250000,
       {},
       2,
       "INIT : Error | FIRMWARE : Error"},
      {"wrong bit rate",
       {"sim", "9", "FW", "NO", "NO", "NO", "fw.sim", "bin"},
       250000,
       {},
       3,
       "INIT : Device Not Found | FIRMWARE : Error"},
      {"missing firmware",
       {"sim", "8", "FW", "NO", "NO", "NO", "none.sim", "bin"},
       250000,
       {},
       4,
       "FIRMWARE : File Firmware not found"},
      {"refused writes",
       {"sim", "8", "FW", "NO", "PW", "NO", "fw.sim", "bin"},
       250000,
       gatewaysim::Faults{0, 0, 1, -1, false, -1},
       5,
       "FIRMWARE : Error | PROJECT : Error"},
      {"bad memory cell",
       {"sim", "8", "NO", "NO", "PW", "PR", "fw.sim", "bin"},
       250000,
       gatewaysim::Faults{0, 0, 0, -1, false, static_cast<long>(kBank1Address + 100)},
       6,
       "PROJECT : Error After Read"},
  };
  // The exit codes checked here: 0 success, 1 bad arguments with usage text, 2 port, 3 device not
  // found, 4 missing file, 5 a write or read failure, 6 a read-back difference. Code 7 is checked
  // in the size test below.
  for (const Case& c : cases) {
    ModelRig rig(c.rate, c.faults);
    ConsoleRun r = rig.run(c.a);
    EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.out << r.err;
    // A case without a summary expects the usage text on the error stream instead.
    if (c.summary)
      EXPECT_NE(r.out.find(c.summary), std::string::npos) << c.name << "\n" << r.out;
    else
      EXPECT_NE(r.err.find("usage:"), std::string::npos) << c.name;
  }
}

// The console says what happened: a device that was never reached was not
// "left" anywhere, and a read-back that failed is not a failed write.
TEST(ConsoleWithModel, MessagesSayWhatHappened) {
  {
    ModelRig rig;
    // The port named "missing" cannot be opened, so the device is never contacted.
    ConsoleRun r = rig.run({"missing", "8", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("Device not contacted: nothing was sent to it\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("boot loader"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Result: the port cannot be opened (The port missing cannot be opened)"), std::string::npos)
        << r.out;
  }
  {
    ModelRig rig;
    // Index 9 does not match the model's 250000 rate, so boot entry finds no device.
    ConsoleRun r = rig.run({"sim", "9", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find("Device not found: nothing was written to it\n"), std::string::npos) << r.out;
  }
  {
    // The 16 firmware blocks and the check record are answered, then the
    // device falls silent: the read-back fails, the write did not.
    gatewaysim::Faults silent;
    silent.silentAfter = 17;
    ModelRig rig(250000, silent);
    ConsoleRun r = rig.run({"sim", "8", "FW", "FR", "NO", "NO", "fw.sim", "bin"});
    EXPECT_EQ(r.code, 5) << r.out;
    EXPECT_NE(r.out.find("Result: read-back failed (No valid reply for the block at 0x008000 after 10 attempts)"),
              std::string::npos)
        << r.out;
    // The result names the read-back; no text blames the write.
    EXPECT_EQ(r.out.find("write failed"), std::string::npos) << r.out;
  }
}

// Every file must fit the device's memory section it is written to
// (firmware 0x8000 up to bank 2 at 0x50000, bank 2 up to bank 1 at 0x68000,
// bank 1 up to 0x78000); a larger one is refused before the port is opened,
// with its own exit code, and the device never hears of it.
TEST(ConsoleWithModel, FileLargerThanItsSectionIsRefusedBeforeTheBootLoader) {
  struct Case {
    const char* name;
    std::vector<std::string> a;
    const char* file;
    std::size_t size;
    const char* says;
  } cases[] = {
      {"300 KB firmware",
       {"sim", "8", "FW", "FR", "PW", "PR", "fw.sim", "bin"},
       "fw.sim",
       300 * 1024,
       "fw.sim is 307200 bytes; the firmware section of the device holds at most 294912 bytes (0x008000 up to "
       "0x050000)"},
      {"bank 2 one byte over",
       {"sim", "8", "NO", "NO", "PW", "PR", "fw.sim", "bin"},
       "bin/bank2.bin",
       98305,
       "bank2.bin is 98305 bytes; the bank 2 section of the device holds at most 98304 bytes (0x050000 up to "
       "0x068000)"},
      {"bank 1 over",
       {"sim", "8", "NO", "NO", "PW", "NO", "fw.sim", "bin"},
       "bin/bank1.bin",
       0x10001,
       "the bank 1 section of the device holds at most 65536 bytes"},
  };
  for (const Case& c : cases) {
    ModelRig rig;
    // Each case overwrites one file of the rig with 0x5A bytes of the given size, leaving the
    // other files in place.
    writeFileAtomic(rig.dir.path() / c.file, std::vector<std::uint8_t>(c.size, 0x5A));
    ConsoleRun r = rig.run(c.a);
    EXPECT_EQ(r.code, 7) << c.name << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("a file is larger than its memory section"), std::string::npos) << r.out;
    // No boot entry, no block command and a converter bit rate of 0 show that the refusal came
    // before any contact with the device.
    EXPECT_EQ(rig.model.bootEntries(), 0) << c.name;
    EXPECT_EQ(rig.model.blockCommands(), 0) << c.name;
    EXPECT_EQ(rig.model.converterBitRate(), 0u) << c.name << ": the converter was never even set up";
  }
}

// A bank 2 that fills its section exactly is written whole, and the block of
// zeros that follows a file ending on a block boundary is not sent into
// bank 1, which was written just before it.
TEST(ConsoleWithModel, Bank2FillingItsSectionLeavesBank1Intact) {
  ModelRig rig;
  // 0x68000 - 0x50000 is 0x18000, which is 98304 bytes and fills the bank 2 section exactly.
  rig.b2 = sequencePattern(0x68000 - 0x50000, 7);
  writeFileAtomic(rig.dir.path() / "bin" / "bank2.bin", rig.b2);
  ConsoleRun r = rig.run({"sim", "8", "NO", "NO", "PW", "PR", "fw.sim", "bin"});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(rig.model.memoryAt(kBank2Address, rig.b2.size()), rig.b2);
  // Bank 1 was written before bank 2, so this comparison catches anything sent past the end of
  // bank 2.
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, rig.b1.size()), rig.b1);
  EXPECT_EQ(rig.model.goToAppCount(), 1);
}

}  // namespace
}  // namespace tessaro::canupdate
