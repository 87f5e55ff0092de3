#include "compiler/project_source.hpp"

#include <system_error>

#include "common/atomic_file.hpp"

namespace tessaro {

SourceFile ProjectFolder::read(const std::string& name) const {
  SourceFile f;
  const std::filesystem::path p = dir_ / name;
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) return f;
  auto bytes = std::filesystem::is_regular_file(p, ec) ? readFileBytes(p) : std::nullopt;
  if (!bytes) {
    f.status = SourceFile::Status::Unreadable;
    f.error = "the file cannot be read";
    return f;
  }
  f.status = SourceFile::Status::Ok;
  f.bytes = std::move(*bytes);
  return f;
}

SourceFile ProjectInMemory::read(const std::string& name) const {
  SourceFile f;
  auto it = files_.find(name);
  if (it == files_.end()) return f;
  f.status = SourceFile::Status::Ok;
  f.bytes = it->second;
  return f;
}

}  // namespace tessaro
