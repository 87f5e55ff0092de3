// Decodes the bank files of the Modbus TCP slave gateways (product types 1
// and 7) and checks them: sizes, checksum, fixed addresses, counts against
// the slots, empty slots, map entries against the frames they name, and for
// product type 7 the packed images against their own counts.
#include "compiler/dump_format.hpp"
#include "compiler/image_modbus_slave_tcp.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/modbus_slave_tcp_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"

namespace tessaro::modbus_slave_tcp {

namespace {

// True when each byte in [from, to) equals v; the range is clipped to the file, so an empty range
// or one wholly past the end counts as true.
bool allEqual(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t to, std::uint8_t v) {
  for (std::size_t i = from; i < to && i < b.size(); ++i)
    if (b[i] != v) return false;
  return true;
}

// Checks bank.bin, whose tables all have fixed places: size, checksum, table addresses, counts
// against slots, map entries against the frame counts, and that unused slots are zero.
void dumpBank(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  auto problem = [&](const std::string& p) { d.problem(in.name + ": " + p); };
  d.file(in.name, b.size(), "frame slots, map slots and parameter block");
  // Every table is found by its fixed offset, so a file of any other size is not decoded.
  if (b.size() != kBankSize) {
    problem(std::to_string(b.size()) + " bytes, expected " + std::to_string(kBankSize));
    return;
  }
  const std::size_t pb = kParameterBlockAt;
  d.part("parameter block", b, pb, parameterLayout().fields());
  const ParameterBlock p = parameterLayout().read(r, pb);
  checkBlockSum(d, in.name, b, pb, parameterLayout().fieldOf(&ParameterBlock::checksum));
  // The table addresses are fixed: a fresh block holds them.
  using P = ParameterBlock;
  // A default-constructed block carries the expected addresses, e.g. receive map slots at 0x54000
  // + 16384 = 0x58000.
  const ParameterBlock fresh;
  for (auto m : {&P::receiveAddress, &P::transmitAddress, &P::receiveMapAddress, &P::transmitMapAddress})
    if (p.*m != fresh.*m)
      problem("the address at " + std::to_string(pb + parameterLayout().fieldOf(m).offset) + " is " + hex(p.*m) +
              ", expected " + hex(fresh.*m));

  struct Table {
    const char* what;
    std::uint32_t P::*count;
    std::size_t at, slots, slotSize;
    const Layout& layout;
  };
  const Table tables[] = {
      {"receive frame", &P::receiveCount, kReceiveFramesAt, kFrameSlots, kFrameEntrySize, receiveSlotLayout().fields()},
      {"transmit frame", &P::transmitCount, kTransmitFramesAt, kFrameSlots, kFrameEntrySize,
       transmitFrameLayout().fields()},
      {"receive map", &P::receiveMapCount, kReceiveMapAt, kMapSlots, kMapEntrySize, mapLayout().fields()},
      {"transmit map", &P::transmitMapCount, kTransmitMapAt, kMapSlots, kMapEntrySize, mapLayout().fields()},
  };
  // Counts are kept after clamping; tables 0 and 1 (frames) run before 2 and 3 (maps), so each map
  // table t can check its frame numbers against counts[t - 2].
  std::uint32_t counts[4] = {};
  for (int t = 0; t < 4; ++t) {
    const Table& tb = tables[t];
    std::uint32_t count = p.*tb.count;
    if (count > tb.slots) {
      problem(std::to_string(count) + " " + tb.what + "s counted; there are " + std::to_string(tb.slots) + " slots");
      // A count of 300 is reported and then treated as 256, so only the existing slots are dumped.
      count = static_cast<std::uint32_t>(tb.slots);
    }
    counts[t] = count;
    if (t == 0) {
      dumpReceiveSlots(d, in.name, b, tb.at, count, "frame");
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = tb.at + i * tb.slotSize;
        d.part(std::string(tb.what) + " " + std::to_string(i + 1), b, at, tb.layout);
        if (t >= 2) {
          // Frame numbers here are zero-based. Transmit maps clear bit 15, the send-on-write flag,
          // so 0x8002 names frame index 2; receive maps keep it, so such a value there is always
          // out of range.
          const std::uint32_t frame = mapLayout().read(r, at).frame & (t == 3 ? ~kMapWriteFlag : 0xFFFFu);
          if (frame >= counts[t - 2])
            problem(std::string(tb.what) + " " + std::to_string(i + 1) + " names frame " + std::to_string(frame + 1) +
                    " of " + std::to_string(counts[t - 2]));
        }
      }
    }
    // Slots from count to the table's end must be all zero; a full table leaves an empty range,
    // which passes.
    if (!allEqual(b, tb.at + count * tb.slotSize, tb.at + tb.slots * tb.slotSize, 0))
      problem(std::string("an empty ") + tb.what + " slot is not all zeros");
  }
}

// Record counts of bank_data.bin, from bank_pg.bin.
struct Counts {
  // Stays false when bank_pg.bin is absent, of the wrong size or all 0xFF, and dumpData then
  // checks only the size.
  bool known = false;
  std::uint32_t rx = 0, rxMap = 0, tx = 0, txMap = 0;
};

Counts dumpPg(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  auto problem = [&](const std::string& p) { d.problem(in.name + ": " + p); };
  Counts c;
  // An all-0xFF file is described as having no settings but is still held to the fixed size.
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
  d.part("settings", b, 0, pgSettingsLayout().fields());
  const PgSettings p = pgSettingsLayout().read(r, 0);
  // The counts come from the settings; only the receive count is capped, at the 250 identifiers
  // the list can hold.
  c = {true, p.receiveRows, p.receiveMapRows, p.transmitRows, p.transmitMapRows};
  if (c.rx > kMaxIdentifiers) {
    problem(std::to_string(c.rx) + " receive frames; the identifier list holds " + std::to_string(kMaxIdentifiers));
    c.rx = kMaxIdentifiers;
  }
  // The identifier list is one part, its entries numbered.
  const std::size_t idSize = identifierLayout().size();
  // One Layout for the whole list: the single identifier field is copied per entry with its offset
  // moved by i × 4, so identifier 3 sits at 8 from the list's start, 508 in the file.
  Layout ids;
  std::uint32_t previous = 0;
  for (std::uint32_t i = 0; i < c.rx; ++i) {
    Field f = identifierLayout().fields().front();
    f.offset += i * idSize;
    f.name += " " + std::to_string(i + 1);
    ids.push_back(f);
    const std::uint32_t id = identifierLayout().read(r, kPgIdentifiersAt + i * idSize).value;
    // Only a strict decrease is reported; equal neighbours pass.
    if (i > 0 && id < previous) problem("the receive identifiers are not in ascending order");
    previous = id;
  }
  if (!ids.empty()) d.part("receive identifiers", b, kPgIdentifiersAt, ids);
  // The gaps among the settings before offset 500, and every byte after the last counted
  // identifier, must be 0xFF.
  if (uncoveredByte(b, 0, kPgIdentifiersAt, pgSettingsLayout().fields(), 0xFF).has_value() ||
      !allEqual(b, kPgIdentifiersAt + idSize * c.rx, b.size(), 0xFF))
    problem("a byte outside the settings and the identifier list is not 0xFF");
  return c;
}

void dumpData(const BankInput& in, const Counts& c, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  auto problem = [&](const std::string& p) { d.problem(in.name + ": " + p); };
  d.file(in.name, b.size(),
         c.known ? "frame and map records" : "frame and map records (their counts are in bank_pg.bin)");
  if (b.size() != kDataSize) {
    problem(std::to_string(b.size()) + " bytes, expected " + std::to_string(kDataSize));
    return;
  }
  // Without counts the records cannot be told from the fill, so nothing past the size is checked.
  if (!c.known) return;
  struct Area {
    const char* what;
    std::size_t at, size, capacity;
    std::uint32_t count;
    const Layout& layout;
  };
  const Area areas[] = {
      {"receive frame", kReceiveRecordsAt, kReceiveRecordSize, kMaxReceiveRecords, c.rx,
       receiveRecordLayout().fields()},
      {"transmit identifier", kTransmitIdsAt, kTransmitIdSize, kMaxTransmitIds, c.tx, identifierLayout().fields()},
      {"receive map", kReceiveMapRecordsAt, kReceiveMapRecordSize, kMaxReceiveMapRecords, c.rxMap,
       receiveMapRecordLayout().fields()},
      {"transmit map", kTransmitMapRecordsAt, kTransmitMapRecordSize, kMaxTransmitMapRecords, c.txMap,
       transmitMapRecordLayout().fields()},
  };
  for (std::size_t k = 0; k < std::size(areas); ++k) {
    const Area& a = areas[k];
    // A count over capacity is reported and only the capacity dumped, e.g. 500 receive frames give
    // 454.
    const std::size_t n = std::min<std::size_t>(a.count, a.capacity);
    if (a.count > a.capacity)
      problem(std::to_string(a.count) + " " + a.what + " records; there is room for " + std::to_string(a.capacity));
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = a.at + i * a.size;
      d.part(std::string(a.what) + " " + std::to_string(i + 1), b, at, a.layout);
      // Only transmit map records are cross-checked; their area is recognised by the address of
      // its field list.
      if (&a.layout != &transmitMapRecordLayout().fields()) continue;
      const std::uint32_t frame = transmitMapRecordLayout().read(r, at).frame;
      // These frame numbers are one-based, 1 up to the transmit count; 0 is reported.
      if (frame < 1 || frame > c.tx)
        problem("transmit map record " + std::to_string(i + 1) + " names frame " + std::to_string(frame));
    }
    // Fill runs up to the next area's start, which relies on the areas being in file order; the
    // last runs to the end. With 454 receive records (4994 bytes) the 6 bytes up to 5000 must
    // still be 0xFF.
    const std::size_t end = k + 1 < std::size(areas) ? areas[k + 1].at : kDataSize;
    if (!allEqual(b, a.at + n * a.size, end, 0xFF))
      problem(std::string("a byte after the ") + a.what + " records is not 0xFF");
  }
}

// Picks inputs by bankFile against bankFilesOf(type): for type 7 the first two names are the pg
// and data images, and the last is bank.bin for both types. If a name matches twice, the later pg
// or data input wins, while each bank.bin input is dumped.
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
  // bank_pg.bin is dumped first because bank_data.bin's record counts come from it.
  if (pgBank) counts = dumpPg(*pgBank, d);
  if (dataBank) dumpData(*dataBank, counts, d);
  for (const BankInput& b : banks)
    if (b.bankFile == names.back()) dumpBank(b, d);
  return d.report(format);
}

}  // namespace

// Type 1 yields only bank.bin, since the pg and data images are looked for only under type 7.
DumpReport dumpBanksType1(const std::vector<BankInput>& banks, DumpFormat format) {
  return dumpBanks(kType1, banks, format);
}

DumpReport dumpBanksType7(const std::vector<BankInput>& banks, DumpFormat format) {
  return dumpBanks(kType7, banks, format);
}

}  // namespace tessaro::modbus_slave_tcp
