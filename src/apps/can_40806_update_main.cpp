// CAN_40806_Update: the window (automatic mode with arguments, manual mode
// without), or `--console` followed by the eight arguments for scripts.
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

#include "canupdate/command_line.hpp"
#include "canupdate/console.hpp"
#include "canupdate/ui/main_window.hpp"
#include "common/command_line.hpp"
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

}  // namespace

int main(int argc, char** argv) {
  using namespace tessaro;
  std::vector<std::string> args = programArguments(argc, argv);
  if (!args.empty() && args.front() == "--console") {
    QCoreApplication app(argc, argv);
    args.erase(args.begin());
    canupdate::RealClock clock;   // the protocol's own timing, never scaled here
    return canupdate::runConsole(args, platform::serialTransportFactory(), clock, std::cout, std::cerr);
  }
  QApplication app(argc, argv);
  canupdate::ui::TFMain window(args, platform::serialTransportFactory());
  window.show();
  return app.exec();
}
