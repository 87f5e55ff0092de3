#pragma once
// `Download_Auto` as a state machine: it says which operation comes next and
// keeps the three status values; a driver performs the operations.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "canupdate/command_line.hpp"

namespace tessaro::canupdate {

class UpdaterOps;

// Values of the connection status shown by `AggiornaLabel`.
enum InitStatus : int { InitWaiting = 0, InitOk = 1, InitNotFound = 2, InitError = 4 };
// Values of the firmware and project statuses.
enum TransferStatus : int {
  TransferNotUsed = 0,
  TransferWaiting = 1,
  TransferOk = 2,
  TransferWriting = 3,
  TransferReading = 4,
  TransferError = 5,
  TransferErrorAfterRead = 6,
  TransferFileMissing = 7,
  TransferErasing = 8
};

// Status values shown by `AggiornaLabel(Init, Firm, Proj)`.
struct AutoStatus {
  int init = 0, firm = 0, proj = 0;
  bool operator==(const AutoStatus&) const = default;
};

enum class StatusColour { Black, Lime, Red, Grey, Green, Blue, Yellow };
std::uint32_t rgbOf(StatusColour c);  // 0xRRGGBB

struct StatusLook {
  std::string_view text;  // empty for a value the label has no text for
  StatusColour colour;
};
StatusLook initLook(int value);
StatusLook firmLook(int value);
StatusLook projLook(int value);

// Where a sequence failed first; each has its own exit code in the console.
// ReadFailed (the read-back transfer itself failed) shares the exit code of Write.
enum class FailStage {
  None = 0,
  CommandLine = 1,
  Port = 2,
  DeviceNotFound = 3,
  MissingFile = 4,
  Write = 5,
  ReadBack = 6,
  FileTooLarge = 7,
  ReadFailed = 8,
  Stopped = 9  // ended on request (a Stop, a signal) before its end
};
std::string_view failStageText(FailStage s);

// A file the run would send that cannot be sent as it is.
struct InputFileProblem {
  int section = 0;                           // 0 firmware, 1 bank 1, 2 bank 2
  FailStage stage = FailStage::MissingFile;  // or FileTooLarge
  std::string message;                       // names the file and the reason
};
// Checks every file the run will send (the firmware with FW, both banks with
// PW): it exists, is a regular file, can be opened for reading and fits its
// memory section. The first problem in the order of sending, or nullopt.
std::optional<InputFileProblem> checkInputFiles(const UpdaterArgs& args);

struct AutoAction {
  // CheckInputs: every file the run will send can be sent (checkInputFiles);
  // its result goes to AutoSequence::inputsChecked.
  enum Kind { CheckInputs, Connect, BootEntry, Wait, CheckFiles, WriteFile, WriteCheckRecord, Verify, GoToApp, Done };
  Kind kind = Done;
  int ms = 0;                            // Wait
  int section = 0;                       // WriteFile, Verify
  std::filesystem::path file;            // CheckFiles, WriteFile, Verify
  std::filesystem::path file2;           // CheckFiles (second bank)
  std::filesystem::path readBackPrefix;  // Verify
};

// Ok, or: Failed (the operation ran and failed), NotStarted (it could not
// start), Differ (Verify: the read-back is not the file).
enum class ActionResult { Ok, Failed, NotStarted, Differ };

class AutoSequence {
 public:
  explicit AutoSequence(UpdaterArgs args) : args_(std::move(args)) {}
  AutoAction start();
  AutoAction next(ActionResult previous);
  // The result of CheckInputs: nothing is connected when a file has a problem.
  AutoAction inputsChecked(const std::optional<InputFileProblem>& problem);
  // Ends the run on request: what was not confirmed is an error, never OK.
  AutoAction stop();

  const AutoStatus& status() const { return status_; }
  FailStage failure() const { return failure_; }
  bool sentToApplication() const { return sentToApp_; }
  bool done() const { return step_ == Step::Done; }

 private:
  enum class Step {
    InputCheck,
    Connect,
    Boot,
    AfterBoot,
    FwCheck,
    FwWrite,
    FwWriteWait,
    FwCheckRecord,
    FwRecordWait,
    FwVerify,
    FwDoneWait,
    FwErrorWait,
    FwGoApp,
    ProjCheck,
    B1Write,
    B1Wait,
    B1Verify,
    B2PreWait,
    B2Write,
    B2Wait,
    B2Verify,
    ProjEndWait,
    ProjGoApp,
    Done
  };
  AutoAction go(Step s, AutoAction a);
  AutoAction wait(Step s, int ms);
  AutoAction failInit(FailStage stage);
  AutoAction afterFirmware();
  AutoAction banks();
  AutoAction endBanks();
  AutoAction finished();
  void fail(FailStage s);
  static int resultValue(ActionResult r);

  UpdaterArgs args_;
  AutoStatus status_;
  Step step_ = Step::InputCheck;
  FailStage failure_ = FailStage::None;
  bool sentToApp_ = false;
};

// The closing lines of a run, for the console and the window: where the
// device was left, and the result (the failure with `lastError` beside it).
struct RunReport {
  std::string device;
  std::string result;
};
RunReport runReport(const AutoSequence& seq, const std::string& lastError);

// Runs the sequence against the worker. Once `ops` is aborted the sequence
// stops (AutoSequence::stop) after the running action. `onStatus` is called after every
// change of the status values (on the calling thread).
void runAutoSequence(AutoSequence& seq, UpdaterOps& ops, const UpdaterArgs& args,
                     const std::function<void(const AutoStatus&)>& onStatus);

}  // namespace tessaro::canupdate
