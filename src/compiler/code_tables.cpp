/*
 * Turns stored codes into bit rates or baud rates by indexing fixed arrays. A negative code or one
 * past the end of its table gives the default instead.
 */
#include "compiler/code_tables.hpp"

#include <array>

namespace tessaro {

namespace {

template <std::size_t N>
std::uint32_t lookup(const std::array<std::uint32_t, N>& table, std::int32_t code, std::uint32_t otherwise) {
  // The sign is tested before the cast, so a negative code cannot become a huge index.
  return code >= 0 && static_cast<std::size_t>(code) < N ? table[static_cast<std::size_t>(code)] : otherwise;
}

constexpr std::array<std::uint32_t, 11> kJ1939 = {10000,  20000,  50000,   100000, 125000, 250000,
                                                  500000, 800000, 1000000, 667000, 750000};
constexpr std::array<std::uint32_t, 10> kCan = {10000,  20000,  50000,  62500,  100000,
                                                125000, 250000, 500000, 800000, 1000000};
constexpr std::array<std::uint32_t, 8> kSerial = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

std::uint32_t j1939BitRate(std::int32_t code, int productType) {
  // Outside product type 6, codes above 8 fall back to 250000. For example, code 9 gives 667000 in
  // type 6 but 250000 in type 4.
  if (productType != 6 && code > 8) return 250000;
  return lookup(kJ1939, code, 250000);
}

std::uint32_t canBitRate(std::int32_t code) { return lookup(kCan, code, 250000); }

std::uint32_t serialBaudRate(std::int32_t code) { return lookup(kSerial, code, 9600); }

}  // namespace tessaro
