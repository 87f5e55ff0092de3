/*
 * Makes a folder under the system temporary directory, named from two random numbers, and removes
 * it with all its contents on destruction; begin and end let a range-for walk its entries.
 */
#pragma once
// A fresh folder per test, removed afterwards.
#include <filesystem>
#include <random>
#include <string>

namespace tessaro {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("tessaro-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure instead of throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::directory_iterator begin() const { return std::filesystem::directory_iterator(path_); }
  std::filesystem::directory_iterator end() const { return {}; }

 private:
  std::filesystem::path path_;
};

}  // namespace tessaro
