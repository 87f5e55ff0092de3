#pragma once
// Every file the system writes goes through here: a temporary file in the
// same folder, flushed, then renamed over the old one, so a failure never
// leaves a truncated file behind.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tessaro {

struct IoResult {
  bool ok = true;
  std::string message;  // what went wrong, naming the file; empty when ok
  explicit operator bool() const { return ok; }
  static IoResult failure(std::string m) { return {false, std::move(m)}; }
};

IoResult writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);
IoResult writeFileAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Several files that belong together (the bank files of one build) are
// replaced all or nothing: every target is checked to be replaceable and
// every file written to its temporary before the first rename, the old files
// are kept aside until all renames are done, and a rename that fails puts
// the files already replaced back as they were.
struct FileContent {
  std::filesystem::path path;
  std::string_view bytes;
};
IoResult writeFilesAtomic(const std::vector<FileContent>& files);

// Why `path` could not be replaced by a rename (a folder or other non-file
// stands there, a sticky folder protects another user's file, the file is
// immutable or append-only); nullopt when it can, or does not exist yet.
std::optional<std::string> notReplaceable(const std::filesystem::path& path);

// The rename step of writeFilesAtomic, for tests that need a rename to fail
// where the file system would not let them make it fail.
using RenameFunction = void (*)(const std::filesystem::path& from, const std::filesystem::path& to,
                                std::error_code& ec);
IoResult writeFilesAtomic(const std::vector<FileContent>& files, RenameFunction rename);

// Whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// A project file read for its content: only a name under which nothing
// exists is Missing. Anything that exists but cannot be read as a file (a
// folder, a link that leads nowhere or in a loop, no permission, a device)
// is Unreadable, with the reason.
struct ExistingFile {
  enum class Status { Missing, Ok, Unreadable };
  Status status = Status::Missing;
  std::string bytes;      // when Ok
  std::string error;      // when Unreadable: why, without the file's name
  bool tooLarge = false;  // Unreadable because of the size limit
};
ExistingFile readExistingFile(const std::filesystem::path& path);
// The same for an input of bounded size: one larger than `maxBytes` is
// Unreadable before any of it is read.
ExistingFile readExistingFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// UTF-8 text of a path, for messages.
std::string displayPath(const std::filesystem::path& path);

}  // namespace tessaro
