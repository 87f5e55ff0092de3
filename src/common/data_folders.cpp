/*
 * Chooses where the configurator's data lives. The program folder is used when it lies outside
 * /usr and a probe file can be created in it. Otherwise a per-user folder built from environment
 * variables is used.
 */
#include "common/data_folders.hpp"

#include <cstdlib>
#include <random>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessaro {

namespace fs = std::filesystem;

bool folderIsWritable(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  std::random_device rd;
  // The random suffix keeps the probe from meeting an existing file, and O_EXCL makes the open
  // fail rather than reuse one.
  const fs::path probe = folder / (".tessaro-write-test-" + std::to_string(rd()));
#ifdef _WIN32
  int fd = _wopen(probe.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY, 0600);
  if (fd < 0) return false;
  _close(fd);
#else
  int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
#endif
  fs::remove(probe, ec);
  return true;
}

fs::path userDataFolder() {
  fs::path base;
#ifdef _WIN32
  if (const wchar_t* appData = _wgetenv(L"APPDATA")) base = appData;
#else
  // A relative XDG_DATA_HOME is ignored in favour of HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  }
#endif
  // With no usable variable, the system temporary folder becomes the base.
  if (base.empty()) base = fs::temp_directory_path();
  const fs::path folder = base / "Tarvex" / "Tessaro";
  std::error_code ec;
  // A failure to create the folder is not reported; the path is returned anyway.
  fs::create_directories(folder, ec);
  return folder;
}

bool managedByPackages(const fs::path& programFolder) {
#ifdef _WIN32
  (void)programFolder;
  return false;
#else
  const fs::path p = programFolder.lexically_normal();
  auto it = p.begin();
  // After normalising, the element after the root must be usr: /usr and /usr/bin qualify, /opt/usr
  // does not.
  return p.is_absolute() && ++it != p.end() && *it == "usr";
#endif
}

fs::path shellDataFolder(const fs::path& programFolder) {
  if (managedByPackages(programFolder)) return userDataFolder();
  return folderIsWritable(programFolder) ? programFolder : userDataFolder();
}

}  // namespace tessaro
