#pragma once
// Splitting a command line into arguments the way the updaters read theirs:
// blanks separate, double quotes group and are removed, a backslash is a
// plain character. Used on Linux, where a program receives an argument list.
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace tessaro
