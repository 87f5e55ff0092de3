/*
 * Fills an installed copy's folders with placeholder updater programs and firmware files, and
 * gives FakeNetwork an echo and a clock that share its fields, so each echo moves the fake time
 * forward.
 */
#include "update_fakes.hpp"

#include <fstream>

#include "common/atomic_file.hpp"

namespace tessaro::test {

void writeUpdaterFiles(const std::filesystem::path& programFolder, const std::filesystem::path& masterFolder) {
  std::filesystem::create_directories(programFolder);
  std::filesystem::create_directories(masterFolder);
  auto touch = [](const std::filesystem::path& p) {
    // Files already there are left untouched, so real programs placed earlier survive.
    if (!std::filesystem::exists(p)) std::ofstream(p) << "stand-in\n";
  };
  for (ProductType type : kProductTypes)
    for (int board : {0, 1})
      for (int variant : {0, 1}) {
        const UpdateRoute route = updateRoute(type, board, variant);
        if (!route.program.empty()) touch(programFolder / (route.program + PathStyle::native().programSuffix));
        if (!route.firmwareFile.empty()) touch(masterFolder / route.firmwareFile);
      }
}

EchoFunction FakeNetwork::echo() {
  return [this](const std::string& ip) {
    ++echoes;
    lastTarget = ip;
    // The clock lambda reads this same field, so after two echoes it reports 800.
    now += 400;
    return answers ? EchoResult{EchoResult::Reply, 1024, {}} : EchoResult{};
  };
}

MillisecondClock FakeNetwork::clock() {
  return [this] { return now; };
}

}  // namespace tessaro::test
