// Decodes bank.bin of the Modbus RTU slave gateway (product type 0) and
// checks it: checksum, table addresses and size, data offsets, and map
// entries against the frames they name.
#include <algorithm>

#include "compiler/dump_format.hpp"
#include "compiler/image_modbus_slave_rtu.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/modbus_slave_rtu_layout.hpp"

namespace tessaro::modbus_slave_rtu {

namespace {

const Layout& parameterLayout() {
  static const Layout layout = [] {
    Layout l;
    for (std::size_t offset = 0; offset < 4 * kParameterWords; offset += 4) {
      const std::string name = parameterName(offset);
      if (name == "zero") continue;
      const bool address = offset >= kReceiveAddress && offset <= kTransmitMapAddress;
      l.push_back({offset, 4, name, address ? FieldShown::Hex : FieldShown::Decimal});
    }
    l.push_back({kChecksumOffset, 4, "checksum"});
    return l;
  }();
  return layout;
}

const Layout kReceiveFrame = {
    {0, 4, "identifier", FieldShown::Hex},
    {4, 2, "start byte"},
    {6, 2, "byte count"},
    {10, 2, "data offset"},
    {12, 1, "flags (1 transport protocol, 2 cancel data)", FieldShown::Hex},
};
const Layout kTransmitFrame = {
    {0, 4, "identifier", FieldShown::Hex},
    {6, 2, "byte count"},
    {8, 2, "send period, ms"},
    {10, 2, "data offset"},
    {12, 1, "transmission (4 on data change, 8 timed)"},
};
const Layout kReceiveMap = {
    {0, 2, "Modbus register"},
    {2, 2, "high byte"},
    {4, 2, "low byte"},
    {6, 2, "frame data offset"},
};
const Layout kTransmitMap = {
    {0, 2, "Modbus register"},   {2, 2, "high byte"},     {4, 2, "low byte"},
    {6, 2, "frame data offset"}, {8, 1, "send on write"}, {9, 1, "frame"},
};

void dumpBank(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "parameter block, frame entries and map entries");
  if (!r.has(0, kParameterBlockSize)) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes cannot hold the " +
              std::to_string(kParameterBlockSize) + "-byte parameter block");
    return;
  }
  d.part("parameter block", b, 0, parameterLayout());
  const std::uint32_t stored = r.u32(kChecksumOffset), computed = byteSum(b, 0, kChecksumOffset);
  if (stored != computed)
    d.problem(in.name + ": checksum " + std::to_string(stored) + " stored, " + std::to_string(computed) + " computed");

  // Each table follows the one before it.
  const std::uint64_t rx = r.u32(kReceiveCount), tx = r.u32(kTransmitCount);
  const std::uint64_t rxm = r.u32(kReceiveMapCount), txm = r.u32(kTransmitMapCount);
  const std::uint64_t base = kBankAddress + kParameterBlockSize;
  const std::pair<Offset, std::uint64_t> addresses[] = {
      {kReceiveAddress, base},
      {kTransmitAddress, base + kFrameEntrySize * rx},
      {kReceiveMapAddress, base + kFrameEntrySize * (rx + tx)},
      {kTransmitMapAddress, base + kFrameEntrySize * (rx + tx) + kMapEntrySize * rxm},
  };
  for (const auto& [offset, expected] : addresses)
    if (r.u32(offset) != expected)
      d.problem(in.name + ": " + parameterName(offset) + " is " + hex(r.u32(offset)) + ", expected " +
                hex(static_cast<std::uint32_t>(expected)));
  const std::uint64_t size = kParameterBlockSize + kFrameEntrySize * (rx + tx) + kMapEntrySize * (rxm + txm);
  if (size != b.size()) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes; the counts of its parameter block make " +
              std::to_string(size));
    if (size > b.size()) return;
  }

  std::size_t at = kParameterBlockSize;
  std::uint32_t offset = 0;
  std::vector<std::uint32_t> rxOffsets;
  for (std::uint64_t i = 0; i < rx; ++i, at += kFrameEntrySize) {
    d.part("receive frame " + std::to_string(i + 1), b, at, kReceiveFrame);
    rxOffsets.push_back(r.u16(at + 10));
    if (r.u16(at + 10) != offset)
      d.problem(in.name + ": receive frame " + std::to_string(i + 1) + " has data offset " +
                std::to_string(r.u16(at + 10)) + ", the frames before it hold " + std::to_string(offset) + " bytes");
    offset += r.u16(at + 6);
  }
  for (std::uint64_t i = 0; i < tx; ++i, at += kFrameEntrySize) {
    d.part("transmit frame " + std::to_string(i + 1), b, at, kTransmitFrame);
    if (r.u16(at + 10) != 8 * i)
      d.problem(in.name + ": transmit frame " + std::to_string(i + 1) + " has data offset " +
                std::to_string(r.u16(at + 10)));
  }
  for (std::uint64_t i = 0; i < rxm; ++i, at += kMapEntrySize) {
    d.part("receive map " + std::to_string(i + 1), b, at, kReceiveMap);
    if (std::find(rxOffsets.begin(), rxOffsets.end(), r.u16(at + 6)) == rxOffsets.end())
      d.problem(in.name + ": receive map " + std::to_string(i + 1) + " has frame data offset " +
                std::to_string(r.u16(at + 6)) + ", which no receive frame has");
  }
  for (std::uint64_t i = 0; i < txm; ++i, at += kMapEntrySize) {
    d.part("transmit map " + std::to_string(i + 1), b, at, kTransmitMap);
    const std::uint32_t frame = r.u8(at + 9);
    if (frame >= tx || r.u16(at + 6) != 8 * frame)
      d.problem(in.name + ": transmit map " + std::to_string(i + 1) + " names frame " + std::to_string(frame) +
                " at data offset " + std::to_string(r.u16(at + 6)));
  }
}

}  // namespace

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  LayoutDump d(kProductType);
  for (const BankInput& b : banks) dumpBank(b, d);
  return d.report(format);
}

}  // namespace tessaro::modbus_slave_rtu
