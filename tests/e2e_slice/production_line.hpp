#pragma once
// A production line station in a temporary folder: the programs installed
// with `cmake --install` (the program folder with its MASTER and PROJECTS
// folders, the command links, the example projects), and gateway-sim as the
// converter with a gateway behind it. `runLine` goes through the steps the way
// the line's shell script does, with tessaro-cli started through its link:
//
//   tessaro-cli build "$project"                       || exit
//   tessaro-cli update-command --route can --port "$port" --bitrate-index $index
//       --options $options "$project" > start.txt      || exit
//   "$program" --console $command_line                 # split by the updater's rule
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim_process.hpp"
#include "temp_dir.hpp"

namespace tessaro::e2e {

// What one program run gave; `finished` is false when the hang guard ended it.
struct ProgramResult {
  bool started = false;
  bool finished = false;
  int code = -1;
  std::string out;
  std::string err;
};

// Runs a program to its end; `hangGuardMs` only keeps a hung program from
// stopping the test run.
ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args, int hangGuardMs);

struct LineSettings {
  int bitRateIndex = 9;
  std::string options = "FW,FR,PW,PR";
  // The updater step: the console front end in this process on a clock whose
  // waits are shrunk by `clockScale`, or the installed program itself at the
  // protocol's real timing.
  bool shippedUpdater = false;
  double clockScale = 0.05;
};

// Every step that ran, in order; a step that did not run stays empty.
struct LineRun {
  std::vector<std::string> steps;
  std::optional<ProgramResult> build;
  std::optional<ProgramResult> updateCommand;
  std::string program;      // as update-command printed it
  std::string commandLine;  // as update-command printed it
  std::vector<std::string> updaterArgs;
  std::optional<ProgramResult> updater;
};

class Station {
 public:
  // Installs the build with the prefix "<temp>/line station" (a blank in the
  // path, as under "Program Files"), writes `firmware` into the program
  // folder's MASTER under the name the product type's updater expects, and
  // starts gateway-sim with its application at `applicationBitRate`.
  Station(const std::vector<std::uint8_t>& firmware, std::uint32_t applicationBitRate);

  const std::filesystem::path& prefix() const { return prefix_; }
  const std::filesystem::path& programFolder() const { return programFolder_; }
  // The command a line script finds on its PATH: a link into the program folder.
  std::filesystem::path cliCommand() const;
  std::filesystem::path installedExample(const std::string& name) const;
  std::filesystem::path masterFolder() const { return programFolder_ / "MASTER"; }
  std::filesystem::path projectsFolder() const { return programFolder_ / "PROJECTS"; }
  std::filesystem::path firmwareFile() const;
  const std::filesystem::path& root() const { return tmp_.path(); }

  // Copies a project folder into PROJECTS; returns its path there.
  std::filesystem::path addProject(const std::filesystem::path& source);

  LineRun runLine(const std::filesystem::path& project, const LineSettings& settings);

  // Ends the simulator and loads its memory and state.
  canupdate::test::SimProcess& stopDevice();
  canupdate::test::SimProcess& device() { return *sim_; }

 private:
  TempDir tmp_;
  std::filesystem::path prefix_;
  std::filesystem::path programFolder_;
  std::string firmwareName_;
  std::unique_ptr<canupdate::test::SimProcess> sim_;
};

// The test firmware: `n` bytes without a period, so a block written to the
// wrong place never matches by chance.
std::vector<std::uint8_t> firmwareImage(std::size_t n);

}  // namespace tessaro::e2e
