#pragma once
// The example projects under examples/: every folder names its product type
// in a file "product_type", so one test covers them all.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessaro::test {

struct ExampleProject {
  std::string name;
  std::filesystem::path dir;
  int type = -1;  // -1: the folder has no readable product_type file
};

inline std::vector<ExampleProject> exampleProjects() {
  std::vector<ExampleProject> out;
  const std::filesystem::path root = std::filesystem::path(TESSARO_SOURCE_DIR) / "examples";
  for (const auto& e : std::filesystem::directory_iterator(root)) {
    if (!e.is_directory()) continue;
    ExampleProject p{e.path().filename().string(), e.path()};
    std::ifstream in(e.path() / "product_type");
    if (!(in >> p.type)) p.type = -1;
    out.push_back(std::move(p));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

inline std::filesystem::path exampleDir(const std::string& name) {
  return std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / name;
}

// A copy of the example folder `example` inside `into`, under its own name, to
// change without touching the shipped one.
inline std::filesystem::path copyExample(const std::filesystem::path& example, const std::filesystem::path& into) {
  const std::filesystem::path p = into / example.filename();
  std::filesystem::copy(example, p, std::filesystem::copy_options::recursive);
  return p;
}

}  // namespace tessaro::test
