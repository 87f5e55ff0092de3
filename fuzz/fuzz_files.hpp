#pragma once
// A private folder for the fuzz targets that read and write real files: on
// /dev/shm when there is one, so writing costs little; removed at exit.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace tessaro::fuzz {

inline const std::filesystem::path& scratchFolder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    std::filesystem::path p = base / ("tessaro-fuzz-" + std::to_string(::getpid()));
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
