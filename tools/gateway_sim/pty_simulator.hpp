#pragma once
// The simulator program's body: the device model behind a pseudo-terminal.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "gateway_sim/gateway_model.hpp"

namespace tessaro::gatewaysim {

struct SimOptions {
  std::uint32_t bitRate = 250000;  // the gateway application's CAN bit rate
  Faults faults;
  std::string dumpDir;  // memory.bin and state.txt are written here at exit
  bool help = false;
};

const char* simUsage();
// false with `error` set when an option is unknown or its value is not a number.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

// Opens the pseudo-terminal, prints "Device: <path>", then serves until
// SIGINT or SIGTERM. Returns the process exit code.
int runSimulator(const SimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tessaro::gatewaysim
