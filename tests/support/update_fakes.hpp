#pragma once
// What the update dialog tests share: a recorded updater start, the files of
// an installed copy, and a fake ICMP network.
#include <filesystem>
#include <string>
#include <vector>

#include "update/ui/update_context.hpp"

namespace tessaro::test {

struct StartRecord {
  std::string program;
  std::string commandLine;
};

// Writes every updater program the product catalogue names into
// `programFolder` (empty stand-ins, unless one is there already) and every
// firmware file into `masterFolder`, as an installed copy holds them.
void writeUpdaterFiles(const std::filesystem::path& programFolder, const std::filesystem::path& masterFolder);

// A network where every echo takes 400 ms of a fake clock.
struct FakeNetwork {
  bool answers = true;
  std::int64_t now = 0;
  int echoes = 0;
  std::string lastTarget;
  EchoFunction echo();
  MillisecondClock clock();
};

}  // namespace tessaro::test
