/*
 * Splits a command line in one pass: each double quote toggles a quoted state, and unquoted blanks
 * or tabs end the current argument.
 */
#include "common/command_line.hpp"

namespace tessaro {

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  bool inArgument = false;  // "" is an argument of its own
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      // A run of blanks yields no empty arguments; only a quote makes one.
      if (inArgument) args.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      current.push_back(c);
      inArgument = true;
    }
  }
  if (inArgument) args.push_back(std::move(current));
  return args;
}

}  // namespace tessaro
