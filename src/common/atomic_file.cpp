#include "common/atomic_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessaro {

namespace fs = std::filesystem;

std::string displayPath(const fs::path& path) {
  auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

namespace {

fs::path temporaryBeside(const fs::path& target) {
  static std::mt19937_64 rng{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08llx.tmp",
                static_cast<unsigned long long>(rng() & 0xFFFFFFFFull));
  fs::path tmp = target;
  tmp += suffix;
  return tmp;
}

#ifndef _WIN32
// Data must be on disk before the rename makes it visible.
bool syncFile(const fs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}
#endif

}  // namespace

namespace {

// Writes and flushes `bytes` to `tmp`; the error text on failure.
std::optional<std::string> writeDurably(const fs::path& tmp, std::string_view bytes) {
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return std::string(std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return std::string(std::strerror(errno));
  }
#ifndef _WIN32
  if (!syncFile(tmp)) return std::string(std::strerror(errno));
#endif
  return std::nullopt;
}

void removeQuietly(const std::vector<fs::path>& paths) {
  for (const auto& p : paths) {
    std::error_code ignore;
    fs::remove(p, ignore);
  }
}

}  // namespace

IoResult writeFilesAtomic(const std::vector<FileContent>& files) {
  std::error_code ec;
  for (const FileContent& f : files) {
    if (fs::exists(f.path, ec) && !fs::is_regular_file(f.path, ec))
      return IoResult::failure("Cannot write the file " + displayPath(f.path) + ": it is not a regular file.");
  }
  std::vector<fs::path> temporaries;
  for (const FileContent& f : files) {
    temporaries.push_back(temporaryBeside(f.path));
    if (auto error = writeDurably(temporaries.back(), f.bytes)) {
      removeQuietly(temporaries);
      return IoResult::failure("Cannot write the file " + displayPath(f.path) + ": " + *error);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    fs::rename(temporaries[i], files[i].path, ec);
    if (ec) {
      removeQuietly({temporaries.begin() + static_cast<std::ptrdiff_t>(i), temporaries.end()});
      std::string m = "Cannot write the file " + displayPath(files[i].path) + ": " + ec.message() + ".";
      if (i > 0) m += " The files written before it no longer belong to the same version as the rest.";
      return IoResult::failure(m);
    }
  }
  return {};
}

IoResult writeFileAtomic(const fs::path& path, std::string_view bytes) {
  return writeFilesAtomic({{path, bytes}});
}

IoResult writeFileAtomic(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  return writeFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> readFileBytes(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
  } catch (const std::exception&) {
    return std::nullopt;  // a read error is "cannot be read", never a crash
  }
}

}  // namespace tessaro
