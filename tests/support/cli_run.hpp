#pragma once
// A tessaro-cli command run in process, its two output streams kept apart.
#include <ostream>
#include <sstream>
#include <string>

namespace tessaro::test {

struct CliRun {
  int code;
  std::string out, err;
};

// `run(out, err)` runs the command and returns its exit code.
template <class Run>
CliRun captured(Run&& run) {
  std::ostringstream out, err;
  const int code = run(out, err);
  return {code, out.str(), err.str()};
}

}  // namespace tessaro::test
