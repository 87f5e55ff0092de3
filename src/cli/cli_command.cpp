/*
 * Carries out the few steps the tessaro-cli commands share: the usage message, the product-type
 * choice with its exit code, the folder test, the device-file kind's name and one shared text
 * table.
 */
#include "cli/cli_command.hpp"

#include "common/atomic_file.hpp"
#include "shell/texts.hpp"

namespace tessaro {

int cliUsage(std::ostream& err, const std::string& message, const std::string& help) {
  err << "tessaro-cli: " << message << "\n\n" << help;
  return kCliUsage;
}

std::optional<ProjectTypeChoice> commandProjectType(const CommandOptions& options, const std::filesystem::path& dir,
                                                    std::ostream& err, int& code) {
  const ProjectTypeChoice choice = chooseProjectType(dir, options.type, options.context.buildType);
  if (choice.ok) return choice;
  err << "tessaro-cli: " << choice.message << "\n";
  // Any refusal while --type is given counts as usage (2), whatever its cause; without --type it
  // is a failure (1).
  code = options.type ? kCliUsage : kCliFailed;
  return std::nullopt;
}

bool projectFolderExists(const std::filesystem::path& dir, std::ostream& err) {
  std::error_code ec;
  // The error_code overload makes an unreadable path answer false instead of throwing.
  if (std::filesystem::is_directory(dir, ec)) return true;
  err << "The project folder " << displayPath(dir) << " does not exist.\n";
  return false;
}

std::string deviceFileKindName(DeviceFileKind kind) { return kind == DeviceFileKind::GSD ? "GSD" : "EDS"; }

const TextTable& englishTexts() {
  static const TextTable texts;
  return texts;
}

}  // namespace tessaro
