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

IoResult writeFileAtomic(const fs::path& path, std::string_view bytes) {
  const fs::path tmp = temporaryBeside(path);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      return IoResult::failure("Cannot write the file " + displayPath(path) + ": " +
                               std::strerror(errno));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignore;
      fs::remove(tmp, ignore);
      return IoResult::failure("Cannot write the file " + displayPath(path) + ": " +
                               std::strerror(errno));
    }
  }
#ifndef _WIN32
  if (!syncFile(tmp)) {
    std::error_code ignore;
    fs::remove(tmp, ignore);
    return IoResult::failure("Cannot write the file " + displayPath(path) + ": " +
                             std::strerror(errno));
  }
#endif
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    std::error_code ignore;
    fs::remove(tmp, ignore);
    return IoResult::failure("Cannot write the file " + displayPath(path) + ": " + ec.message());
  }
  return {};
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
