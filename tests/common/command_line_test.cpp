// Splitting a command line: the updater reads its own this way, and the
// configurator passes its updaters' arguments this way on Linux.
#include <gtest/gtest.h>

#include "common/command_line.hpp"

namespace tessaro {
namespace {

TEST(CommandLine, BlanksSeparateQuotesGroupBackslashIsPlain) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    V args;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"COM3 8 FW FR PW PR C:\\m\\fw.sim C:\\p\\bin\\",
       {"COM3", "8", "FW", "FR", "PW", "PR", "C:\\m\\fw.sim", "C:\\p\\bin\\"}},
      {"  COM3 \t 8\t", {"COM3", "8"}},
      // quotes group blanks and disappear; a backslash before the closing quote stays
      {"COM3 \"C:\\Program Files\\Tessaro\\MASTER\\sim40806.sim\" \"C:\\a b\\bin\\\"",
       {"COM3", "C:\\Program Files\\Tessaro\\MASTER\\sim40806.sim", "C:\\a b\\bin\\"}},
      {"pre\"fix mid\"post", {"prefix midpost"}},
      {"a \"\" b \"\"", {"a", "", "b", ""}},
      {"C:\\bin\\ \"unterminated quote", {"C:\\bin\\", "unterminated quote"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
}  // namespace tessaro
