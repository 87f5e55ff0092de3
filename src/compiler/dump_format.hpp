/*
 * Shared helpers for the bank dumps. BankReader reads little-endian values from a byte vector it
 * only refers to; has() is the sole bounds check, so callers test it before reading. hex() formats
 * fixed-width hex text. Json builds JSON text in a string stream, where first_ records whether the
 * next item needs a comma; open and key clear that need, and close and each value restore it.
 */
#pragma once
// What every bank dump shares: a bounds-checked little-endian reader, hex
// numbers and a minimal JSON writer.
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace tessaro {

class BankReader {
 public:
  explicit BankReader(const std::vector<std::uint8_t>& b) : b_(b) {}
  // Tests offset first and then compares n with the remaining bytes, so offset + n is never
  // computed and cannot overflow.
  bool has(std::size_t offset, std::size_t n) const { return offset <= b_.size() && n <= b_.size() - offset; }
  std::uint32_t u8(std::size_t o) const { return b_[o]; }
  // Low byte first: bytes 0x34 0x12 read as 0x1234. Reads do no bounds checking.
  std::uint32_t u16(std::size_t o) const { return b_[o] | b_[o + 1] << 8; }
  std::uint32_t u32(std::size_t o) const { return u16(o) | u16(o + 2) << 16; }

 private:
  // The reader keeps only a reference, so the vector must outlive it.
  const std::vector<std::uint8_t>& b_;
};

inline std::string hex(std::uint32_t v, int digits = 8) {
  char buf[16];
  // hex(0x68000) gives "0x00068000"; digits is the minimum width, padded with zeros.
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

// A minimal JSON writer: objects and arrays with commas placed for us.
class Json {
 public:
  Json& open(char c) {
    sep();
    out_ << c;
    first_ = true;
    return *this;
  }
  Json& close(char c) {
    out_ << c;
    first_ = false;
    return *this;
  }
  Json& key(const char* k) {
    sep();
    str(k);
    out_ << ':';
    first_ = true;
    return *this;
  }
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Json& value(T v) {
    sep();
    out_ << static_cast<std::uint64_t>(v);
    return *this;
  }
  Json& value(bool v) {
    sep();
    out_ << (v ? "true" : "false");
    return *this;
  }
  Json& value(const std::string& s) {
    sep();
    str(s);
    return *this;
  }
  Json& value(const char* s) { return value(std::string(s)); }
  template <class T>
  Json& field(const char* k, const T& v) {
    return key(k).value(v);
  }
  std::string text() const { return out_.str() + "\n"; }

 private:
  void sep() {
    if (!first_) out_ << ',';
    first_ = false;
  }
  void str(const std::string& s) {
    out_ << '"';
    for (unsigned char c : s) {
      if (c == '"' || c == '\\')
        out_ << '\\' << c;
      else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out_ << buf;
      } else
        out_ << c;
    }
    out_ << '"';
  }
  std::ostringstream out_;
  bool first_ = true;
};

}  // namespace tessaro
