/*
 * Builds, sums, writes and reads back the 45-word parameter block. resetWords gives the starting
 * words, and write lays them out at an offset in a ByteWriter: the words, a zero gap, then the
 * checksum of the words. read decodes the same layout from raw bytes. It also re-adds every byte
 * before the checksum and notes the first non-zero gap byte, so that a cleanly written block
 * compares equal under consistent().
 */
#include "compiler/parameter_block_45.hpp"

#include <stdexcept>
#include <string>

namespace tessaro::parameter_block {

Words resetWords() {
  Words w{};
  w[kJ1939BitRate] = 250000;
  w[kNodeId] = 10;
  w[kSecondBitRate] = 250;
  // Each of the seven address words gets kResetTablePosition, while the count words keep the 0
  // from the value-initialised array.
  for (const TablePair& p : kTablePairs) w[p.address] = kResetTablePosition;
  for (std::size_t k = 0; k < kIdentifierCount; ++k) {
    w[kSdoClientIds + k] = defaultIdentifier(k);
    w[kNodeGuardIds + k] = defaultIdentifier(k);
  }
  w[kCanReceiveAddress] = 0x64000;
  w[kCanTransmitAddress] = 0x66000;
  w[kCanReceiveId] = 1442;
  w[kCanTransmitId] = 1184;
  w[kJ1939ReceiveId] = 0x0CFFC400;
  w[kJ1939TransmitId1] = 0x0CFFB9C6;
  w[kJ1939TransmitId2] = 0x18FFC7C6;
  w[kCanTimeout] = 1000;
  w[kCustomJ1939Timeout] = 1000;
  return w;
}

// Adds the four bytes of each word, not the words themselves; 250000 (0x3D090) adds 0x90 + 0xD0 +
// 0x03 + 0x00 = 355. The gap is zero, so this equals read's byte sum over 0..2043.
std::uint32_t checksum(const Words& words) {
  std::uint32_t sum = 0;
  for (std::uint32_t v : words)
    for (int i = 0; i < 4; ++i) sum += (v >> (8 * i)) & 0xFFu;
  return sum;
}

void write(const Words& words, ByteWriter& out, std::size_t offset) {
  // Written as a subtraction so that a huge offset cannot overflow offset + kBlockSize; it is
  // checked before any byte is written.
  if (offset > out.size() || out.size() - offset < kBlockSize)
    throw std::out_of_range("the parameter block does not fit the image at offset " + std::to_string(offset));
  // Clears bytes 180..2043, since leftover image bytes there would make the stored checksum differ
  // from the byte sum.
  for (std::size_t i = kWordCount * 4; i < kChecksumOffset; ++i) out.u8(offset + i, 0);
  for (std::size_t i = 0; i < kWordCount; ++i) out.u32(offset + 4 * i, words[i]);
  out.u32(offset + kChecksumOffset, checksum(words));
}

std::optional<Decoded> read(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // Uses the same overflow-free fit test; a short buffer gives nullopt rather than a partial
  // decode.
  if (offset > bytes.size() || bytes.size() - offset < kBlockSize) return std::nullopt;
  const std::uint8_t* b = bytes.data() + offset;
  auto u32At = [b](std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  };
  Decoded d;
  for (std::size_t i = 0; i < kWordCount; ++i) d.words[i] = u32At(4 * i);
  for (std::size_t i = 0; i < kChecksumOffset; ++i) {
    d.computedChecksum += b[i];
    // Keeps only the first offset, which is at least 180, so a value of 0 cannot be confused with
    // a hit.
    if (i >= kWordCount * 4 && b[i] != 0 && !d.strayByte) d.strayByte = i;
  }
  d.storedChecksum = u32At(kChecksumOffset);
  return d;
}

}  // namespace tessaro::parameter_block
