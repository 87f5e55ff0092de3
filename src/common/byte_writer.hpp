#pragma once
// Little-endian packing into a fixed-size image. Writes outside the image are
// refused (they throw), so nothing is ever written beyond a buffer.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tessaro {

class ByteWriter {
 public:
  explicit ByteWriter(std::size_t size, std::uint8_t fill = 0) : bytes_(size, fill) {}

  void u8(std::size_t offset, std::uint32_t v) { put(offset, v, 1); }
  void u16(std::size_t offset, std::uint32_t v) { put(offset, v, 2); }
  void u32(std::size_t offset, std::uint32_t v) { put(offset, v, 4); }

  std::uint32_t readU32(std::size_t offset) const {
    check(offset, 4);
    return static_cast<std::uint32_t>(bytes_[offset]) | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
  }

  // Sum of bytes [from, to) as a 32-bit value.
  std::uint32_t byteSum(std::size_t from, std::size_t to) const {
    check(from, to - from);
    std::uint32_t s = 0;
    for (std::size_t i = from; i < to; ++i) s += bytes_[i];
    return s;
  }

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  void check(std::size_t offset, std::size_t n) const {
    if (offset > bytes_.size() || n > bytes_.size() - offset)
      throw std::out_of_range("write outside the image at offset " + std::to_string(offset));
  }
  void put(std::size_t offset, std::uint32_t v, std::size_t n) {
    check(offset, n);
    for (std::size_t i = 0; i < n; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace tessaro
