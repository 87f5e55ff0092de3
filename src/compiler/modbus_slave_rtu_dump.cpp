// Decodes bank.bin of the Modbus RTU slave gateway (product type 0) and
// checks it: checksum, table addresses and size, map entries against the
// frames they name.
#include <array>
#include <sstream>

#include "compiler/dump_format.hpp"
#include "compiler/image_modbus_slave_rtu.hpp"
#include "compiler/modbus_slave_rtu_layout.hpp"
#include "shell/catalogue.hpp"

namespace tessaro::modbus_slave_rtu {

namespace {

struct Frame {
  std::uint32_t address = 0, identifier = 0;
  std::uint32_t startByte = 0, byteCount = 0, word8 = 0, dataOffset = 0, flags = 0;
};

struct Map {
  std::uint32_t address = 0, index = 0, hiPart = 0, loPart = 0, dataOffset = 0, sendOnWrite = 0, frame = 0;
};

struct Decoded {
  std::string name;
  std::size_t size = 0;
  std::array<std::uint32_t, kParameterWords> words{};
  std::uint32_t storedChecksum = 0, computedChecksum = 0;
  std::vector<Frame> receive, transmit;
  std::vector<Map> receiveMap, transmitMap;
  std::vector<std::string> problems;

  std::uint32_t word(Offset o) const { return words[o / 4]; }
};

Decoded decode(const BankInput& in) {
  Decoded d;
  d.name = in.name;
  d.size = in.bytes.size();
  const BankReader r(in.bytes);
  if (!r.has(0, kParameterBlockSize)) {
    d.problems.push_back(in.name + ": " + std::to_string(d.size) + " bytes cannot hold the " +
                         std::to_string(kParameterBlockSize) + "-byte parameter block");
    return d;
  }
  for (std::size_t i = 0; i < kParameterWords; ++i) d.words[i] = r.u32(4 * i);
  d.storedChecksum = r.u32(kChecksumOffset);
  for (std::size_t i = 0; i < kChecksumOffset; ++i) d.computedChecksum += in.bytes[i];
  if (d.storedChecksum != d.computedChecksum)
    d.problems.push_back(in.name + ": checksum " + std::to_string(d.storedChecksum) + " stored, " +
                         std::to_string(d.computedChecksum) + " computed");

  // Each table follows the one before it.
  const std::uint64_t rx = d.word(kReceiveCount), tx = d.word(kTransmitCount);
  const std::uint64_t rxm = d.word(kReceiveMapCount), txm = d.word(kTransmitMapCount);
  const std::uint64_t base = kBankAddress + kParameterBlockSize;
  const std::pair<Offset, std::uint64_t> addresses[] = {
      {kReceiveAddress, base},
      {kTransmitAddress, base + kFrameEntrySize * rx},
      {kReceiveMapAddress, base + kFrameEntrySize * (rx + tx)},
      {kTransmitMapAddress, base + kFrameEntrySize * (rx + tx) + kMapEntrySize * rxm},
  };
  for (const auto& [offset, expected] : addresses)
    if (d.word(offset) != expected)
      d.problems.push_back(in.name + ": " + parameterName(offset) + " is " + hex(d.word(offset)) + ", expected " +
                           hex(static_cast<std::uint32_t>(expected)));
  const std::uint64_t expectedSize = kParameterBlockSize + kFrameEntrySize * (rx + tx) + kMapEntrySize * (rxm + txm);
  if (expectedSize != d.size) {
    d.problems.push_back(in.name + ": " + std::to_string(d.size) + " bytes, the counts of its parameter block make " +
                         std::to_string(expectedSize));
    if (expectedSize > d.size) return d;
  }

  std::size_t at = kParameterBlockSize;
  auto frames = [&](std::uint64_t count, std::vector<Frame>& out) {
    for (std::uint64_t i = 0; i < count; ++i, at += kFrameEntrySize)
      out.push_back({kBankAddress + static_cast<std::uint32_t>(at), r.u32(at), r.u16(at + 4), r.u16(at + 6),
                     r.u16(at + 8), r.u16(at + 10), r.u8(at + 12)});
  };
  auto maps = [&](std::uint64_t count, std::vector<Map>& out) {
    for (std::uint64_t i = 0; i < count; ++i, at += kMapEntrySize)
      out.push_back({kBankAddress + static_cast<std::uint32_t>(at), r.u16(at), r.u16(at + 2), r.u16(at + 4),
                     r.u16(at + 6), r.u8(at + 8), r.u8(at + 9)});
  };
  frames(rx, d.receive);
  frames(tx, d.transmit);
  maps(rxm, d.receiveMap);
  maps(txm, d.transmitMap);

  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < d.receive.size(); ++i) {
    if (d.receive[i].dataOffset != (offset & 0xFFFF))
      d.problems.push_back(in.name + ": receive frame " + std::to_string(i + 1) + " has data offset " +
                           std::to_string(d.receive[i].dataOffset) + ", expected " + std::to_string(offset));
    offset += d.receive[i].byteCount;
  }
  for (std::size_t i = 0; i < d.receiveMap.size(); ++i) {
    bool known = false;
    for (const Frame& f : d.receive) known |= f.dataOffset == d.receiveMap[i].dataOffset;
    if (!known)
      d.problems.push_back(in.name + ": receive map entry " + std::to_string(i + 1) + " has data offset " +
                           std::to_string(d.receiveMap[i].dataOffset) + ", which no receive frame has");
  }
  for (std::size_t i = 0; i < d.transmitMap.size(); ++i) {
    const Map& m = d.transmitMap[i];
    if (m.frame >= tx || m.dataOffset != 8 * m.frame)
      d.problems.push_back(in.name + ": transmit map entry " + std::to_string(i + 1) + " names frame " +
                           std::to_string(m.frame) + " at data offset " + std::to_string(m.dataOffset));
  }
  return d;
}

std::string receiveFlags(std::uint32_t f) {
  std::string s;
  if (f & kRxTransportProtocol) s = "transport protocol";
  if (f & kRxCancelData) s += std::string(s.empty() ? "" : ", ") + "cancel data";
  return s.empty() ? "none" : s;
}

std::string text(const Decoded& d) {
  std::ostringstream o;
  o << d.name << ": " << d.size << " bytes, parameter block, frame entries and map entries\n";
  for (std::size_t i = 0; i < kParameterWords; ++i) {
    const std::size_t off = 4 * i;
    const std::string name = parameterName(off);
    if (name == "zero" && d.words[i] == 0) continue;
    const bool address = off >= kReceiveAddress && off <= kTransmitMapAddress;
    char line[160];
    std::snprintf(line, sizeof line, "  @%-4zu %-58s %s\n", off, name.c_str(),
                  address ? hex(d.words[i]).c_str() : std::to_string(d.words[i]).c_str());
    o << line;
  }
  o << "  checksum @2044: " << d.storedChecksum << " stored, " << d.computedChecksum << " computed, "
    << (d.storedChecksum == d.computedChecksum ? "ok" : "MISMATCH") << "\n";
  for (std::size_t i = 0; i < d.receive.size(); ++i) {
    const Frame& f = d.receive[i];
    o << "  receive frame " << i + 1 << " @" << hex(f.address) << ": identifier " << hex(f.identifier)
      << " (data page " << (f.identifier >> 24) << ", PGN " << hex((f.identifier >> 8) & 0xFFFF, 4) << ", source "
      << (f.identifier & 0xFF) << "), start byte " << f.startByte << ", bytes " << f.byteCount << ", data offset "
      << f.dataOffset << ", flags " << hex(f.flags, 2) << " (" << receiveFlags(f.flags) << ")\n";
  }
  for (std::size_t i = 0; i < d.transmit.size(); ++i) {
    const Frame& f = d.transmit[i];
    o << "  transmit frame " << i + 1 << " @" << hex(f.address) << ": identifier " << hex(f.identifier)
      << " (priority " << ((f.identifier >> 26) & 7) << ", data page " << ((f.identifier >> 24) & 3) << ", PGN "
      << hex((f.identifier >> 8) & 0xFFFF, 4) << ", source " << (f.identifier & 0xFF) << "), bytes " << f.byteCount
      << ", data offset " << f.dataOffset << ", "
      << (f.flags == kTxOnDataChange ? std::string("on data change")
                                     : "timed, every " + std::to_string(f.word8) + " ms")
      << "\n";
  }
  for (const auto* map : {&d.receiveMap, &d.transmitMap}) {
    const bool tx = map == &d.transmitMap;
    for (std::size_t i = 0; i < map->size(); ++i) {
      const Map& m = (*map)[i];
      o << "  " << (tx ? "transmit" : "receive") << " map " << i + 1 << " @" << hex(m.address) << ": register "
        << m.index << ", high byte " << m.hiPart << ", low byte " << m.loPart << ", frame data offset "
        << m.dataOffset;
      if (tx) o << ", frame " << m.frame << ", send on write " << (m.sendOnWrite ? "yes" : "no");
      o << "\n";
    }
  }
  if (d.problems.empty()) o << "banks consistent\n";
  for (const std::string& p : d.problems) o << "PROBLEM: " << p << "\n";
  return o.str();
}

std::string json(const Decoded& d) {
  Json j;
  j.open('{').field("product_type", std::uint64_t{kProductType});
  j.key("bank").open('{').field("file", d.name).field("size", d.size);
  j.key("parameters").open('[');
  for (std::size_t i = 0; i < kParameterWords; ++i)
    j.open('{').field("offset", 4 * i).field("name", parameterName(4 * i)).field("value", d.words[i]).close('}');
  j.close(']');
  j.key("checksum").open('{').field("stored", d.storedChecksum).field("computed", d.computedChecksum)
      .field("ok", d.storedChecksum == d.computedChecksum).close('}');
  auto frames = [&](const char* key, const std::vector<Frame>& list) {
    j.key(key).open('[');
    for (const Frame& f : list)
      j.open('{').field("address", f.address).field("identifier", f.identifier).field("start_byte", f.startByte)
          .field("byte_count", f.byteCount).field("period_ms", f.word8).field("data_offset", f.dataOffset)
          .field("flags", f.flags).close('}');
    j.close(']');
  };
  auto maps = [&](const char* key, const std::vector<Map>& list, bool tx) {
    j.key(key).open('[');
    for (const Map& m : list) {
      j.open('{').field("address", m.address).field("register", m.index).field("high_byte", m.hiPart)
          .field("low_byte", m.loPart).field("frame_data_offset", m.dataOffset);
      if (tx) j.field("frame", m.frame).field("send_on_write", m.sendOnWrite != 0);
      j.close('}');
    }
    j.close(']');
  };
  frames("receive_frames", d.receive);
  frames("transmit_frames", d.transmit);
  maps("receive_map", d.receiveMap, false);
  maps("transmit_map", d.transmitMap, true);
  j.close('}');
  j.key("problems").open('[');
  for (const auto& p : d.problems) j.value(p);
  j.close(']').field("ok", d.problems.empty()).close('}');
  return j.text();
}

}  // namespace

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  std::string out;
  bool ok = true;
  for (const BankInput& b : banks) {
    const Decoded d = decode(b);
    out += format == DumpFormat::Json ? json(d) : text(d);
    ok = ok && d.problems.empty();
  }
  return {out, ok};
}

}  // namespace tessaro::modbus_slave_rtu
