#pragma once
// The code tables that turn the index stored in a settings element into the
// value the device image holds.
#include <cstdint>

namespace tessaro {

// J1939 (and CANopen) bit rate in bit/s; codes 9 and 10 exist only in
// product type 6. Unknown codes give 250000.
std::uint32_t j1939BitRate(std::int32_t code, int productType);

// Second CAN port bit rate in bit/s; unknown codes give 250000.
std::uint32_t canBitRate(std::int32_t code);

// Modbus RTU baud rate; unknown codes give 9600.
std::uint32_t serialBaudRate(std::int32_t code);

}  // namespace tessaro
