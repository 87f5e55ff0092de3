#pragma once
// The COM ports of the update dialogs and the CAN updater: every port that
// exists, including the
// ones another program holds open.
#include <filesystem>
#include <string>
#include <vector>

namespace tessaro {

// Windows: "COM1" ... "COM256" whose device opens or answers "access
// denied", in ascending order. Linux: the serial devices under /dev.
std::vector<std::string> listComPorts();

// The serial devices (ttyS*, ttyUSB*, ttyACM*) in `devFolder` as full paths,
// sorted by kind and number; a device is listed when it opens or is refused
// for being busy or not permitted, and left out when it has no hardware.
std::vector<std::string> listSerialDevices(const std::filesystem::path& devFolder);

}  // namespace tessaro
