#include "test_support.hpp"

#include <fstream>

#include "common/atomic_file.hpp"

namespace tessaro::test {

void writeRecordingUpdater(const std::filesystem::path& folder, const std::string& name) {
  const auto script = folder / name;
  // The script writes to "$0.args", so recordedArguments with the same folder and name reads the
  // list back; each run of the script overwrites the list from the run before.
  std::ofstream(script) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

void writeUpdaterFiles(const std::filesystem::path& programFolder, const std::filesystem::path& masterFolder) {
  std::filesystem::create_directories(programFolder);
  std::filesystem::create_directories(masterFolder);
  auto touch = [](const std::filesystem::path& p) {
    if (!std::filesystem::exists(p)) std::ofstream(p) << "stand-in\n";
  };
  for (ProductType type : kProductTypes)
    for (int board : {0, 1})
      for (int variant : {0, 1}) {
        const UpdateRoute route = updateRoute(type, board, variant);
        // Routes with an empty program or firmware name are skipped; each product type is tried
        // with board 0 and 1 and variant 0 and 1.
        if (!route.program.empty()) touch(programFolder / (route.program + PathStyle::native().programSuffix));
        if (!route.firmwareFile.empty()) touch(masterFolder / route.firmwareFile);
      }
}

std::vector<std::string> recordedArguments(const std::filesystem::path& folder, const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(folder / (name + ".args"));
  // A missing file leaves the stream failed and yields an empty list, so a program that never ran
  // reads as one given no arguments.
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

EchoFunction FakeNetwork::echo() {
  return [this](const std::string& ip) {
    ++echoes;
    lastTarget = ip;
    // Each echo moves the fake clock on by 400 ms, so code that times a ping sees time pass
    // without really waiting.
    now += 400;
    return answers ? EchoResult{EchoResult::Reply, 1024, {}} : EchoResult{};
  };
}

MillisecondClock FakeNetwork::clock() {
  return [this] { return now; };
}

}  // namespace tessaro::test
