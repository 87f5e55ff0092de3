// Writes the English language file from the program's built-in texts, so the
// shipped file and the program never disagree. Run by the build:
//   make_english_lng <folder>/LANGUAGE/English.lng
#include <cstdio>
#include <filesystem>

#include "common/atomic_file.hpp"
#include "shell/texts.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_english_lng FILE\n");
    return 2;
  }
  const std::filesystem::path file(argv[1]);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const tessaro::IoResult r = tessaro::writeFileAtomic(file, tessaro::languageFileText(tessaro::TextTable()));
  if (!r) {
    std::fprintf(stderr, "make_english_lng: %s\n", r.message.c_str());
    return 1;
  }
  return 0;
}
