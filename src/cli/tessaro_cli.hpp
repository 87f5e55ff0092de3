#pragma once
// tessaro-cli as a function: the table of its commands, the help made from
// that table and the product catalogue, and the dispatch main() calls.
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_command.hpp"

namespace tessaro {

struct CliCommand {
  const char* name;
  // The lines of the program's help: what to type, and what it does.
  std::vector<std::pair<const char*, const char*>> synopses;
  std::string help;  // COMMAND --help
  // Reads every argument after its name itself (--help among them); only
  // --type and --help stand before it. The others are given their operands,
  // the shared options having been taken out.
  bool ownArguments = false;
  CommandRun run = nullptr;
};

// In the order the help lists them.
const std::vector<CliCommand>& cliCommands();

// `tessaro-cli --help`.
std::string cliHelp();

// Runs one command line (the arguments after the program's name). Exit
// codes: 0 success, 1 build or validation error (or, with check --strict, a
// warning), 2 usage (a --type the project contradicts too).
int runTessaroCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const CliContext& context);

}  // namespace tessaro
