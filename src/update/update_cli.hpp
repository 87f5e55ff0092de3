#pragma once
// `tessaro-cli update-command`: the updater program and command line that an
// update dialog would start, for scripts and production lines.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tessaro {

// Usage (the arguments after the subcommand's name; a leading
// "update-command" is skipped):
//   [--type N] --route can|usb|serial|tcp|ethernet [--port P] [--ip A.B.C.D]
//   [--bitrate-index I] [--options FW,FR,PW,PR | --update-option 0|1|2 [--read-back]] PROJECT_DIR
// Prints "Program: <path>" and "Command line: <text>"; for the NetLoader
// routes writes NetLoader.xml into `programFolder` and names it. Returns 0 on
// success, 1 when the type has no such route, the project folder, the updater
// program or the firmware file is missing, or the file cannot be written, 2 for
// bad arguments.
int runUpdateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const std::filesystem::path& programFolder);

}  // namespace tessaro
