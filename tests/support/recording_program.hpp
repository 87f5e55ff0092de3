#pragma once
// A stand-in for a program that the code under test starts: it writes its
// arguments, one a line, to <program>.args beside itself, then runs `more`
// (shell, with $last holding its last argument).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessaro::test {

inline void writeRecordingProgram(const std::filesystem::path& program, const std::string& more = "") {
  std::ofstream(program) << "#!/bin/sh\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; last=$a; done > \"$0.args\"\n"
                         << more;
  std::filesystem::permissions(program, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

// The lines of a text file; none when there is no such file.
inline std::vector<std::string> fileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace tessaro::test
