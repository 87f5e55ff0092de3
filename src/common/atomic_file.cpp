/*
 * Writes one file or a set of files so that readers find either all the old contents or all the
 * new ones, and reads existing files with a size cap and worded errors. writeFilesAtomic checks
 * every target with notReplaceable, then writes each new content to a random temporary beside its
 * target and flushes it to disk. When the set has more than one file, it also keeps a second name
 * for each old file. Then it renames the temporaries over the targets; if a rename fails, the
 * files already replaced are put back from those kept names.
 */
#include "common/atomic_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace tessaro {

namespace fs = std::filesystem;

// Copies the UTF-8 bytes into a std::string, whichever character type u8string returns.
std::string displayPath(const fs::path& path) {
  auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

namespace {

fs::path temporaryBeside(const fs::path& target) {
  // Seeded once per process from std::random_device; only the low 32 bits of each draw are used.
  static std::mt19937_64 rng{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", static_cast<unsigned long long>(rng() & 0xFFFFFFFFull));
  // The suffix goes after the whole name, so "bank.bin" becomes, for instance,
  // "bank.bin.1a2b3c4d.tmp" in the same folder.
  fs::path tmp = target;
  tmp += suffix;
  return tmp;
}

#ifndef _WIN32
// Data must be on disk before the rename makes it visible.
bool syncFile(const fs::path& p) {
  // Reopens the file read-only just for fsync; a failed open or fsync leaves errno for the
  // caller's message.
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
    // The stream lives in its own block so that it is closed before syncFile runs on the same
    // file.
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

std::optional<std::string> notReplaceable(const fs::path& path) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  // A path that does not exist yet passes; an error while looking at it is left for the write to
  // report.
  if (ec || !fs::exists(link)) return std::nullopt;  // nothing there yet (or reported when writing)
  const fs::file_status target = fs::status(path, ec);
  if (fs::is_directory(target)) return "a folder stands there";
  // A link that leads nowhere is replaced as a link; anything else must be a file.
  if (!ec && fs::exists(target) && !fs::is_regular_file(target)) return "it is not a regular file";
#ifndef _WIN32
  // In a sticky folder, a process other than root that owns neither the file nor the folder cannot
  // rename over the file, so the file is refused up front.
  struct stat file {
  }, folder{};
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (::lstat(path.c_str(), &file) == 0 && ::stat(parent.c_str(), &folder) == 0) {
    const uid_t me = ::geteuid();
    if ((folder.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && folder.st_uid != me)
      return "the folder " + displayPath(parent) + " lets only the owner of the file replace it";
  }
#endif
#ifdef __linux__
  if (fs::is_regular_file(target)) {
    // O_NOFOLLOW makes the open fail on a symbolic link, so a link to a file skips this flag
    // check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0) {
      int flags = 0;
      const bool got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
      ::close(fd);
      if (got && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL))) return "the file is marked immutable or append-only";
    }
  }
#endif
  return std::nullopt;
}

namespace {

void renameFile(const fs::path& from, const fs::path& to, std::error_code& ec) { fs::rename(from, to, ec); }

// A second name for the old content of `target` (a hard link, or a copy
// where links are not possible), so that a rename can be undone.
std::optional<std::string> keepAside(const fs::path& target, const fs::path& aside) {
  std::error_code ec;
  // A hard link copies no data; if it fails, the old content is copied instead, overwriting any
  // file that already has the aside name.
  fs::create_hard_link(target, aside, ec);
  if (!ec) return std::nullopt;
  std::error_code copyError;
  if (fs::copy_file(target, aside, fs::copy_options::overwrite_existing, copyError)) return std::nullopt;
  return copyError.message();
}

}  // namespace

IoResult writeFilesAtomic(const std::vector<FileContent>& files) { return writeFilesAtomic(files, nullptr); }

IoResult writeFilesAtomic(const std::vector<FileContent>& files, RenameFunction rename) {
  if (!rename) rename = renameFile;
  auto cannot = [](const fs::path& p, const std::string& why) {
    return IoResult::failure("Cannot write the file " + displayPath(p) + ": " + why + ".");
  };
  // Every target is checked before any temporary is written, so a refused target leaves nothing
  // behind.
  for (const FileContent& f : files)
    if (auto why = notReplaceable(f.path)) return cannot(f.path, *why);

  std::vector<fs::path> temporaries;
  for (const FileContent& f : files) {
    temporaries.push_back(temporaryBeside(f.path));
    // On a failed write, every temporary made so far, the failing one included, is removed.
    if (auto error = writeDurably(temporaries.back(), f.bytes)) {
      removeQuietly(temporaries);
      return IoResult::failure("Cannot write the file " + displayPath(f.path) + ": " + *error);
    }
  }

  // The old files stay reachable until every new one is in place. With a
  // single file the rename itself is all or nothing.
  std::vector<fs::path> kept(files.size());
  std::error_code ec;
  // Skipped for a single file. For an existing target "bank.bin", the kept name is a fresh
  // temporary name with ".tmp" turned into ".old", such as "bank.bin.5e6f7a8b.old". A dangling
  // link counts as existing, because symlink_status looks at the link itself.
  for (std::size_t i = 0; files.size() > 1 && i < files.size(); ++i) {
    if (!fs::exists(fs::symlink_status(files[i].path, ec))) continue;
    kept[i] = temporaryBeside(files[i].path).replace_extension(".old");
    if (auto why = keepAside(files[i].path, kept[i])) {
      kept[i].clear();
      removeQuietly(temporaries);
      removeQuietly(kept);
      return cannot(files[i].path, "cannot keep the old file while the new set is put in place: " + *why);
    }
  }

  for (std::size_t i = 0; i < files.size(); ++i) {
    // Renames go in file order, so a failure at i leaves the files before i new and the files from
    // i on old.
    rename(temporaries[i], files[i].path, ec);
    if (!ec) continue;
    std::string m = "Cannot write the file " + displayPath(files[i].path) + ": " + ec.message() + ".";
    // Put back what was already replaced, so the set stays the old one.
    std::string notRestored;
    std::vector<fs::path> done;
    for (std::size_t j = 0; j < files.size(); ++j) {
      std::error_code undo;
      // Only the files before i were replaced. One with a kept name gets it renamed back; one
      // without had no old file, so its new file is removed.
      if (j < i) {
        if (kept[j].empty())
          fs::remove(files[j].path, undo);
        else
          rename(kept[j], files[j].path, undo);
      }
      // Files from i on need no undo, so their kept names join the list removed below.
      if (!undo) {
        done.push_back(kept[j]);
        continue;
      }
      notRestored += " " + displayPath(files[j].path);
      if (!kept[j].empty()) notRestored += " (its old content is in " + displayPath(kept[j]) + ")";
    }
    // The temporaries before i were used up by their renames; only those from i on still exist.
    removeQuietly({temporaries.begin() + static_cast<std::ptrdiff_t>(i), temporaries.end()});
    removeQuietly(done);
    if (!notRestored.empty())
      m += " These files could not be put back and no longer belong to the same version as the rest:" + notRestored;
    else if (i > 0)
      m += " The files replaced before it were put back: nothing has changed.";
    return IoResult::failure(m);
  }
  // After full success, the old contents kept aside are deleted.
  removeQuietly(kept);
  return {};
}

IoResult writeFileAtomic(const fs::path& path, std::string_view bytes) { return writeFilesAtomic({{path, bytes}}); }

IoResult writeFileAtomic(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  return writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Returns nullopt alike for a folder, an open failure, a bad read or an exception;
// readExistingFile tells these apart.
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

namespace tessaro {

ExistingFile readExistingFile(const fs::path& path) {
  return readExistingFile(path, std::numeric_limits<std::uintmax_t>::max());
}

ExistingFile readExistingFile(const fs::path& path, std::uintmax_t maxBytes) {
  ExistingFile f;
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  // A "no such file" error counts as absent; any other error makes the file unreadable.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    f.status = ExistingFile::Status::Unreadable;
    f.error = ec.message();
    return f;
  }
  // With nothing there, the result goes back untouched; from here on, every early return reports
  // Unreadable.
  if (!fs::exists(link)) return f;
  f.status = ExistingFile::Status::Unreadable;
  const fs::file_status target = fs::status(path, ec);
  if (fs::is_symlink(link) && (ec || !fs::exists(target))) {
    std::error_code ignore;
    const fs::path to = fs::read_symlink(path, ignore);
    f.error = ec && ec != std::errc::no_such_file_or_directory
                  ? "it is a symbolic link that cannot be followed (" + ec.message() + ")"
                  : "it is a symbolic link to " + displayPath(to) + ", which does not exist";
    return f;
  }
  if (ec) {
    f.error = ec.message();
    return f;
  }
  if (fs::is_directory(target)) {
    f.error = "it is a folder";
    return f;
  }
  if (!fs::is_regular_file(target)) {
    f.error = "it is not a regular file";
    return f;
  }
  // Returns a copy of f that is still Unreadable, with tooLarge set so callers can tell size from
  // other failures.
  auto tooLarge = [&](std::uintmax_t size) {
    f.error = "it is " + std::to_string(size) + " bytes, more than " + std::to_string(maxBytes);
    f.tooLarge = true;
    return f;
  };
  // A file known to be too large is refused before it is opened: a 65-byte product_type file under
  // a cap of 64 gives "it is 65 bytes, more than 64". If the size cannot be taken, the read below
  // still applies the cap.
  if (const std::uintmax_t size = fs::file_size(path, ec); !ec && size > maxBytes) return tooLarge(size);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    f.error = std::strerror(errno);
    return f;
  }
  try {
    // At most one byte more than allowed, for a file that grows meanwhile.
    char buf[65536];
    // The cap is checked after every chunk, so a file that grew after the size check is still
    // refused, with the size read so far.
    while (in) {
      in.read(buf, sizeof buf);
      f.bytes.append(buf, static_cast<std::size_t>(in.gcount()));
      if (f.bytes.size() > maxBytes) return tooLarge(f.bytes.size());
    }
  } catch (const std::exception& e) {
    f.error = e.what();
    return f;
  }
  // bad() separates a real read error from the end of the file, which also ends the loop.
  if (in.bad()) {
    f.error = "a read error occurred";
    return f;
  }
  f.status = ExistingFile::Status::Ok;
  return f;
}

}  // namespace tessaro
