#pragma once
// How a command line of an updater is split into arguments: blanks and tabs
// separate, double quotes group blanks and are removed ("" is an empty
// argument of its own), a backslash is a plain character, so a quoted folder
// may end with one. The updater reads its own command line this way on
// Windows, and the configurator splits a command line this way before it
// starts a program on Linux.
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace tessaro
