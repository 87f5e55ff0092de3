/*
 * Closes a block with a u32 sum of the bytes before its checksum field and checks that sum in
 * dumps. packBlockSum sums bytes already written, so it must run after the block's other fields
 * are packed. checkBlockSum stays silent when the field lies past the file's end.
 */
#include "compiler/summed_block.hpp"

namespace tessaro {

Field checksumField(std::size_t offset) { return {offset, 4, "checksum"}; }

void packBlockSum(ByteWriter& b, std::size_t at, const Field& sum) {
  packField(b, at, sum, b.byteSum(at, at + sum.offset));
}

void checkBlockSum(LayoutDump& d, const std::string& file, const std::vector<std::uint8_t>& bytes, std::size_t at,
                   const Field& sum) {
  const BankReader r(bytes);
  if (!r.has(at + sum.offset, sum.width)) return;
  const std::uint32_t stored = readField(r, at, sum), computed = byteSum(bytes, at, at + sum.offset);
  if (stored != computed)
    d.problem(file + ": checksum " + std::to_string(stored) + " stored, " + std::to_string(computed) + " computed");
}

}  // namespace tessaro
