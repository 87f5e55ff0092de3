#pragma once
// tessaro-cli eds and gsd: a project's device description file, written as
// the main window's step writes it; eds --check checks any EDS file.
#include "cli/cli_command.hpp"

namespace tessaro {

// Name the type whose EDS file is made without --type, from the device-file registry.
std::string edsHelp();
extern const char* const kGsdHelp;

// eds PROJECT_DIR OUT.eds, or (the flag: --check) eds --check FILE.eds.
int runEds(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err);
// gsd PROJECT_DIR OUT.gsd: the module check first, then the file.
int runGsd(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tessaro
