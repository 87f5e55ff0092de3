/*
 * Lists the COM ports for the update dialogs and the CAN updater. On Windows it probes COM1 to
 * COM256 by opening each one. On Linux, listSerialDevices scans a folder for tty device names,
 * keeps those whose open succeeds or is refused as busy or not permitted, and sorts them with
 * sortKey before turning them into full paths.
 */
#include "platform/com_ports.hpp"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tessaro {

namespace {

// "ttyUSB10" -> {"ttyUSB", 10}; names without a number sort first.
std::pair<std::string, long> sortKey(const std::string& name) {
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  long n = -1;
  // The numeric part is converted only when it has at most 8 digits, so stol cannot overflow.
  // Longer runs keep -1.
  if (digits < name.size() && name.size() - digits < 9) n = std::stol(name.substr(digits));
  return {name.substr(0, digits), n};
}

}  // namespace

std::vector<std::string> listSerialDevices(const std::filesystem::path& devFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error code the iterator ends at once when the folder cannot be read, so the result is
  // an empty list rather than an exception.
  for (const auto& e : std::filesystem::directory_iterator(devFolder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("ttyS", 0) != 0 && name.rfind("ttyUSB", 0) != 0 && name.rfind("ttyACM", 0) != 0) continue;
#ifndef _WIN32
    // The open is non-blocking and does not take the device as a controlling terminal, so probing
    // neither hangs on a modem line nor attaches the terminal to this process.
    const int fd = ::open(e.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
    } else if (errno != EBUSY && errno != EACCES && errno != EPERM) {
      continue;  // EIO and the like: a node without a port behind it
    }
#endif
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return sortKey(a) < sortKey(b); });
  std::vector<std::string> paths;
  paths.reserve(names.size());
  // Names are sorted before the folder is prepended, so the sort works on the bare device names.
  for (const auto& n : names) paths.push_back((devFolder / n).string());
  return paths;
}

std::vector<std::string> listComPorts() {
#ifdef _WIN32
  std::vector<std::string> ports;
  for (int n = 1; n <= 256; ++n) {
    const std::string device = "\\\\.\\COM" + std::to_string(n);
    HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      ports.push_back("COM" + std::to_string(n));
    } else if (GetLastError() == ERROR_ACCESS_DENIED) {
      ports.push_back("COM" + std::to_string(n));
    }
  }
  return ports;
#else
  return listSerialDevices("/dev");
#endif
}

}  // namespace tessaro
