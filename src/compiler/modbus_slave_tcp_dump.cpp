// Decodes the bank files of the Modbus TCP slave gateways (product types 1
// and 7) and checks them: sizes, checksum, fixed addresses, counts against
// the slots, empty slots, map entries against the frames they name, and for
// product type 7 the packed images against their own counts.
#include "compiler/dump_format.hpp"
#include "compiler/image_modbus_slave_tcp.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/modbus_slave_tcp_layout.hpp"
#include "compiler/receive_slots.hpp"

namespace tessaro::modbus_slave_tcp {

namespace {

const Layout kParameters = {
    {param::J1939BitRate, 4, "J1939 bit rate, bit/s"},
    {param::Fixed9600, 4, "fixed 9600"},
    {param::Fixed8, 2, "fixed 8"},
    {param::DeviceId, 4, "J1939 device address"},
    {param::IpAddress, 4, "IP address", FieldShown::Octets},
    {param::SubnetMask, 4, "subnet mask", FieldShown::Octets},
    {param::Gateway, 4, "gateway", FieldShown::Octets},
    {param::Fixed10000, 2, "fixed 10000"},
    {param::Port, 2, "TCP port"},
    {param::PortCopy, 2, "TCP port again"},
    {param::Fixed9600b, 4, "fixed 9600"},
    {param::Fixed8b, 2, "fixed 8"},
    {param::ReceiveCount, 4, "receive frames"},
    {param::TransmitCount, 4, "transmit frames"},
    {param::Flags, 4, "flags (1 peer-to-peer, 2 FECA filter)", FieldShown::Hex},
    {param::ReceiveAddress, 4, "receive frame slots address", FieldShown::Hex},
    {param::TransmitAddress, 4, "transmit frame slots address", FieldShown::Hex},
    {param::ModRegTimeout, 4, "Modbus register time-out"},
    {param::FecaTimeout, 4, "FECA time-out"},
    {param::ReceiveMapCount, 4, "receive map entries"},
    {param::TransmitMapCount, 4, "transmit map entries"},
    {param::ReceiveMapAddress, 4, "receive map slots address", FieldShown::Hex},
    {param::TransmitMapAddress, 4, "transmit map slots address", FieldShown::Hex},
    {param::J1939TimeoutMs, 4, "J1939 time-out, ms"},
    {kChecksumOffset, 4, "checksum"},
};
const Layout kTransmitFrame = {
    {0, 4, "identifier", FieldShown::Hex},
    {4, 1, "flags (1 on request, 2 data change, 4 timer)", FieldShown::Hex},
    {8, 2, "byte count"},
    {10, 2, "data offset"},
    {16, 4, "timer, ms"},
};
const Layout kMapEntry = {
    {0, 2, "Modbus register"},
    {2, 2, "frame (bit 15: send on write)", FieldShown::Hex},
    {4, 2, "high byte position"},
    {6, 2, "low byte position"},
};

const Layout kPgSettings = {
    {pg::BitRateCode, 1, "CAN bit-rate code + 1"},
    {pg::DataTimeout, 1, "data time-out"},
    {pg::ModRegTimeout, 2, "Modbus register time-out"},
    {pg::PeerToPeer, 1, "peer-to-peer"},
    {pg::IpAddress, 4, "IP address", FieldShown::Octets},
    {pg::SubnetMask, 4, "subnet mask", FieldShown::Octets},
    {pg::Port, 2, "TCP port"},
    {pg::ReceiveRows, 2, "receive frames"},
    {pg::ReceiveMapRows, 2, "receive map records"},
    {pg::DeletedFrames, 4, "deleted frames 1-32 (bit map)", FieldShown::Hex},
    {pg::DeletedFrames + 4, 4, "deleted frames 33-64", FieldShown::Hex},
    {pg::DeletedFrames + 8, 4, "deleted frames 65-96", FieldShown::Hex},
    {pg::DeletedFrames + 12, 4, "deleted frames 97-128", FieldShown::Hex},
    {pg::DeletedFrames + 16, 4, "deleted frames 129-160", FieldShown::Hex},
    {pg::DeletedFrames + 20, 4, "deleted frames 161-192", FieldShown::Hex},
    {pg::DeletedFrames + 24, 4, "deleted frames 193-224", FieldShown::Hex},
    {pg::DeletedFrames + 28, 4, "deleted frames 225-256", FieldShown::Hex},
    {pg::FecaFilter, 1, "FECA filter"},
    {pg::FecaTimeout, 2, "FECA time-out"},
    {pg::TransmitRows, 2, "transmit frames"},
    {pg::TransmitMapRows, 2, "transmit map records"},
    {pg::WriteJ1939, 1, "write J1939 on request"},
    {pg::SendFrameEvery, 1, "send frame every"},
    {pg::SendFrameDelay, 2, "send frame delay, ms"},
    {pg::Gateway, 4, "gateway", FieldShown::Octets},
    {pg::GatewayEnable, 1, "gateway enabled"},
    {pg::FunctionEnable, 1, "Modbus functions 1, 2, 5, 15"},
    {pg::WriteInRead, 1, "write registers in read mode"},
    {pg::RemoteRequest, 1, "remote request"},
    {pg::RtrPriorityDestination, 2, "remote request: priority and destination"},
    {pg::RtrPgn1, 2, "remote request: PGN 1"},
    {pg::RtrPgn2, 2, "remote request: PGN 2"},
    {pg::RtrSourceAddress, 2, "remote request: source address"},
};

const Layout kReceiveRecord = {
    {0, 1, "data page"},  {1, 2, "PGN"},        {3, 1, "source address"}, {4, 1, "multi-frame"},
    {5, 2, "start byte"}, {7, 2, "byte count"}, {9, 2, "data offset"},
};
const Layout kTransmitId = {{0, 4, "identifier", FieldShown::Hex}};
const Layout kReceiveMapRecord = {
    {0, 2, "Modbus register"}, {2, 2, "frame data offset"}, {4, 2, "high byte"}, {6, 2, "low byte"}};
const Layout kTransmitMapRecord = {
    {0, 2, "Modbus register"}, {2, 1, "frame"}, {3, 1, "packed bytes (high x 16 + low)"}, {4, 1, "write J1939"}};

bool allEqual(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to, std::uint8_t v) {
  for (std::size_t i = from; i < to && i < b.size(); ++i)
    if (b[i] != v) return false;
  return true;
}

void dumpBank(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  auto problem = [&](const std::string& p) { d.problem(in.name + ": " + p); };
  d.file(in.name, b.size(), "frame slots, map slots and parameter block");
  if (b.size() != kBankSize) {
    problem(std::to_string(b.size()) + " bytes, expected " + std::to_string(kBankSize));
    return;
  }
  const std::size_t pb = kParameterBlockAt;
  d.part("parameter block", b, pb, kParameters);
  const std::uint32_t stored = r.u32(pb + kChecksumOffset), computed = byteSum(b, pb, pb + kChecksumOffset);
  if (stored != computed)
    problem("checksum " + std::to_string(stored) + " stored, " + std::to_string(computed) + " computed");
  const std::pair<std::size_t, std::size_t> addresses[] = {{param::ReceiveAddress, kReceiveFramesAt},
                                                           {param::TransmitAddress, kTransmitFramesAt},
                                                           {param::ReceiveMapAddress, kReceiveMapAt},
                                                           {param::TransmitMapAddress, kTransmitMapAt}};
  for (const auto& [field, at] : addresses)
    if (r.u32(pb + field) != kBankAddress + at)
      problem("the address at " + std::to_string(pb + field) + " is " + hex(r.u32(pb + field)) + ", expected " +
              hex(kBankAddress + static_cast<std::uint32_t>(at)));

  struct Table {
    const char* what;
    std::size_t countField, at, slots, slotSize;
    const Layout& layout;
  };
  const Table tables[] = {
      {"receive frame", param::ReceiveCount, kReceiveFramesAt, kFrameSlots, kFrameEntrySize,
       receiveSlotLayout().fields()},
      {"transmit frame", param::TransmitCount, kTransmitFramesAt, kFrameSlots, kFrameEntrySize, kTransmitFrame},
      {"receive map", param::ReceiveMapCount, kReceiveMapAt, kMapSlots, kMapEntrySize, kMapEntry},
      {"transmit map", param::TransmitMapCount, kTransmitMapAt, kMapSlots, kMapEntrySize, kMapEntry},
  };
  std::uint32_t counts[4] = {};
  for (int t = 0; t < 4; ++t) {
    const Table& tb = tables[t];
    std::uint32_t count = r.u32(pb + tb.countField);
    if (count > tb.slots) {
      problem(std::to_string(count) + " " + tb.what + "s counted; there are " + std::to_string(tb.slots) + " slots");
      count = static_cast<std::uint32_t>(tb.slots);
    }
    counts[t] = count;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = tb.at + i * tb.slotSize;
      d.part(std::string(tb.what) + " " + std::to_string(i + 1), b, at, tb.layout);
      if (t == 0) {
        if (r.u16(at + 10) != offset)
          problem("receive frame " + std::to_string(i + 1) + " has data offset " + std::to_string(r.u16(at + 10)) +
                  ", the frames before it hold " + std::to_string(offset) + " bytes");
        offset += r.u16(at + 8);
      }
      const std::uint32_t frame = t == 3 ? r.u16(at + 2) & ~kMapWriteFlag : r.u16(at + 2);
      if (t >= 2 && frame >= counts[t - 2])
        problem(std::string(tb.what) + " " + std::to_string(i + 1) + " names frame " + std::to_string(frame + 1) +
                " of " + std::to_string(counts[t - 2]));
    }
    if (!allEqual(b, tb.at + count * tb.slotSize, tb.at + tb.slots * tb.slotSize, 0))
      problem(std::string("an empty ") + tb.what + " slot is not all zeros");
  }
}

// Record counts of bank_data.bin, from bank_pg.bin.
struct Counts {
  bool known = false;
  std::uint32_t rx = 0, rxMap = 0, tx = 0, txMap = 0;
};

Counts dumpPg(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  auto problem = [&](const std::string& p) { d.problem(in.name + ": " + p); };
  Counts c;
  if (allEqual(b, 0, b.size(), 0xFF)) {
    d.file(in.name, b.size(), "no settings (the project has no ParGen.xml): all 0xFF");
  } else {
    d.file(in.name, b.size(), "settings and the receive identifiers");
  }
  if (b.size() != kPgSize) {
    problem(std::to_string(b.size()) + " bytes, expected " + std::to_string(kPgSize));
    return c;
  }
  if (allEqual(b, 0, b.size(), 0xFF)) return c;
  d.part("settings", b, 0, kPgSettings);
  c = {true, r.u16(pg::ReceiveRows), r.u16(pg::ReceiveMapRows), r.u16(pg::TransmitRows), r.u16(pg::TransmitMapRows)};
  if (c.rx > kMaxIdentifiers) {
    problem(std::to_string(c.rx) + " receive frames; the identifier list holds " + std::to_string(kMaxIdentifiers));
    c.rx = kMaxIdentifiers;
  }
  Layout ids;
  for (std::uint32_t i = 0; i < c.rx; ++i) {
    ids.push_back({4 * i, 4, "identifier " + std::to_string(i + 1), FieldShown::Hex});
    if (i > 0 && r.u32(pg::Identifiers + 4 * i) < r.u32(pg::Identifiers + 4 * (i - 1)))
      problem("the receive identifiers are not in ascending order");
  }
  if (!ids.empty()) d.part("receive identifiers", b, pg::Identifiers, ids);
  if (!allEqual(b, pg::DeletedFrames + kDeletedFramesBytes, pg::FecaFilter, 0xFF) ||
      !allEqual(b, pg::SettingsEnd, pg::Identifiers, 0xFF) || !allEqual(b, pg::Identifiers + 4 * c.rx, b.size(), 0xFF))
    problem("a byte outside the settings and the identifier list is not 0xFF");
  return c;
}

void dumpData(const BankInput& in, const Counts& c, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  auto problem = [&](const std::string& p) { d.problem(in.name + ": " + p); };
  d.file(in.name, b.size(),
         c.known ? "frame and map records" : "frame and map records (their counts are in bank_pg.bin)");
  if (b.size() != kDataSize) {
    problem(std::to_string(b.size()) + " bytes, expected " + std::to_string(kDataSize));
    return;
  }
  if (!c.known) return;
  struct Area {
    const char* what;
    std::size_t at, size, capacity;
    std::uint32_t count;
    const Layout& layout;
  };
  const Area areas[] = {
      {"receive frame", kReceiveRecordsAt, kReceiveRecordSize, kMaxReceiveRecords, c.rx, kReceiveRecord},
      {"transmit identifier", kTransmitIdsAt, kTransmitIdSize, kMaxTransmitIds, c.tx, kTransmitId},
      {"receive map", kReceiveMapRecordsAt, kReceiveMapRecordSize, kMaxReceiveMapRecords, c.rxMap, kReceiveMapRecord},
      {"transmit map", kTransmitMapRecordsAt, kTransmitMapRecordSize, kMaxTransmitMapRecords, c.txMap,
       kTransmitMapRecord},
  };
  for (std::size_t k = 0; k < std::size(areas); ++k) {
    const Area& a = areas[k];
    const std::size_t n = std::min<std::size_t>(a.count, a.capacity);
    if (a.count > a.capacity)
      problem(std::to_string(a.count) + " " + a.what + " records; there is room for " + std::to_string(a.capacity));
    for (std::size_t i = 0; i < n; ++i) {
      d.part(std::string(a.what) + " " + std::to_string(i + 1), b, a.at + i * a.size, a.layout);
      if (a.size == kTransmitMapRecordSize && (b[a.at + i * a.size + 2] < 1 || b[a.at + i * a.size + 2] > c.tx))
        problem("transmit map record " + std::to_string(i + 1) + " names frame " +
                std::to_string(b[a.at + i * a.size + 2]));
    }
    const std::size_t end = k + 1 < std::size(areas) ? areas[k + 1].at : kDataSize;
    if (!allEqual(b, a.at + n * a.size, end, 0xFF))
      problem(std::string("a byte after the ") + a.what + " records is not 0xFF");
  }
}

DumpReport dumpBanks(int type, const std::vector<BankInput>& banks, DumpFormat format) {
  const std::vector<std::string> names = bankFilesOf(type);
  LayoutDump d(type);
  const BankInput* pgBank = nullptr;
  const BankInput* dataBank = nullptr;
  for (const BankInput& b : banks) {
    if (type == kType7 && b.bankFile == names[0])
      pgBank = &b;
    else if (type == kType7 && b.bankFile == names[1])
      dataBank = &b;
  }
  Counts counts;
  if (pgBank) counts = dumpPg(*pgBank, d);
  if (dataBank) dumpData(*dataBank, counts, d);
  for (const BankInput& b : banks)
    if (b.bankFile == names.back()) dumpBank(b, d);
  return d.report(format);
}

}  // namespace

DumpReport dumpBanksType1(const std::vector<BankInput>& banks, DumpFormat format) {
  return dumpBanks(kType1, banks, format);
}

DumpReport dumpBanksType7(const std::vector<BankInput>& banks, DumpFormat format) {
  return dumpBanks(kType7, banks, format);
}

}  // namespace tessaro::modbus_slave_tcp
