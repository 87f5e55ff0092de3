// The console update of a 64 KiB firmware plus both banks (write, read back,
// compare) against gateway-sim over a pseudo-terminal, compared with the sum
// of the waits the protocol prescribes for the same transfer.
//
// Argument: the clock scale in thousandths (1000 = the real timing, about
// 5.5 minutes; 100 = every wait shrunk ten times, which makes the program's own
// overhead ten times more visible).
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>

#include "canupdate/boot_session.hpp"
#include "canupdate/console.hpp"
#include "common/atomic_file.hpp"
#include "platform/serial_port.hpp"

extern char** environ;

namespace {

using namespace tessaro;

constexpr std::size_t kFirmware = 64 * 1024, kBank1 = 4096, kBank2 = 2048;

long blocks(std::size_t size) { return static_cast<long>(size / 64 + 1); }

// Milliseconds the protocol itself waits for FW FR PW PR with the given sizes:
// every pace, every fixed wait, and the shortest reply polling (a reply seen at
// the first poll, then two empty polls; a status reply read at the second poll).
double prescribedMs(std::size_t fw, std::size_t b1, std::size_t b2) {
  const double pace = canupdate::kPaceMs;
  auto command = [&](int chars) { return ((chars + 7) / 8) * pace + pace; };  // data frames + closing pause
  const double replyPolls = 3 * pace;
  const double writeBlock = command(144) + replyPolls;  // 64 data bytes
  const double readBlock = command(14) + replyPolls;
  double t = 200;                                                                // the worker opens the port
  t += 6 * pace + 3 * pace + pace + 1000 + 100 + 3000 + command(14) + 2 * pace;  // boot entry
  t += 500;
  t += blocks(fw) * writeBlock + 500 + (command(2 * 12 + 16) + replyPolls) + 1100 + blocks(fw) * readBlock;
  t += 500;
  t += blocks(b1) * writeBlock + 500 + blocks(b1) * readBlock + 100;
  t += blocks(b2) * writeBlock + 500 + blocks(b2) * readBlock;
  t += 500 + 100 + command(14);  // go to the application
  return t;
}

struct Sim {
  Sim() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    std::string path = std::string(TESSARO_BIN_DIR) + "/gateway-sim";
    char* argv[] = {path.data(), nullptr};
    posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (line.rfind("Device: ", 0) == 0) device = line.substr(8);
  }
  ~Sim() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  std::string device;
};

// The serial port wants an application object; the benchmark main makes none.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "canupdate_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

void BM_ConsoleUpdate64KiB(benchmark::State& state) {
  ensureApplication();
  const double scale = static_cast<double>(state.range(0)) / 1000.0;
  const auto dir = std::filesystem::temp_directory_path() / ("tessaro-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "bin");
  std::vector<std::uint8_t> fw(kFirmware), b1(kBank1), b2(kBank2);
  for (std::size_t i = 0; i < fw.size(); ++i) fw[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  for (std::size_t i = 0; i < b1.size(); ++i) b1[i] = static_cast<std::uint8_t>(i * 3);
  for (std::size_t i = 0; i < b2.size(); ++i) b2[i] = static_cast<std::uint8_t>(i * 11);
  writeFileAtomic(dir / "fw.sim", fw);
  writeFileAtomic(dir / "bin" / "bank1.bin", b1);
  writeFileAtomic(dir / "bin" / "bank2.bin", b2);

  double measuredMs = 0;
  int code = -1;
  for (auto _ : state) {
    Sim sim;
    std::vector<std::string> args = {
        sim.device, "8", "FW", "FR", "PW", "PR", (dir / "fw.sim").string(), (dir / "bin").string() + "/"};
    std::ostringstream out, err;
    canupdate::RealClock clock(scale);
    const auto t0 = std::chrono::steady_clock::now();
    code = canupdate::runConsole(args, platform::serialTransportFactory(), clock, out, err);
    measuredMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(measuredMs / 1000.0);
  }
  const double prescribed = prescribedMs(kFirmware, kBank1, kBank2) * scale;
  state.counters["exit_code"] = code;
  state.counters["measured_s"] = measuredMs / 1000.0;
  state.counters["prescribed_s"] = prescribed / 1000.0;
  state.counters["ratio"] = measuredMs / prescribed;
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_ConsoleUpdate64KiB)->Arg(1000)->Arg(100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
