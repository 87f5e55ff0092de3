// CAN_40806_Update: the window (automatic mode with arguments, manual mode
// without), or `--console` followed by the eight arguments for scripts.
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "canupdate/command_line.hpp"
#include "canupdate/console.hpp"
#include "canupdate/ui/main_window.hpp"
#include "common/command_line.hpp"
#include "common/process_signals.hpp"
#include "platform/serial_port.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The arguments after the program name, split by the updater's own rule on
// Windows (a quoted folder ending in a backslash keeps it).
std::vector<std::string> programArguments(int argc, char** argv) {
#ifdef _WIN32
  const wchar_t* raw = GetCommandLineW();
  int n = WideCharToMultiByte(CP_UTF8, 0, raw, -1, nullptr, 0, nullptr, nullptr);
  std::string line(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, raw, -1, line.data(), n, nullptr, nullptr);
  auto all = tessaro::splitCommandLine(line);
  if (!all.empty()) all.erase(all.begin());
  return all;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

// Set by a stop request (SIGTERM, SIGINT, SIGHUP): the run then ends the way
// a failed step does, so a read-back file or a half-written temporary is
// removed and the port closed, instead of dying in the middle.
std::atomic<int> stopSignal{0};

extern "C" void onStopSignal(int signal) { stopSignal.store(signal); }

void catchStopSignals() {
  static_assert(std::atomic<int>::is_always_lock_free);
#ifdef _WIN32
  for (int s : {SIGINT, SIGTERM, SIGBREAK}) std::signal(s, onStopSignal);
#else
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaro;
  ignoreOutputSignals();
  std::vector<std::string> args = programArguments(argc, argv);
  catchStopSignals();
  if (!args.empty() && args.front() == "--console") {
    QCoreApplication app(argc, argv);
    args.erase(args.begin());
    canupdate::RealClock clock;  // the protocol's own timing, never scaled here
    return canupdate::runConsole(args, platform::serialTransportFactory(), clock, std::cout, std::cerr, &stopSignal);
  }
  QApplication app(argc, argv);
  canupdate::ui::TFMain window(args, platform::serialTransportFactory());
  // Closing the window ends a running operation and cleans up after it.
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, &window, [&window] {
    if (stopSignal.load() != 0) window.close();
  });
  stopWatch.start(100);
  window.show();
  const int code = app.exec();
  return stopSignal.load() != 0 ? 128 + stopSignal.load() : code;
}
