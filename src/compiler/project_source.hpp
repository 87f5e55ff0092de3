#pragma once
// Where the compiler takes a project's table files from: the project folder
// on disk, or (for tests, benchmarks and fuzzing) texts held in memory.
#include <filesystem>
#include <map>
#include <string>

namespace tessaro {

struct SourceFile {
  enum class Status { Missing, Ok, Unreadable };
  Status status = Status::Missing;
  std::string bytes;  // the file's content when Ok
  std::string error;  // why it could not be read when Unreadable
};

class ProjectSource {
 public:
  virtual ~ProjectSource() = default;
  virtual SourceFile read(const std::string& name) const = 0;
};

class ProjectFolder final : public ProjectSource {
 public:
  explicit ProjectFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}
  SourceFile read(const std::string& name) const override;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

class ProjectInMemory final : public ProjectSource {
 public:
  ProjectInMemory() = default;
  explicit ProjectInMemory(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  void set(const std::string& name, std::string text) { files_[name] = std::move(text); }
  void remove(const std::string& name) { files_.erase(name); }
  SourceFile read(const std::string& name) const override;

 private:
  std::map<std::string, std::string> files_;
};

}  // namespace tessaro
