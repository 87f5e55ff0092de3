#pragma once
// A private folder for the fuzz targets that read and write real files: on
// /dev/shm when there is one, so writing costs little; removed at exit. A run
// that ends in a finding (or a kill) never gets to its exit handlers, so each
// start first removes the folders of processes that no longer run.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace tessaro::fuzz {

inline constexpr std::string_view kScratchPrefix = "tessaro-fuzz-";

// Removes the scratch folders in `base` whose process has ended.
inline void removeStaleScratchFolders(const std::filesystem::path& base) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(base, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const std::string digits = name.substr(kScratchPrefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    if (pid <= 0 || pid == ::getpid()) continue;
    // Only a process that surely does not exist; EPERM means it runs as another user.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    removeStaleScratchFolders(base);
    std::filesystem::path p = base / (std::string(kScratchPrefix) + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  // Registered only once the path exists: exit handlers and destructors of
  // statics run in the reverse order of their registration, so the folder is
  // removed while the path naming it is still alive.
  static const bool removedAtExit = (std::atexit([] {
                                       std::error_code ignored;
                                       std::filesystem::remove_all(folder, ignored);
                                     }),
                                     true);
  (void)removedAtExit;
  return folder;
}

// Writes `bytes` as they are into the scratch folder; the path.
inline std::filesystem::path scratchFile(const char* name, std::string_view bytes) {
  const std::filesystem::path p = scratchFolder() / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
  return p;
}

}  // namespace tessaro::fuzz
