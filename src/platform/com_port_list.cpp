/*
 * Lists serial port names for the user to choose from. On Windows it probes COM1 to COM256 by
 * opening each one. On Linux it lists the matching entries of /dev and sorts them by name prefix
 * and number.
 */
#include "platform/com_port_list.hpp"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <QDir>
#endif

namespace tessaro::platform {

std::vector<std::string> EnumPorts() {
  std::vector<std::string> ports;
#ifdef _WIN32
  for (int n = 1; n <= 256; ++n) {
    std::wstring device = L"\\\\.\\COM" + std::to_wstring(n);
    HANDLE h = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      ports.push_back("COM" + std::to_string(n));
    } else if (GetLastError() == ERROR_ACCESS_DENIED) {
      ports.push_back("COM" + std::to_string(n));
    }
  }
#else
  const QStringList names = QDir("/dev").entryList({"ttyS*", "ttyUSB*", "ttyACM*"}, QDir::System | QDir::Files);
  for (const QString& n : names) ports.push_back(n.toStdString());
  // ttyS2 before ttyS10
  std::stable_sort(ports.begin(), ports.end(), [](const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
      // Splits off the trailing digits. When the name is all digits, npos + 1 gives 0, and an
      // empty prefix results.
      std::size_t i = s.find_last_not_of("0123456789") + 1;
      // A name without trailing digits gets -1, so it sorts before the numbered names with the
      // same prefix. The pair comparison puts ("ttyS", 2) before ("ttyS", 10).
      return std::make_pair(s.substr(0, i), i < s.size() ? std::stoi(s.substr(i)) : -1);
    };
    return split(a) < split(b);
  });
#endif
  return ports;
}

}  // namespace tessaro::platform
