/*
 * Runs a CAN update as a step machine: AutoSequence hands out one AutoAction at a time, and
 * runAutoSequence performs it through UpdaterOps and feeds the ActionResult back through next()
 * until the action is Done. The order is input file check, connect, boot entry, firmware write
 * with check record and optional read-back, then bank 1 and bank 2 with optional read-back, and in
 * some outcomes a start-application command. The sequence keeps the three status values and the
 * first failure stage. The look functions turn those values into label text and colour, and
 * runReport turns the end state into two closing lines.
 */
#include "canupdate/auto_sequence.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/read_back.hpp"
#include "canupdate/updater_ops.hpp"
#include "common/atomic_file.hpp"

namespace tessaro::canupdate {

// Each colour comes back packed as 0xRRGGBB; the trailing return only serves a value outside the
// enumerators.
std::uint32_t rgbOf(StatusColour c) {
  switch (c) {
    case StatusColour::Black: return 0x000000;
    case StatusColour::Lime: return 0x00FF00;
    case StatusColour::Red: return 0xFF0000;
    case StatusColour::Grey: return 0x808080;
    case StatusColour::Green: return 0x008000;
    case StatusColour::Blue: return 0x0000FF;
    case StatusColour::Yellow: return 0xFFFF00;
  }
  return 0;
}

namespace {

using C = StatusColour;

// An action of the given kind with every other field left at its default.
AutoAction act(AutoAction::Kind k) {
  AutoAction a;
  a.kind = k;
  return a;
}

// Firmware and project rows share values 0 to 7; only the text for 7 differs between them, and any
// other value gives an empty text in black.
StatusLook transferLook(int value, std::string_view missingText) {
  switch (value) {
    case 0: return {"Not Used", C::Grey};
    case 1: return {"Waiting...", C::Black};
    case 2: return {"OK", C::Lime};
    case 3: return {"Write in Progress...", C::Green};
    case 4: return {"Read in Progress...", C::Blue};
    case 5: return {"Error", C::Red};
    case 6: return {"Error After Read", C::Red};
    case 7: return {missingText, C::Red};
    default: return {"", C::Black};
  }
}

}  // namespace

// Values 4 to 8 all read "Error" in grey; 3 and any unlisted value give an empty text in black.
StatusLook initLook(int value) {
  switch (value) {
    case 0: return {"Waiting...", C::Black};
    case 1: return {"OK", C::Lime};
    case 2: return {"Device Not Found", C::Red};
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return {"Error", C::Grey};
    default: return {"", C::Black};
  }
}

StatusLook firmLook(int value) { return transferLook(value, "File Firmware not found"); }

// Value 8 exists only on the project row; firmLook leaves it to the empty default.
StatusLook projLook(int value) {
  if (value == 8) return {"Erase Memory", C::Yellow};
  return transferLook(value, "File Project not found");
}

std::string_view failStageText(FailStage s) {
  switch (s) {
    case FailStage::None: return "every requested step ended OK";
    case FailStage::CommandLine: return "bad command line";
    case FailStage::Port: return "the port cannot be opened";
    case FailStage::DeviceNotFound: return "device not found";
    case FailStage::MissingFile: return "a file to send is missing or cannot be read";
    case FailStage::Write: return "write failed";
    case FailStage::ReadBack: return "read-back differs from the file";
    case FailStage::FileTooLarge: return "a file is larger than its memory section; nothing was sent";
    case FailStage::ReadFailed: return "read-back failed";
    case FailStage::Stopped: return "stopped before the end";
  }
  return "";
}

// Every transition records its step before returning the action, so the result later fed to next()
// is read against the step that issued that action.
AutoAction AutoSequence::go(Step s, AutoAction a) {
  step_ = s;
  return a;
}

AutoAction AutoSequence::wait(Step s, int ms) {
  AutoAction a;
  a.kind = AutoAction::Wait;
  a.ms = ms;
  return go(s, a);
}

// Only the first failure is kept, so the reported stage is where the run first went wrong; stop()
// alone overwrites it with Stopped.
void AutoSequence::fail(FailStage s) {
  if (failure_ == FailStage::None) failure_ = s;
}

// Ok maps to 2, Differ to 6, and Failed or NotStarted to 5.
int AutoSequence::resultValue(ActionResult r) {
  switch (r) {
    case ActionResult::Ok: return TransferOk;
    case ActionResult::Differ: return TransferErrorAfterRead;
    default: return TransferError;
  }
}

AutoAction AutoSequence::finished() {
  // A run that failed leaves no row waiting or in progress: what did not
  // happen, or was cut off, did not succeed.
  if (failure_ != FailStage::None) {
    // An init still waiting becomes an error, so a run stopped before the port opened shows Error
    // rather than Waiting.
    if (status_.init == InitWaiting) status_.init = InitError;
    // Rows that already hold a final value (not used, OK, error, error after read, file missing)
    // keep it.
    for (int* row : {&status_.firm, &status_.proj}) {
      if (*row == TransferWaiting || *row == TransferWriting || *row == TransferReading || *row == TransferErasing)
        *row = TransferError;
    }
  }
  return go(Step::Done, act(AutoAction::Done));
}

// Sets Stopped over any earlier failure, then closes the rows as finished() does.
AutoAction AutoSequence::stop() {
  failure_ = FailStage::Stopped;
  return finished();
}

// Resets all run state, so the same object can run again; rows of steps not requested start as not
// used.
AutoAction AutoSequence::start() {
  status_ = {InitWaiting, args_.PFirm ? TransferWaiting : TransferNotUsed,
             args_.PProj ? TransferWaiting : TransferNotUsed};
  failure_ = FailStage::None;
  sentToApp_ = false;
  // A file that is missing, unreadable or would overrun its section is
  // refused before the port is even opened: the device is not touched.
  return go(Step::InputCheck, act(AutoAction::CheckInputs));
}

AutoAction AutoSequence::inputsChecked(const std::optional<InputFileProblem>& problem) {
  // Called outside the input check, the problem only decides Ok or Failed and is handled as an
  // ordinary step result.
  if (step_ != Step::InputCheck) return next(problem ? ActionResult::Failed : ActionResult::Ok);
  if (!problem) return go(Step::Connect, act(AutoAction::Connect));
  fail(problem->stage);
  status_.init = InitError;
  // The file at fault says so; a requested step that was not even started shows "Error".
  const int culprit = problem->stage == FailStage::MissingFile ? TransferFileMissing : TransferError;
  // Example: firmware and project requested, bank 2 missing (section 2): firm becomes Error and
  // proj File Missing; a firmware file too large (section 0, stage FileTooLarge) makes both rows
  // Error.
  if (args_.PFirm) status_.firm = problem->section == 0 ? culprit : TransferError;
  if (args_.PProj) status_.proj = problem->section != 0 ? culprit : TransferError;
  return finished();
}

AutoAction AutoSequence::failInit(FailStage stage) {
  fail(stage);
  // A port that cannot be opened is no missing device; the result says why.
  status_.init = stage == FailStage::Port ? InitError : InitNotFound;
  if (args_.PFirm) status_.firm = TransferError;
  if (args_.PProj) status_.proj = TransferError;
  return finished();
}

// Every firmware outcome, including no firmware requested, passes through a 500 ms pause before
// FwDoneWait decides what follows.
AutoAction AutoSequence::afterFirmware() { return wait(Step::FwDoneWait, 500); }

// Without a project write the run goes straight to the bank ending; otherwise both bank files are
// checked together before bank 1 is written.
AutoAction AutoSequence::banks() {
  if (!args_.PProj) return endBanks();
  AutoAction a = act(AutoAction::CheckFiles);
  a.file = args_.bank1();
  a.file2 = args_.bank2();
  return go(Step::ProjCheck, a);
}

AutoAction AutoSequence::endBanks() {
  // A start-application command follows only when the project row ended OK or File Missing; after
  // a bank error, or with no project requested, the run ends with the device in its boot loader.
  if (status_.proj == TransferOk || status_.proj == TransferFileMissing) return wait(Step::ProjEndWait, 500);
  return finished();
}

AutoAction AutoSequence::next(ActionResult r) {
  const bool ok = r == ActionResult::Ok;
  switch (step_) {
    case Step::InputCheck:
      // A plain failure here becomes a default problem: section 0, missing file, with an empty
      // message.
      return inputsChecked(ok ? std::nullopt : std::optional<InputFileProblem>(InputFileProblem{}));
    case Step::Connect:
      // A connect failure is a port failure, while a failed boot entry below is a device not
      // found.
      if (!ok) return failInit(FailStage::Port);
      return go(Step::Boot, act(AutoAction::BootEntry));
    case Step::Boot:
      if (!ok) return failInit(FailStage::DeviceNotFound);
      // Only here does the init row become OK; runReport relies on that to say where the device
      // was left.
      status_.init = InitOk;
      return wait(Step::AfterBoot, 500);
    case Step::AfterBoot: {
      if (!args_.PFirm) return afterFirmware();
      AutoAction a = act(AutoAction::CheckFiles);
      a.file = args_.Firm_File;
      return go(Step::FwCheck, a);
    }
    case Step::FwCheck: {
      if (!ok) {
        // A missing firmware file is recorded, but the run still passes through afterFirmware and
        // its pause.
        status_.firm = TransferFileMissing;
        fail(FailStage::MissingFile);
        return afterFirmware();
      }
      status_.firm = TransferWriting;
      AutoAction a = act(AutoAction::WriteFile);
      a.section = 0;
      a.file = args_.Firm_File;
      return go(Step::FwWrite, a);
    }
    case Step::FwWrite:
      if (!ok) {
        status_.firm = TransferError;
        fail(FailStage::Write);
        return afterFirmware();
      }
      return wait(Step::FwWriteWait, 500);
    // After the write and a 500 ms pause the check record is written; 1100 ms then pass before the
    // firmware is verified or declared OK.
    case Step::FwWriteWait: return go(Step::FwCheckRecord, act(AutoAction::WriteCheckRecord));
    case Step::FwCheckRecord:
      if (!ok) {
        status_.firm = TransferError;
        fail(FailStage::Write);
        return afterFirmware();
      }
      return wait(Step::FwRecordWait, 1100);
    case Step::FwRecordWait: {
      // Without firmware read-back requested, a written check record is enough for OK.
      if (!args_.PRFirm) {
        status_.firm = TransferOk;
        return afterFirmware();
      }
      status_.firm = TransferReading;
      AutoAction a = act(AutoAction::Verify);
      a.section = 0;
      a.file = args_.Firm_File;
      a.readBackPrefix = firmwareReadBackPrefix(args_.Firm_File);
      return go(Step::FwVerify, a);
    }
    case Step::FwVerify:
      // The row takes the verify result directly; a read-back that could not start counts as
      // ReadFailed, not as a difference.
      status_.firm = resultValue(r);
      if (!ok) fail(r == ActionResult::Differ ? FailStage::ReadBack : FailStage::ReadFailed);
      return afterFirmware();
    case Step::FwDoneWait:
      // Any firmware row other than not used or OK skips both banks: after another 500 ms the
      // device is sent to its application and the run ends.
      if (status_.firm != TransferNotUsed && status_.firm != TransferOk) return wait(Step::FwErrorWait, 500);
      return banks();
    case Step::FwErrorWait:
    case Step::ProjEndWait:
      // Both pauses lead to the same command; only the step name records which path reached it.
      return go(step_ == Step::FwErrorWait ? Step::FwGoApp : Step::ProjGoApp, act(AutoAction::GoToApp));
    case Step::FwGoApp:
    // Only the sending of the command is recorded, then the run finishes whatever its result.
    case Step::ProjGoApp: sentToApp_ = ok; return finished();
    case Step::ProjCheck: {
      if (!ok) {
        status_.proj = TransferFileMissing;
        fail(FailStage::MissingFile);
        return endBanks();
      }
      status_.proj = TransferWriting;
      AutoAction a = act(AutoAction::WriteFile);
      a.section = 1;
      a.file = args_.bank1();
      return go(Step::B1Write, a);
    }
    case Step::B1Write:
      if (!ok) {
        status_.proj = TransferError;
        fail(FailStage::Write);
        return endBanks();
      }
      return wait(Step::B1Wait, 500);
    case Step::B1Wait: {
      // Without project read-back, bank 2 follows after 100 ms and the row stays Writing until
      // bank 2 is written.
      if (!args_.PRProj) return wait(Step::B2PreWait, 100);
      status_.proj = TransferReading;
      AutoAction a = act(AutoAction::Verify);
      a.section = 1;
      a.file = args_.bank1();
      a.readBackPrefix = bankReadBackPrefix(a.file);
      return go(Step::B1Verify, a);
    }
    case Step::B1Verify:
      if (!ok) {
        status_.proj = resultValue(r);
        fail(r == ActionResult::Differ ? FailStage::ReadBack : FailStage::ReadFailed);
        return endBanks();
      }
      return wait(Step::B2PreWait, 100);
    case Step::B2PreWait: {
      // Reached from both bank 1 paths, so a row left Reading by the bank 1 verify is set back to
      // Writing.
      status_.proj = TransferWriting;
      AutoAction a = act(AutoAction::WriteFile);
      a.section = 2;
      a.file = args_.bank2();
      return go(Step::B2Write, a);
    }
    case Step::B2Write:
      if (!ok) {
        status_.proj = TransferError;
        fail(FailStage::Write);
        return endBanks();
      }
      // Without read-back, a written bank 2 makes the whole project OK.
      if (!args_.PRProj) {
        status_.proj = TransferOk;
        return endBanks();
      }
      return wait(Step::B2Wait, 500);
    case Step::B2Wait: {
      status_.proj = TransferReading;
      AutoAction a = act(AutoAction::Verify);
      a.section = 2;
      a.file = args_.bank2();
      a.readBackPrefix = bankReadBackPrefix(a.file);
      return go(Step::B2Verify, a);
    }
    case Step::B2Verify:
      // The bank 2 verify result decides the project row, since bank 1 already passed to get here.
      status_.proj = resultValue(r);
      if (!ok) fail(r == ActionResult::Differ ? FailStage::ReadBack : FailStage::ReadFailed);
      return endBanks();
    // next() after the end only repeats finished(), which keeps the action Done.
    case Step::Done: return finished();
  }
  return finished();
}

namespace {

// Only Ok and NotStarted pass through; every other transfer result counts as Failed.
ActionResult fromTransfer(TransferResult t) {
  switch (t) {
    case TransferResult::Ok: return ActionResult::Ok;
    case TransferResult::NotStarted: return ActionResult::NotStarted;
    default: return ActionResult::Failed;
  }
}

// An empty path or any error of the status query counts as not a file.
bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// Why `file` cannot be sent to `section`, or nullopt. A FIFO or a device is
// never opened here: reading one could block or never end.
std::optional<InputFileProblem> inputProblem(int section, const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  // The file is named in every message, with the section deciding whether it is called firmware or
  // bank file.
  const std::string name = std::string(section == 0 ? "the firmware file " : "the bank file ") + displayPath(file);
  auto problem = [&](const std::string& why, FailStage stage = FailStage::MissingFile) {
    return InputFileProblem{section, stage, name + " " + why};
  };
  // An empty path fails at once with a fixed message, before any status query.
  if (file.empty()) return InputFileProblem{section, FailStage::MissingFile, "no firmware file was given"};
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  // A path that does not exist is no query error here; it is sorted out just below.
  if (ec && ec != std::errc::no_such_file_or_directory) return problem("cannot be examined: " + ec.message());
  if (!fs::exists(st)) {
    // A symbolic link to nothing is told apart from a path with nothing at all.
    return fs::is_symlink(fs::symlink_status(file, ec)) ? problem("is a link to something that does not exist")
                                                        : problem("does not exist");
  }
  if (fs::is_directory(st)) return problem("is a folder, not a file");
  if (!fs::is_regular_file(st)) return problem("is not a regular file (a device, a pipe or a socket)");
  const auto size = fs::file_size(file, ec);
  if (ec) return problem("cannot be examined: " + ec.message());
  // A file too large for its section is refused with FileTooLarge and is never opened.
  if (auto tooLarge = sectionOverflow(section, size)) return problem("is " + *tooLarge, FailStage::FileTooLarge);
  // Opening comes last, so only a regular file of acceptable size is ever opened.
  std::ifstream in(file, std::ios::binary);
  if (!in) return problem(std::string("cannot be read: ") + std::strerror(errno));
  return std::nullopt;
}

// Performs one action through UpdaterOps and turns its outcome into an ActionResult; CheckInputs
// and Done do nothing here and return Ok.
ActionResult perform(const AutoAction& a, UpdaterOps& ops, const UpdaterArgs& args) {
  auto okIf = [](bool b) { return b ? ActionResult::Ok : ActionResult::Failed; };
  switch (a.kind) {
    case AutoAction::CheckInputs: break;  // handled by the driver
    case AutoAction::Connect: return okIf(ops.connect(args.Com_Port));
    // The boot entry counts as found only when searchSlave returns a positive value.
    case AutoAction::BootEntry: return okIf(ops.searchSlave(args.CAN_Baud) > 0);
    case AutoAction::Wait: return okIf(ops.waitMs(a.ms));
    case AutoAction::CheckFiles: return okIf(isFile(a.file) && (a.file2.empty() || isFile(a.file2)));
    case AutoAction::WriteFile: return fromTransfer(ops.writeFile(a.section, a.file));
    case AutoAction::WriteCheckRecord: return okIf(ops.writeCheckRecord());
    case AutoAction::Verify: {
      std::error_code ec;
      // The file's size sets the read-back length; if the size cannot be read nothing is
      // transferred and NotStarted is returned.
      auto size = std::filesystem::file_size(a.file, ec);
      if (ec) return ActionResult::NotStarted;
      // The read-back is stored under a name built from the prefix and the current local time, and
      // compared with the file only after a complete transfer.
      auto readBack = readBackFileName(a.readBackPrefix, LocalTime::now());
      TransferResult t = ops.readFile(a.section, readBack, static_cast<std::uint32_t>(size));
      if (t != TransferResult::Ok) return fromTransfer(t);
      return Confronta_File(a.file, readBack) ? ActionResult::Ok : ActionResult::Differ;
    }
    case AutoAction::GoToApp: return okIf(ops.goToApp());
    case AutoAction::Done: break;
  }
  return ActionResult::Ok;
}

}  // namespace

// Files are checked in sending order: firmware, then bank 1, then bank 2; the first problem found
// is returned.
std::optional<InputFileProblem> checkInputFiles(const UpdaterArgs& args) {
  if (args.PFirm)
    if (auto p = inputProblem(0, args.Firm_File)) return p;
  if (args.PProj) {
    if (auto p = inputProblem(1, args.bank1())) return p;
    if (auto p = inputProblem(2, args.bank2())) return p;
  }
  return std::nullopt;
}

RunReport runReport(const AutoSequence& seq, const std::string& lastError) {
  RunReport r;
  // Only a device that entered its boot loader was left anywhere. The boot
  // loader does not answer the command to start the application, so only
  // its sending is reported, never an OK.
  if (seq.status().init == InitOk)
    r.device = seq.sentToApplication() ? "Command to start the application sent" : "Device left in its boot loader";
  else if (seq.failure() == FailStage::DeviceNotFound)
    r.device = "Device not found: nothing was written to it";
  else if (seq.failure() == FailStage::Stopped)
    r.device = "Stopped before the device answered: nothing was written to it";
  else
    r.device = "Device not contacted: nothing was sent to it";
  // Example: a write failure with lastError "timeout" gives "write failed (timeout)".
  r.result = failStageText(seq.failure());
  // A stop's own words ("Cancelled") add nothing to "stopped".
  if (seq.failure() != FailStage::None && seq.failure() != FailStage::Stopped && !lastError.empty())
    r.result += " (" + lastError + ")";
  return r;
}

void runAutoSequence(AutoSequence& seq, UpdaterOps& ops, const UpdaterArgs& args,
                     const std::function<void(const AutoStatus&)>& onStatus) {
  AutoStatus shown = seq.status();
  AutoAction a = seq.start();
  // The status set by start() is reported once before any action runs; after that only changes are
  // reported.
  if (onStatus) onStatus(seq.status());
  shown = seq.status();
  while (a.kind != AutoAction::Done) {
    if (a.kind == AutoAction::CheckInputs) {
      // The driver checks the files itself; the problem's message becomes the last error so
      // runReport can show it.
      auto problem = checkInputFiles(args);
      if (problem) ops.setLastError(problem->message);
      a = seq.inputsChecked(problem);
    } else {
      const ActionResult r = perform(a, ops, args);
      if (ops.aborted()) {
        // An action the stop cut short did not fail on its own: it is not
        // taken as a failure of the device (not "Device Not Found"), but one
        // that ended OK before the stop keeps its OK.
        if (r == ActionResult::Ok) seq.next(r);
        a = seq.stop();
      } else {
        a = seq.next(r);
      }
    }
    // Status is compared as a whole, so a step that changes no row sends no callback.
    if (!(seq.status() == shown)) {
      shown = seq.status();
      if (onStatus) onStatus(shown);
    }
  }
}

}  // namespace tessaro::canupdate
