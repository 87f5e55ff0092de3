#pragma once
// The configurator's own settings file, Tessaro.xml, beside the program.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "common/atomic_file.hpp"

namespace tessaro {

inline constexpr const char* kSettingsFileName = "Tessaro.xml";
inline constexpr const char* kDefaultIpAddress = "192.168.2.205";

// Where the user left a window: its client area on the desktop, in pixels.
struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowPlace&) const = default;
};

struct ShellSettings {
  std::string projectName;
  std::string ipAddress = kDefaultIpAddress;
  std::string language = "English";
  bool internetEnabled = false;
  bool checkAtStart = false;
  // Host of the maker's web site for the version check and links; kept only
  // when the file names one, and written back as it was read.
  std::optional<std::string> updateHost;
  // By window name; written after every other element, and only when a
  // window was placed, so a file without them stays as it was.
  std::map<std::string, WindowPlace> windowPlaces;
};

// Every value is taken on its own; a missing element or a file that cannot be
// read gives that value's default. The document's first node is the root.
ShellSettings loadShellSettings(const std::filesystem::path& file);

std::string serializeShellSettings(const ShellSettings& s);
// `Save_Setting`: replaces the file atomically.
IoResult Save_Setting(const std::filesystem::path& file, const ShellSettings& s);

}  // namespace tessaro
