#pragma once
// A parameter block closed by the sum of its bytes: a u32 checksum field that
// holds the sum of the block's bytes before it. The image writer closes the
// block with it and the dump checks it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_writer.hpp"
#include "compiler/layout.hpp"
#include "compiler/layout_dump.hpp"

namespace tessaro {

// The checksum field at `offset` of a block, for a block whose record does not hold it.
Field checksumField(std::size_t offset);

// Writes into `sum` of the block at `at` the sum of the block's bytes before it.
void packBlockSum(ByteWriter& b, std::size_t at, const Field& sum);

// Packs `block` at `at` and closes it with the sum of its bytes before its `checksum` member.
template <class Block>
void packSummedBlock(ByteWriter& b, std::size_t at, const EntryLayout<Block>& layout, const Block& block,
                     std::uint32_t Block::*checksum) {
  layout.pack(b, at, block);
  packBlockSum(b, at, layout.fieldOf(checksum));
}

// Reports as a problem of `file` a block at `at` whose `sum` field does not
// hold the sum of the bytes before it. A field beyond the file's end is left
// to the dump's size check.
void checkBlockSum(LayoutDump& d, const std::string& file, const std::vector<std::uint8_t>& bytes, std::size_t at,
                   const Field& sum);

}  // namespace tessaro
