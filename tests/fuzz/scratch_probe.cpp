// Uses the fuzz targets' scratch folder as they do, prints where it is and
// ends; the folder must be gone once the program has ended.
#include <cstdio>

#include "fuzz_files.hpp"

int main() {
  const auto file = tessaro::fuzz::scratchFile("probe.xml", "<r/>");
  std::printf("%s\n", tessaro::fuzz::scratchFolder().string().c_str());
  return file.parent_path() == tessaro::fuzz::scratchFolder() ? 0 : 1;
}
