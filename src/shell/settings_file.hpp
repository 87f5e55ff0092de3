#pragma once
// The configurator's own settings file, Tessaro.xml, beside the program.
#include <filesystem>
#include <optional>
#include <string>

#include "common/atomic_file.hpp"

namespace tessaro {

inline constexpr const char* kSettingsFileName = "Tessaro.xml";
inline constexpr const char* kDefaultIpAddress = "192.168.2.205";

struct ShellSettings {
  std::string projectName;
  std::string ipAddress = kDefaultIpAddress;
  std::string language = "English";
  bool internetEnabled = false;
  bool checkAtStart = false;
  // Host of the maker's web site for the version check and links; kept only
  // when the file names one, and written back as it was read.
  std::optional<std::string> updateHost;
};

// Every value is taken on its own; a missing element or a file that cannot be
// read gives that value's default. The document's first node is the root.
ShellSettings loadShellSettings(const std::filesystem::path& file);

std::string serializeShellSettings(const ShellSettings& s);
// `Save_Setting`: replaces the file atomically.
IoResult Save_Setting(const std::filesystem::path& file, const ShellSettings& s);

}  // namespace tessaro
