#pragma once
// tessaro-cli build, check and dump: the bank files of a project, made,
// checked beforehand, and decoded again.
#include "cli/cli_command.hpp"

namespace tessaro {

extern const char* const kBuildHelp;
extern const char* const kDumpHelp;
// Names the device file each type makes, from the device-file registry.
std::string checkHelp();

// build PROJECT_DIR: the banks written into PROJECT_DIR/bin, each printed with its size.
int runBuild(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err);
// check PROJECT_DIR (the flag: --strict): the tables, the build and the device file, nothing written.
int runCheck(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err);
// dump FILE... (the flag: --json): bank files decoded and verified; the other banks of the
// build are taken from the folder of the first.
int runDump(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tessaro
