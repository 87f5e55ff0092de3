// gateway-sim: prints the device path to open, then serves until SIGINT/SIGTERM.
#include <iostream>
#include <string>
#include <vector>

#include "common/process_signals.hpp"
#include "gateway_sim/pty_simulator.hpp"

// A command line the parser refuses prints its message and the usage text on stderr and exits with
// 2, before a help request is looked at.
int main(int argc, char** argv) {
  tessaro::ignoreOutputSignals();
  using namespace tessaro::gatewaysim;
  std::vector<std::string> args(argv + 1, argv + argc);
  SimOptions options;
  std::string error;
  if (!parseSimOptions(args, options, error)) {
    std::cerr << error << '\n' << simUsage();
    return 2;
  }
  if (options.help) {
    std::cout << simUsage();
    return 0;
  }
  // The simulator's own return value becomes the exit code of the program.
  return runSimulator(options, std::cout, std::cerr);
}
