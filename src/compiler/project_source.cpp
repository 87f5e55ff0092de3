#include "compiler/project_source.hpp"

#include <system_error>

#include "common/xml_file.hpp"

namespace tessaro {

SourceFile ProjectFolder::read(const std::string& name) const {
  // Only a file that does not exist is an empty table: one that exists but
  // cannot be read must not build as if its rows were not there.
  ExistingFile e = readProjectFile(dir_ / name);
  SourceFile f;
  switch (e.status) {
    case ExistingFile::Status::Missing: return f;
    case ExistingFile::Status::Unreadable:
      f.status = SourceFile::Status::Unreadable;
      f.error = "the file cannot be read: " + e.error;
      return f;
    case ExistingFile::Status::Ok: break;
  }
  f.status = SourceFile::Status::Ok;
  f.bytes = std::move(e.bytes);
  return f;
}

SourceFile ProjectInMemory::read(const std::string& name) const {
  SourceFile f;
  auto it = files_.find(name);
  if (it == files_.end()) return f;
  if (std::string tooLarge = projectFileSizeProblem(it->second.size()); !tooLarge.empty()) {
    f.status = SourceFile::Status::Unreadable;
    f.error = "the file cannot be read: " + tooLarge;
    return f;
  }
  f.status = SourceFile::Status::Ok;
  f.bytes = it->second;
  return f;
}

}  // namespace tessaro
