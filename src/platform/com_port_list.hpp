#pragma once
// The serial ports a user can pick: on Windows "COMn" for every COM1..COM256
// that opens or reports "access denied"; on Linux the serial devices under
// /dev (ttyS*, ttyUSB*, ttyACM*), by name.
#include <string>
#include <vector>

namespace tessaro::platform {

std::vector<std::string> EnumPorts();

}  // namespace tessaro::platform
