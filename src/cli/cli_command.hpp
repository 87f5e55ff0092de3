#pragma once
// What every tessaro-cli command shares: the shape `(args, options, out, err)
// -> exit code` (args: what follows the command's name), the exit codes, and
// the few steps several commands take alike.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/project_type.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "shell/catalogue.hpp"

namespace tessaro {

inline constexpr int kCliOk = 0;
inline constexpr int kCliFailed = 1;  // build or validation error
inline constexpr int kCliUsage = 2;   // usage, also a --type the project contradicts

// What the program knows before it reads its arguments.
struct CliContext {
  ProductType buildType = 5;            // served when neither --type nor the project folder names one
  std::filesystem::path programFolder;  // updaters and NetLoader.xml are found and written beside the program
};

// What the command line says around a command's own arguments.
struct CommandOptions {
  CliContext context;
  std::optional<ProductType> type;  // --type
  bool flag = false;                // the option that belongs to this command alone (--json, --check, --strict)

  ProductType typeOrBuild() const { return type.value_or(context.buildType); }
};

using CommandRun = int (*)(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out,
                           std::ostream& err);

// Prints "tessaro-cli: <message>", a blank line and `help` on `err`; returns kCliUsage.
int cliUsage(std::ostream& err, const std::string& message, const std::string& help);

// The product type of the project in `dir` (see chooseProjectType). When it
// is refused, prints why and sets `code`: 2 when --type contradicts the
// folder, else 1.
std::optional<ProjectTypeChoice> commandProjectType(const CommandOptions& options, const std::filesystem::path& dir,
                                                    std::ostream& err, int& code);

// Refuses a PROJECT_DIR that is not a folder ("The project folder ... does not exist.").
bool projectFolderExists(const std::filesystem::path& dir, std::ostream& err);

// "EDS", "GSD": the file kind as messages and help name it.
std::string deviceFileKindName(DeviceFileKind kind);

// The texts the device-file checks quote: the program's own language.
const TextTable& englishTexts();

}  // namespace tessaro
