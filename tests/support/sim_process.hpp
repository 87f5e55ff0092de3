#pragma once
// Starts the gateway-sim program, reads the device path it prints, and on
// stop collects the memory and state it dumps.
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

#include "temp_dir.hpp"

namespace tessaro::canupdate::test {

class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& options = {});
  ~SimProcess();
  const std::string& device() const { return device_; }
  // Ends the simulator and loads its dump.
  void stop();
  std::vector<std::uint8_t> memoryAt(std::uint32_t address, std::size_t n) const;
  std::string state(const std::string& key) const;

 private:
  TempDir dumpDir_;
  pid_t pid_ = -1;
  std::string device_;
  std::vector<std::uint8_t> memory_;
  std::map<std::string, std::string> state_;
};

// Runs a program to its end; returns the exit code and its standard output.
struct ProgramRun {
  int code = -1;
  std::string out;
};
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args);
// The same, but sends `signal` to the program `delayMs` after its standard
// output showed `marker`. The code is -1 when the signal ended the program
// unhandled.
ProgramRun runProgramSignalledAt(const std::string& path, const std::vector<std::string>& args,
                                 const std::string& marker, int delayMs, int signal);
// The same, but once the output showed `marker` the reading end of the
// program's standard output is closed (as `| grep -m1 marker` does) and then
// `signal` is sent (0: none). The output is what came until then.
ProgramRun runProgramDeafAfter(const std::string& path, const std::vector<std::string>& args, const std::string& marker,
                               int signal);

}  // namespace tessaro::canupdate::test
