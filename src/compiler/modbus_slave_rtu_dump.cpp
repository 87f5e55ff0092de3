// Decodes bank.bin of the Modbus RTU slave gateway (product type 0) and
// checks it: checksum, table addresses and size, data offsets, and map
// entries against the frames they name.
#include <algorithm>

#include "compiler/dump_format.hpp"
#include "compiler/image_modbus_slave_rtu.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/modbus_slave_rtu_layout.hpp"
#include "compiler/summed_block.hpp"

namespace tessaro::modbus_slave_rtu {

namespace {

// Reads the parameter block first, since its four counts fix where each table starts and how long
// the file must be; findings go to d as problems, and decoding stops early only where it would
// read past the end.
void dumpBank(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "parameter block, frame entries and map entries");
  // Without the whole 2048-byte block there are no counts to go on.
  if (!r.has(0, kParameterBlockSize)) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes cannot hold the " +
              std::to_string(kParameterBlockSize) + "-byte parameter block");
    return;
  }
  d.part("parameter block", b, 0, parameterLayout().fields());
  const ParameterBlock p = parameterLayout().read(r, 0);
  // Decoding goes on whatever the checksum check finds.
  checkBlockSum(d, in.name, b, 0, parameterLayout().fieldOf(&ParameterBlock::checksum));

  // Each table follows the one before it.
  const std::uint64_t rx = p.receiveCount, tx = p.transmitCount;
  // Widened to 64 bits so the products below cannot wrap for any 32-bit count.
  const std::uint64_t rxm = p.receiveMapCount, txm = p.transmitMapCount;
  // Addresses are the device's: file offset plus kBankAddress. With 2 receive frames, 1 transmit
  // frame and 3 receive map entries the tables start at 0x68800, 0x68820, 0x68830 and 0x68854.
  const std::uint64_t base = kBankAddress + kParameterBlockSize;
  using P = ParameterBlock;
  const std::pair<std::uint32_t P::*, std::uint64_t> addresses[] = {
      {&P::receiveAddress, base},
      {&P::transmitAddress, base + kFrameEntrySize * rx},
      {&P::receiveMapAddress, base + kFrameEntrySize * (rx + tx)},
      {&P::transmitMapAddress, base + kFrameEntrySize * (rx + tx) + kMapEntrySize * rxm},
  };
  for (const auto& [address, expected] : addresses)
    if (p.*address != expected)
      d.problem(in.name + ": " + parameterLayout().fieldOf(address).name + " is " + hex(p.*address) + ", expected " +
                hex(static_cast<std::uint32_t>(expected)));
  const std::uint64_t size = kParameterBlockSize + kFrameEntrySize * (rx + tx) + kMapEntrySize * (rxm + txm);
  if (size != b.size()) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes; the counts of its parameter block make " +
              std::to_string(size));
    // Extra bytes are only reported; a short file stops here, as the loops below would read past
    // its end.
    if (size > b.size()) return;
  }

  // Every table fits the file from here on.
  std::size_t at = kParameterBlockSize;
  // Receive data must lie back to back in table order: byte counts 8 and 3 need offsets 0 and 8.
  // The sum grows by byte counts alone, so one wrong offset does not shift the expected offsets
  // after it.
  std::uint32_t offset = 0;
  std::vector<std::uint32_t> rxOffsets;
  for (std::uint64_t i = 0; i < rx; ++i, at += kFrameEntrySize) {
    d.part("receive frame " + std::to_string(i + 1), b, at, receiveFrameLayout().fields());
    const FrameEntry f = receiveFrameLayout().read(r, at);
    rxOffsets.push_back(f.dataOffset);
    if (f.dataOffset != offset)
      d.problem(in.name + ": receive frame " + std::to_string(i + 1) + " has data offset " +
                std::to_string(f.dataOffset) + ", the frames before it hold " + std::to_string(offset) + " bytes");
    offset += f.byteCount;
  }
  for (std::uint64_t i = 0; i < tx; ++i, at += kFrameEntrySize) {
    d.part("transmit frame " + std::to_string(i + 1), b, at, transmitFrameLayout().fields());
    const FrameEntry f = transmitFrameLayout().read(r, at);
    // Each transmit frame owns an 8-byte data slot whatever its byte count: frame i = 2 must sit
    // at 16.
    if (f.dataOffset != 8 * i)
      d.problem(in.name + ": transmit frame " + std::to_string(i + 1) + " has data offset " +
                std::to_string(f.dataOffset));
  }
  for (std::uint64_t i = 0; i < rxm; ++i, at += kMapEntrySize) {
    d.part("receive map " + std::to_string(i + 1), b, at, receiveMapLayout().fields());
    const MapEntry m = receiveMapLayout().read(r, at);
    // A receive map entry names its frame by data offset, so it must match some receive frame's
    // offset as read from the file.
    if (std::find(rxOffsets.begin(), rxOffsets.end(), m.dataOffset) == rxOffsets.end())
      d.problem(in.name + ": receive map " + std::to_string(i + 1) + " has frame data offset " +
                std::to_string(m.dataOffset) + ", which no receive frame has");
  }
  for (std::uint64_t i = 0; i < txm; ++i, at += kMapEntrySize) {
    d.part("transmit map " + std::to_string(i + 1), b, at, transmitMapLayout().fields());
    const MapEntry m = transmitMapLayout().read(r, at);
    // A transmit map entry names a zero-based frame index that must exist, with the data offset of
    // that frame's slot, e.g. frame 2 at 16.
    if (m.frame >= tx || m.dataOffset != 8 * m.frame)
      d.problem(in.name + ": transmit map " + std::to_string(i + 1) + " names frame " + std::to_string(m.frame) +
                " at data offset " + std::to_string(m.dataOffset));
  }
}

}  // namespace

// Each bank is checked into one shared LayoutDump; the report is rendered once, after the last.
DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  LayoutDump d(kProductType);
  for (const BankInput& b : banks) dumpBank(b, d);
  return d.report(format);
}

}  // namespace tessaro::modbus_slave_rtu
