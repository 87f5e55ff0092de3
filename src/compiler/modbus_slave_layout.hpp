#pragma once
// What the Modbus slave images (product types 0, 1 and 7) share: tables of
// entries packed one after the other, and a 2048-byte parameter block closed
// by the sum of its bytes, which the dumps check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_writer.hpp"
#include "compiler/layout.hpp"
#include "compiler/layout_dump.hpp"

namespace tessaro::modbus_slave {

// Packs `entries` every `stride` bytes from `at`; returns the end of the last.
template <class Entry>
std::size_t packEntries(ByteWriter& b, std::size_t at, std::size_t stride, const EntryLayout<Entry>& layout,
                        const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    layout.pack(b, at, e);
    at += stride;
  }
  return at;
}

// Packs a parameter block at `at` whose `checksum` field holds the 32-bit sum
// of the block's bytes before it.
template <class Block>
void packSummedBlock(ByteWriter& b, std::size_t at, const EntryLayout<Block>& layout, Block block,
                     std::uint32_t Block::*checksum) {
  block.*checksum = 0;
  layout.pack(b, at, block);
  const Field& sum = layout.fieldOf(checksum);
  packField(b, at, sum, b.byteSum(at, at + sum.offset));
}

// Reports a block at `at` of `file` whose stored checksum is not the sum of its bytes.
template <class Block>
void checkBlockSum(LayoutDump& d, const std::string& file, const std::vector<std::uint8_t>& bytes, std::size_t at,
                   const EntryLayout<Block>& layout, std::uint32_t Block::*checksum) {
  const Field& sum = layout.fieldOf(checksum);
  const std::uint32_t stored = readField(BankReader(bytes), at, sum), computed = byteSum(bytes, at, at + sum.offset);
  if (stored != computed)
    d.problem(file + ": checksum " + std::to_string(stored) + " stored, " + std::to_string(computed) + " computed");
}

}  // namespace tessaro::modbus_slave
