// update-fault-campaign: many console updates against gateway-sim over a
// pseudo-terminal, each with its own mix of faults (lost, damaged, refused,
// cut, split, late replies; a device that falls silent), and a count of false
// OKs: runs that exit 0 while the simulated memory does not hold what was
// sent. Runs on a shortened protocol clock (the console front end the
// program's main runs, in-process), so that hundreds of runs fit in minutes.
//
//   update-fault-campaign [--runs N] [--seed S] [--scale X] [--verbose]
//
// Exit code 0 when no run gave a false OK, 1 when one did, 2 for bad arguments.
#include <QCoreApplication>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/console.hpp"
#include "common/atomic_file.hpp"
#include "common/text.hpp"
#include "platform/serial_port.hpp"
#include "sim_process.hpp"
#include "temp_dir.hpp"

namespace {

using namespace tessaro;
using namespace tessaro::canupdate;

struct Settings {
  int runs = 4;
  unsigned seed = 1;
  double scale = 0.05;
  bool verbose = false;
};

struct Run {
  std::vector<std::string> simOptions;
  bool fw = false, fr = false, pw = false, pr = false;
  std::vector<std::uint8_t> firmware, bank1, bank2;
};

std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(rng());
  return v;
}

// Sizes near block boundaries are where off-by-one faults live.
std::size_t randomSize(std::mt19937& rng, std::size_t most) {
  std::size_t n = std::uniform_int_distribution<std::size_t>(1, most)(rng);
  if (rng() % 4 == 0) n = std::max<std::size_t>(64, n / 64 * 64);
  return n;
}

Run planRun(std::mt19937& rng) {
  Run r;
  do {
    r.fw = rng() % 2;
    r.pw = rng() % 2;
  } while (!r.fw && !r.pw);
  r.fr = r.fw && rng() % 2;
  r.pr = r.pw && rng() % 2;
  r.firmware = randomBytes(rng, randomSize(rng, 3000));
  r.bank1 = randomBytes(rng, randomSize(rng, 4096));
  r.bank2 = randomBytes(rng, randomSize(rng, 1500));
  const int percents[] = {0, 1, 2, 3, 5};
  auto pick = [&] { return std::to_string(percents[rng() % 5]); };
  r.simOptions = {"--seed",
                  std::to_string(rng() % 1000000),
                  "--drop-percent",
                  pick(),
                  "--corrupt-percent",
                  pick(),
                  "--nack-percent",
                  pick(),
                  "--truncate-percent",
                  pick(),
                  "--split-percent",
                  pick(),
                  "--delay-percent",
                  pick(),
                  "--delay-ms",
                  std::to_string(rng() % 1500 + 1)};
  // A device that falls silent: in about one run in six.
  if (rng() % 6 == 0) {
    r.simOptions.push_back("--silent-percent");
    r.simOptions.push_back(std::to_string(rng() % 3 + 1));
  }
  return r;
}

std::uint32_t byteSum(const std::vector<std::uint8_t>& v) {
  std::uint32_t s = 0;
  for (auto b : v) s += b;
  return s;
}

// What the simulated device should hold after a run that says OK; empty when it does.
std::string wrongInDevice(const Run& r, const test::SimProcess& sim) {
  std::string wrong;
  if (r.fw) {
    if (sim.memoryAt(kFirmwareAddress, r.firmware.size()) != r.firmware) wrong += " firmware";
    if (sim.state("check_record") != "1" || sim.state("check_start") != std::to_string(kFirmwareAddress) ||
        sim.state("check_end") != std::to_string(kFirmwareAddress + r.firmware.size()) ||
        sim.state("check_sum") != std::to_string(byteSum(r.firmware)))
      wrong += " check-record";
  }
  if (r.pw) {
    if (sim.memoryAt(kBank1Address, r.bank1.size()) != r.bank1) wrong += " bank1";
    if (sim.memoryAt(kBank2Address, r.bank2.size()) != r.bank2) wrong += " bank2";
    if (sim.state("mode") != "application") wrong += " not-started";
  } else if (sim.state("mode") != "boot") {
    wrong += " left-boot-loader";
  }
  return wrong;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--verbose") {
      s.verbose = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (a == "--runs") {
      auto n = textToIntStrict(v);
      if (!n || *n < 1) return false;
      s.runs = *n;
    } else if (a == "--seed") {
      auto n = textToIntStrict(v);
      if (!n || *n < 0) return false;
      s.seed = static_cast<unsigned>(*n);
    } else if (a == "--scale") {
      try {
        s.scale = std::stod(v);
      } catch (const std::exception&) {
        return false;
      }
      if (!(s.scale > 0 && s.scale <= 1)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Settings s;
  if (!parse(argc, argv, s)) {
    std::cerr << "usage: update-fault-campaign [--runs N] [--seed S] [--scale X (0 < X <= 1)] [--verbose]\n";
    return 2;
  }
  std::mt19937 rng(s.seed);
  std::map<int, int> byExit;
  std::map<std::string, long> faults;
  int falseOk = 0, sound = 0, failedDeviceRight = 0;
  for (int i = 1; i <= s.runs; ++i) {
    Run r = planRun(rng);
    TempDir dir;
    writeFileAtomic(dir.path() / "fw.sim", r.firmware);
    std::filesystem::create_directories(dir.path() / "bin");
    writeFileAtomic(dir.path() / "bin" / "bank1.bin", r.bank1);
    writeFileAtomic(dir.path() / "bin" / "bank2.bin", r.bank2);
    test::SimProcess sim(r.simOptions);
    const std::vector<std::string> args = {sim.device(),
                                           "8",
                                           r.fw ? "FW" : "NO",
                                           r.fr ? "FR" : "NO",
                                           r.pw ? "PW" : "NO",
                                           r.pr ? "PR" : "NO",
                                           (dir.path() / "fw.sim").string(),
                                           (dir.path() / "bin").string() + "/"};
    std::ostringstream out, err;
    RealClock clock(s.scale);
    const int code = runConsole(args, platform::serialTransportFactory(), clock, out, err);
    sim.stop();
    ++byExit[code];
    for (const char* k : {"dropped", "corrupted", "nacked", "truncated", "split", "delayed", "silent"})
      faults[k] += std::stol("0" + sim.state(k));
    const std::string inDevice = wrongInDevice(r, sim);
    const std::string wrong = code == 0 ? inDevice : "";
    if (!wrong.empty()) ++falseOk;
    if (code == 0 && wrong.empty()) ++sound;
    // A failure although every write landed: a reply lost or damaged on its
    // way back, or a late one, made the updater doubt; not a fault of the result.
    if (code != 0 && inDevice.empty()) ++failedDeviceRight;
    std::cout << "run " << i << ": " << args[2] << ' ' << args[3] << ' ' << args[4] << ' ' << args[5] << " exit "
              << code << (wrong.empty() ? "" : " FALSE OK:" + wrong) << " | " << join(r.simOptions) << '\n';
    if (s.verbose || !wrong.empty()) std::cout << out.str() << err.str();
    std::cout.flush();
  }
  std::cout << "runs " << s.runs << ", exit 0 with the device right " << sound << ", false OK " << falseOk
            << ", failed although the device was right " << failedDeviceRight << "\nexit codes:";
  for (const auto& [code, n] : byExit) std::cout << ' ' << code << " x" << n;
  std::cout << "\nfaults injected:";
  for (const auto& [k, n] : faults) std::cout << ' ' << k << ' ' << n;
  std::cout << '\n';
  return falseOk == 0 ? 0 : 1;
}
