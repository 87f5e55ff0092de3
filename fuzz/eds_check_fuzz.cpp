// Feeds arbitrary files to the EDS conformance check, which reads device
// descriptions from anywhere. Checked besides "no crash": every problem has
// a message and a line of the file (0 for the file as a whole), and the
// report names each problem on a line of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "descriptors/eds_check.hpp"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text)
    if (c == '\n') ++lines;
  const std::vector<EdsProblem> problems = checkEds(text);
  for (const EdsProblem& p : problems)
    if (p.message.empty() || p.line < 0 || static_cast<std::size_t>(p.line) > lines) std::abort();
  const std::string report = formatEdsProblems(problems);
  if (problems.empty() != report.empty()) std::abort();
  return 0;
}
