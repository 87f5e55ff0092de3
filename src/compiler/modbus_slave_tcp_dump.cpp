// Decodes the bank files of the Modbus TCP slave gateways (product types 1
// and 7) and checks them: sizes, checksum, fixed addresses, counts against
// the slots, empty slots, map entries against the frames they name, and for
// product type 7 the packed images against each other.
#include <sstream>

#include "compiler/dump_format.hpp"
#include "compiler/image_modbus_slave_tcp.hpp"
#include "compiler/modbus_slave_tcp_layout.hpp"
#include "shell/catalogue.hpp"

namespace tessaro::modbus_slave_tcp {

namespace {

enum class Show { Number, Address, Dotted };

struct Field {
  std::size_t offset;
  int width;  // 1, 2 or 4 bytes
  const char* name;
  Show show = Show::Number;
};

// The parameter block fields this image fills (the others are reset values).
const Field kParameterFields[] = {
    {param::J1939BitRate, 4, "J1939 bit rate (bit/s)"},
    {param::Fixed9600, 4, "fixed 9600"},
    {param::Fixed8, 2, "fixed 8"},
    {param::DeviceId, 4, "J1939 device address"},
    {param::IpAddress, 4, "IP address", Show::Dotted},
    {param::SubnetMask, 4, "subnet mask", Show::Dotted},
    {param::Gateway, 4, "gateway", Show::Dotted},
    {param::Fixed10000, 2, "fixed 10000"},
    {param::Port, 2, "TCP port"},
    {param::PortCopy, 2, "TCP port (copy)"},
    {param::Fixed9600b, 4, "fixed 9600"},
    {param::Fixed8b, 2, "fixed 8"},
    {param::ReceiveCount, 4, "receive frames"},
    {param::TransmitCount, 4, "transmit frames"},
    {param::Flags, 4, "flags (bit 0 peer-to-peer, bit 1 FECA filter)"},
    {param::ReceiveAddress, 4, "receive frame entries address", Show::Address},
    {param::TransmitAddress, 4, "transmit frame entries address", Show::Address},
    {param::ModRegTimeout, 4, "Modbus register time-out"},
    {param::FecaTimeout, 4, "FECA time-out"},
    {param::ReceiveMapCount, 4, "receive map entries"},
    {param::TransmitMapCount, 4, "transmit map entries"},
    {param::ReceiveMapAddress, 4, "receive map entries address", Show::Address},
    {param::TransmitMapAddress, 4, "transmit map entries address", Show::Address},
    {param::J1939TimeoutMs, 4, "J1939 time-out (ms)"},
};

const Field kPgFields[] = {
    {pg::BitRateCode, 1, "CAN bit-rate code + 1"},
    {pg::DataTimeout, 1, "data time-out"},
    {pg::ModRegTimeout, 2, "Modbus register time-out"},
    {pg::PeerToPeer, 1, "peer-to-peer"},
    {pg::IpAddress, 4, "IP address", Show::Dotted},
    {pg::SubnetMask, 4, "subnet mask", Show::Dotted},
    {pg::Port, 2, "TCP port"},
    {pg::ReceiveRows, 2, "receive frames"},
    {pg::ReceiveMapRows, 2, "receive map records"},
    {pg::FecaFilter, 1, "FECA filter"},
    {pg::FecaTimeout, 2, "FECA time-out"},
    {pg::TransmitRows, 2, "transmit frames"},
    {pg::TransmitMapRows, 2, "transmit map records"},
    {pg::WriteJ1939, 1, "write J1939 on request"},
    {pg::SendFrameEvery, 1, "send frame every"},
    {pg::SendFrameDelay, 2, "send frame delay (ms)"},
    {pg::Gateway, 4, "gateway", Show::Dotted},
    {pg::GatewayEnable, 1, "gateway enabled"},
    {pg::FunctionEnable, 1, "Modbus functions 1, 2, 5, 15"},
    {pg::WriteInRead, 1, "write registers in read mode"},
    {pg::RemoteRequest, 1, "remote request"},
    {pg::RtrPriorityDestination, 2, "remote request: priority and destination"},
    {pg::RtrPgn1, 2, "remote request: PGN 1"},
    {pg::RtrPgn2, 2, "remote request: PGN 2"},
    {pg::RtrSourceAddress, 2, "remote request: source address"},
};

std::uint32_t read(const BankReader& r, std::size_t at, int width) {
  return width == 1 ? r.u8(at) : width == 2 ? r.u16(at) : r.u32(at);
}

std::string show(const Field& f, std::uint32_t v) {
  switch (f.show) {
    case Show::Address: return hex(v);
    case Show::Dotted:
      return std::to_string(v & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) + "." +
             std::to_string((v >> 16) & 0xFF) + "." + std::to_string(v >> 24);
    default: return std::to_string(v);
  }
}

struct Frame {
  std::uint32_t identifier = 0, flags = 0, startByte = 0, byteCount = 0, dataOffset = 0, time = 0;
};
struct MapEntry {
  std::uint32_t index = 0, frame = 0, hi = 0, lo = 0;
};

struct Report {
  std::ostringstream text;
  Json json;
  std::vector<std::string> problems;
};

bool allEqual(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to, std::uint8_t v) {
  for (std::size_t i = from; i < to && i < b.size(); ++i)
    if (b[i] != v) return false;
  return true;
}

void dumpBank(const BankInput& in, Report& out) {
  const BankReader r(in.bytes);
  std::ostringstream& o = out.text;
  Json& j = out.json;
  auto problem = [&](const std::string& p) { out.problems.push_back(in.name + ": " + p); };
  o << in.name << ": " << in.bytes.size() << " bytes, frame slots, map slots and parameter block\n";
  j.key("bank").open('{').field("file", in.name).field("size", in.bytes.size());
  if (in.bytes.size() != kBankSize) problem(std::to_string(in.bytes.size()) + " bytes, expected " + std::to_string(kBankSize));
  if (!r.has(kParameterBlockAt, kParameterBlockSize)) {
    problem("too short to hold the parameter block");
    j.close('}');
    return;
  }
  const std::size_t pb = kParameterBlockAt;
  j.key("parameters").open('[');
  for (const Field& f : kParameterFields) {
    const std::uint32_t v = read(r, pb + f.offset, f.width);
    char line[160];
    std::snprintf(line, sizeof line, "  @%-5zu %-46s %s\n", pb + f.offset, f.name, show(f, v).c_str());
    o << line;
    j.open('{').field("offset", pb + f.offset).field("name", f.name).field("value", v).close('}');
  }
  j.close(']');
  std::uint32_t computed = 0;
  for (std::size_t i = 0; i < kChecksumOffset; ++i) computed += in.bytes[pb + i];
  const std::uint32_t stored = r.u32(pb + kChecksumOffset);
  o << "  checksum @" << pb + kChecksumOffset << ": " << stored << " stored, " << computed << " computed, "
    << (stored == computed ? "ok" : "MISMATCH") << "\n";
  j.key("checksum").open('{').field("stored", stored).field("computed", computed).field("ok", stored == computed).close('}');
  if (stored != computed) problem("checksum " + std::to_string(stored) + " stored, " + std::to_string(computed) + " computed");

  const std::pair<std::size_t, std::uint32_t> addresses[] = {
      {param::ReceiveAddress, kBankAddress + kReceiveFramesAt},
      {param::TransmitAddress, kBankAddress + kTransmitFramesAt},
      {param::ReceiveMapAddress, kBankAddress + kReceiveMapAt},
      {param::TransmitMapAddress, kBankAddress + kTransmitMapAt},
  };
  for (const auto& [offset, expected] : addresses)
    if (r.u32(pb + offset) != expected)
      problem("the address at " + std::to_string(pb + offset) + " is " + hex(r.u32(pb + offset)) + ", expected " + hex(expected));

  std::vector<Frame> frames[2];
  for (int t = 0; t < 2; ++t) {
    const bool tx = t == 1;
    const std::uint32_t count = r.u32(pb + (tx ? param::TransmitCount : param::ReceiveCount));
    const std::size_t base = tx ? kTransmitFramesAt : kReceiveFramesAt;
    const char* what = tx ? "transmit" : "receive";
    if (count > kFrameSlots) problem(std::string(what) + " frame count " + std::to_string(count) + " exceeds the " +
                                     std::to_string(kFrameSlots) + " slots");
    j.key(tx ? "transmit_frames" : "receive_frames").open('[');
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(count, kFrameSlots); ++i) {
      const std::size_t at = base + i * kFrameEntrySize;
      Frame f{r.u32(at), r.u8(at + 4), r.u16(at + 6), r.u16(at + 8), r.u16(at + 10), r.u32(at + (tx ? 16 : 12))};
      frames[t].push_back(f);
      o << "  " << what << " frame " << i + 1 << " @" << hex(kBankAddress + static_cast<std::uint32_t>(at))
        << ": identifier " << hex(f.identifier) << ", flags " << hex(f.flags, 2);
      if (!tx) o << ", start byte " << f.startByte;
      o << ", bytes " << f.byteCount << ", data offset " << f.dataOffset << (tx ? ", timer " : ", request time ")
        << f.time << " ms\n";
      j.open('{').field("identifier", f.identifier).field("flags", f.flags).field("start_byte", f.startByte)
          .field("byte_count", f.byteCount).field("data_offset", f.dataOffset).field("time_ms", f.time).close('}');
      if (!tx && f.dataOffset != offset)
        problem("receive frame " + std::to_string(i + 1) + " has data offset " + std::to_string(f.dataOffset) +
                ", expected " + std::to_string(offset));
      offset += f.byteCount;
    }
    j.close(']');
    if (count <= kFrameSlots && !allEqual(in.bytes, base + count * kFrameEntrySize, base + kFrameSlots * kFrameEntrySize, 0))
      problem(std::string("an empty ") + what + " frame slot is not zero");
  }
  for (int t = 0; t < 2; ++t) {
    const bool tx = t == 1;
    const std::uint32_t count = r.u32(pb + (tx ? param::TransmitMapCount : param::ReceiveMapCount));
    const std::size_t base = tx ? kTransmitMapAt : kReceiveMapAt;
    const char* what = tx ? "transmit" : "receive";
    if (count > kMapSlots)
      problem(std::string(what) + " map count " + std::to_string(count) + " exceeds the " + std::to_string(kMapSlots) + " slots");
    j.key(tx ? "transmit_map" : "receive_map").open('[');
    for (std::size_t i = 0; i < std::min<std::size_t>(count, kMapSlots); ++i) {
      const std::size_t at = base + i * kMapEntrySize;
      const MapEntry m{r.u16(at), r.u16(at + 2), r.u16(at + 4), r.u16(at + 6)};
      const std::uint32_t frame = tx ? m.frame & ~kMapWriteFlag : m.frame;
      o << "  " << what << " map " << i + 1 << ": register " << m.index << ", frame " << frame + 1;
      if (tx) o << ", send on write " << ((m.frame & kMapWriteFlag) ? "yes" : "no");
      o << ", positions " << m.hi << " and " << m.lo << "\n";
      j.open('{').field("register", m.index).field("frame", frame).field("high_position", m.hi)
          .field("low_position", m.lo);
      if (tx) j.field("send_on_write", (m.frame & kMapWriteFlag) != 0);
      j.close('}');
      if (frame >= frames[t].size())
        problem(std::string(what) + " map entry " + std::to_string(i + 1) + " names frame " + std::to_string(frame + 1) +
                " of " + std::to_string(frames[t].size()));
    }
    j.close(']');
    if (count <= kMapSlots && !allEqual(in.bytes, base + count * kMapEntrySize, base + kMapSlots * kMapEntrySize, 0))
      problem(std::string("an empty ") + what + " map slot is not zero");
  }
  j.close('}');
}

// Record counts of bank_data.bin, from bank_pg.bin.
struct Counts {
  bool known = false;
  std::uint32_t rx = 0, rxMap = 0, tx = 0, txMap = 0;
};

Counts dumpPg(const BankInput& in, Report& out) {
  const BankReader r(in.bytes);
  std::ostringstream& o = out.text;
  Json& j = out.json;
  auto problem = [&](const std::string& p) { out.problems.push_back(in.name + ": " + p); };
  Counts c;
  o << in.name << ": " << in.bytes.size() << " bytes, settings and receive identifiers\n";
  j.key("bank_pg").open('{').field("file", in.name).field("size", in.bytes.size());
  if (in.bytes.size() != kPgSize) problem(std::to_string(in.bytes.size()) + " bytes, expected " + std::to_string(kPgSize));
  if (!r.has(0, pg::Identifiers)) {
    problem("too short to hold the settings");
    j.close('}');
    return c;
  }
  if (allEqual(in.bytes, 0, in.bytes.size(), 0xFF)) {
    o << "  no settings (the project has no ParGen.xml)\n";
    j.field("settings", false).close('}');
    return c;
  }
  j.field("settings", true).key("fields").open('[');
  for (const Field& f : kPgFields) {
    const std::uint32_t v = read(r, f.offset, f.width);
    char line[160];
    std::snprintf(line, sizeof line, "  @%-4zu %-46s %s\n", f.offset, f.name, show(f, v).c_str());
    o << line;
    j.open('{').field("offset", f.offset).field("name", f.name).field("value", v).close('}');
  }
  j.close(']');
  std::string deleted;
  for (std::size_t i = 0; i < kDeletedFramesBytes * 8; ++i)
    if (r.u8(pg::DeletedFrames + i / 8) & (1u << (i % 8))) deleted += (deleted.empty() ? "" : ", ") + std::to_string(i + 1);
  o << "  deleted receive frames: " << (deleted.empty() ? "none" : deleted) << "\n";
  j.field("deleted_frames", deleted);
  c = {true, r.u16(pg::ReceiveRows), r.u16(pg::ReceiveMapRows), r.u16(pg::TransmitRows), r.u16(pg::TransmitMapRows)};
  if (c.rx > kMaxIdentifiers) {
    problem(std::to_string(c.rx) + " receive frames, the identifier list holds " + std::to_string(kMaxIdentifiers));
    c.rx = kMaxIdentifiers;
  }
  j.key("identifiers").open('[');
  for (std::uint32_t i = 0; i < c.rx; ++i) {
    const std::uint32_t id = r.u32(pg::Identifiers + 4 * i);
    o << "  receive identifier " << i + 1 << ": " << hex(id) << "\n";
    j.value(id);
    if (i > 0 && id < r.u32(pg::Identifiers + 4 * (i - 1))) problem("the receive identifiers are not in ascending order");
  }
  j.close(']').close('}');
  if (!allEqual(in.bytes, pg::SettingsEnd, pg::Identifiers, 0xFF) ||
      !allEqual(in.bytes, pg::Identifiers + 4 * c.rx, in.bytes.size(), 0xFF) ||
      !allEqual(in.bytes, pg::DeletedFrames + kDeletedFramesBytes, pg::FecaFilter, 0xFF))
    problem("a byte outside the settings and the identifier list is not 0xFF");
  return c;
}

void dumpData(const BankInput& in, const Counts& c, Report& out) {
  const BankReader r(in.bytes);
  std::ostringstream& o = out.text;
  Json& j = out.json;
  auto problem = [&](const std::string& p) { out.problems.push_back(in.name + ": " + p); };
  o << in.name << ": " << in.bytes.size() << " bytes, frame and map records\n";
  j.key("bank_data").open('{').field("file", in.name).field("size", in.bytes.size());
  if (in.bytes.size() != kDataSize) {
    problem(std::to_string(in.bytes.size()) + " bytes, expected " + std::to_string(kDataSize));
    j.close('}');
    return;
  }
  if (!c.known) {
    o << "  record counts unknown: they are in bank_pg.bin's settings\n";
    j.field("records_known", false).close('}');
    return;
  }
  struct Area {
    const char* name;
    std::size_t at, size, capacity;
    std::uint32_t count;
  };
  const Area areas[] = {
      {"receive frame", kReceiveRecordsAt, kReceiveRecordSize, kMaxReceiveRecords, c.rx},
      {"transmit identifier", kTransmitIdsAt, kTransmitIdSize, kMaxTransmitIds, c.tx},
      {"receive map", kReceiveMapRecordsAt, kReceiveMapRecordSize, kMaxReceiveMapRecords, c.rxMap},
      {"transmit map", kTransmitMapRecordsAt, kTransmitMapRecordSize, kMaxTransmitMapRecords, c.txMap},
  };
  j.field("records_known", true);
  for (const Area& a : areas) {
    const std::size_t n = std::min<std::size_t>(a.count, a.capacity);
    if (a.count > a.capacity)
      problem(std::to_string(a.count) + " " + a.name + " records, room for " + std::to_string(a.capacity));
    j.key(a.name).open('[');
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = a.at + i * a.size;
      o << "  " << a.name << " " << i + 1 << ":";
      j.open('[');
      if (a.size == kReceiveRecordSize) {
        const std::uint32_t v[] = {r.u8(at), r.u16(at + 1), r.u8(at + 3), r.u8(at + 4), r.u16(at + 5), r.u16(at + 7), r.u16(at + 9)};
        o << " data page " << v[0] << ", PGN " << v[1] << ", source " << v[2] << ", multi-frame " << v[3] << ", start byte "
          << v[4] << ", bytes " << v[5] << ", data offset " << v[6] << "\n";
        for (std::uint32_t x : v) j.value(x);
      } else if (a.size == kTransmitIdSize) {
        o << " identifier " << hex(r.u32(at)) << "\n";
        j.value(r.u32(at));
      } else if (a.size == kReceiveMapRecordSize) {
        const std::uint32_t v[] = {r.u16(at), r.u16(at + 2), r.u16(at + 4), r.u16(at + 6)};
        o << " register " << v[0] << ", frame data offset " << v[1] << ", high byte " << v[2] << ", low byte " << v[3] << "\n";
        for (std::uint32_t x : v) j.value(x);
      } else {
        const std::uint32_t v[] = {r.u16(at), r.u8(at + 2), r.u8(at + 3), r.u8(at + 4)};
        o << " register " << v[0] << ", frame " << v[1] << ", packed bytes " << v[2] << ", write " << v[3] << "\n";
        for (std::uint32_t x : v) j.value(x);
        if (v[1] < 1 || v[1] > c.tx) problem("transmit map record " + std::to_string(i + 1) + " names frame " + std::to_string(v[1]));
      }
      j.close(']');
    }
    j.close(']');
    const std::size_t areaEnd = &a == &areas[3] ? kDataSize : (&a)[1].at;
    if (!allEqual(in.bytes, a.at + n * a.size, areaEnd, 0xFF)) problem(std::string("a byte after the ") + a.name + " records is not 0xFF");
  }
  j.close('}');
}

DumpReport dumpBanks(int type, const std::vector<BankInput>& banks, DumpFormat format) {
  const ProductInfo& info = productInfoOrDefault(type);
  Report out;
  out.json.open('{').field("product_type", static_cast<std::uint64_t>(type));
  const BankInput* pgBank = nullptr;
  const BankInput* dataBank = nullptr;
  for (const BankInput& b : banks) {
    if (type == kType7 && b.bankFile == info.bankFiles[0]) pgBank = &b;
    else if (type == kType7 && b.bankFile == info.bankFiles[1]) dataBank = &b;
  }
  Counts counts;
  if (pgBank) counts = dumpPg(*pgBank, out);
  if (dataBank) dumpData(*dataBank, counts, out);
  for (const BankInput& b : banks)
    if (b.bankFile == info.bankFiles.back()) dumpBank(b, out);
  if (out.problems.empty()) out.text << "banks consistent\n";
  for (const std::string& p : out.problems) out.text << "PROBLEM: " << p << "\n";
  out.json.key("problems").open('[');
  for (const auto& p : out.problems) out.json.value(p);
  out.json.close(']').field("ok", out.problems.empty()).close('}');
  return {format == DumpFormat::Json ? out.json.text() : out.text.str(), out.problems.empty()};
}

}  // namespace

DumpReport dumpBanksType1(const std::vector<BankInput>& banks, DumpFormat format) {
  return dumpBanks(kType1, banks, format);
}

DumpReport dumpBanksType7(const std::vector<BankInput>& banks, DumpFormat format) {
  return dumpBanks(kType7, banks, format);
}

}  // namespace tessaro::modbus_slave_tcp
