/*
 * Holds the helpers shared by the bank layouts. Each Field has an offset, a width of 1, 2 or 4
 * bytes, and a way of showing its value. readField and packField choose the accessor by width, and
 * treat any width other than 1 or 2 as 4. shownValue formats a value and appends the field's
 * explanation when there is one and it returns text. The explain functions decode J1939 and CAN
 * identifiers and Modbus function codes for dump output.
 */
#include "compiler/layout.hpp"

#include <algorithm>

namespace tessaro {

// Returns the highest offset plus width, not the sum of the widths. The frame layout ends at 31,
// although its entry is 32 bytes long.
std::size_t layoutEnd(const Layout& layout) {
  std::size_t end = 0;
  for (const Field& f : layout) end = std::max(end, f.offset + f.width);
  return end;
}

std::string shownValue(const Field& f, std::uint32_t v) {
  std::string s;
  switch (f.shown) {
    // Shows two hex digits per byte, so a 2-byte field shows 4 digits.
    case FieldShown::Hex: s = hex(v, static_cast<int>(2 * f.width)); break;
    case FieldShown::Octets:
      s = std::to_string(v & 0xFF) + "." + std::to_string(v >> 8 & 0xFF) + "." + std::to_string(v >> 16 & 0xFF) + "." +
          std::to_string(v >> 24);
      break;
    case FieldShown::Decimal: s = std::to_string(v); break;
  }
  if (f.explain)
    if (const std::string reading = f.explain(v); !reading.empty()) s += " (" + reading + ")";
  return s;
}

std::uint32_t readField(const BankReader& r, std::size_t base, const Field& f) {
  switch (f.width) {
    case 1: return r.u8(base + f.offset);
    case 2: return r.u16(base + f.offset);
    default: return r.u32(base + f.offset);
  }
}

void packField(ByteWriter& b, std::size_t base, const Field& f, std::uint32_t v) {
  switch (f.width) {
    case 1: b.u8(base + f.offset, v); break;
    case 2: b.u16(base + f.offset, v); break;
    default: b.u32(base + f.offset, v); break;
  }
}

void packFields(ByteWriter& b, std::size_t base, const Layout& layout, std::initializer_list<std::uint32_t> values) {
  // The values are taken in field order, one for each field.
  if (values.size() != layout.size()) throw std::logic_error("a value for every field of the layout");
  const std::uint32_t* v = values.begin();
  for (const Field& f : layout) packField(b, base, f, *v++);
}

std::string flagList(std::uint32_t flags, std::initializer_list<FlagName> names, const char* none) {
  std::string s;
  for (const FlagName& n : names)
    if (flags & n.bit) s += std::string(s.empty() ? "" : ", ") + n.name;
  // `none` is returned when no named bit is set.
  return s.empty() ? none : s;
}

std::string explainJ1939Identifier(std::uint32_t id) {
  // Example: 0x18FEF117 reads as priority 6, data page 0, PGN FEF1 in hex, source 23.
  return "priority " + std::to_string(id >> 26) + ", data page " + std::to_string(id >> 24 & 3) + ", PGN " +
         hex(id >> 8 & 0xFFFF, 4) + ", source " + std::to_string(id & 0xFF);
}

std::string explainCanIdentifier(std::uint32_t id) {
  // The top bit marks a 29-bit identifier and is removed before the hex value is shown.
  return (id & 0x80000000u) ? "29-bit " + hex(id & 0x7FFFFFFFu) : "11-bit " + hex(id);
}

std::string explainModbusFunction(std::uint32_t f) {
  switch (f) {
    case 1: return "read coils";
    case 2: return "read discrete inputs";
    case 3: return "read holding registers";
    case 4: return "read input registers";
    case 5: return "write single coil";
    case 6: return "write single register";
    case 15: return "write multiple coils";
    case 16: return "write multiple registers";
    default: return "not recognised";
  }
}

// Shows the high byte first, so 0x0A00002C, as ipAddress builds it, shows as 10.0.0.44.
std::string ipHighFirst(std::uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 0xFF) + "." + std::to_string(ip >> 8 & 0xFF) + "." +
         std::to_string(ip & 0xFF);
}

}  // namespace tessaro
