#pragma once
// Every file the system writes goes through here: a temporary file in the
// same folder, flushed, then renamed over the old one, so a failure never
// leaves a truncated file behind.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// Several files that belong together (the bank files of one build): every
// file is written to its temporary first, and the old files are replaced only
// when all temporaries were written. A target that is not a plain file is
// refused before anything is renamed.
struct FileContent {
  std::filesystem::path path;
  std::string_view bytes;
};
IoResult writeFilesAtomic(const std::vector<FileContent>& files);

// Whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// UTF-8 text of a path, for messages.
std::string displayPath(const std::filesystem::path& path);

}  // namespace tessaro
