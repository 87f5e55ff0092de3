/*
 * Turns the rows of a receive table into ReceiveSlot records and describes their 16-byte packed
 * form. readReceiveSlots picks the attribute names for the product and builds each identifier and
 * flag set. It range-checks the 16-bit fields and keeps a running data offset. receiveSlotLayout
 * is the field map for packing and reading back. dumpReceiveSlots reads packed slots, rebuilds the
 * running offset from their byte counts and reports any slot whose stored offset disagrees.
 */
#include "compiler/receive_slots.hpp"

#include <string>

#include "compiler/dump_format.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

// Reinterprets the bits, so a negative table value wraps modulo 2^32 instead of failing.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// A value bound for a 16-bit field; anything else would be packed as another
// number and move the data of the frames after it.
std::uint16_t field16(const RowFields& r, const char* attribute, std::int64_t v) {
  // Rejects anything outside 0..65535; 70000 is reported against the attribute it came from.
  if (v < 0 || v > 0xFFFF)
    r.fail(attribute, std::to_string(v) + " does not fit the 16-bit field of the receive slot (0 to 65535)");
  return static_cast<std::uint16_t>(v);
}

}  // namespace

ReceiveSlots readReceiveSlots(const TableFile& table, ProductType type, std::size_t capacity) {
  // The two attribute-name sets share PGN, DataPage, StartByte, OnRequest and OnReq_Time, and
  // differ only in the four names below.
  const bool cob = productRules(type).cobFiles;
  const char* sourceAddress = cob ? attr::ID_DEV : attr::SourceAddress;
  const char* transportProtocol = cob ? attr::MultiFrame : attr::TransportProtocol;
  const char* numBytes = cob ? attr::NByte : attr::NumBytes;
  const char* cancelData = cob ? attr::Delete : attr::CancelData;

  ReceiveSlots out;
  std::int64_t dataOffset = 0;
  for (const RowFields& r : table.rows()) {
    // Checked before the row is added: with capacity 30, rows 1..30 pass and row 31 fails.
    if (out.slots.size() >= capacity)
      r.fail("", "the receive table holds at most " + std::to_string(capacity) + " frames");
    ReceiveSlot s;
    // SourceAddress 0x10, PGN 0xFEF1 and DataPage 0 give 0x10 + 0xFEF100 = 0xFEF110. Larger inputs
    // wrap in u32 arithmetic.
    s.identifier = u32(r.integer(sourceAddress, 0)) + u32(r.integer(attr::PGN, 0)) * 256u +
                   u32(r.integer(attr::DataPage, 0)) * 16777216u;
    // Without transport protocol a slot always takes 8 bytes from byte 0. With it, both values
    // come from the row and default to 0.
    std::int64_t start = 0, count = 8;
    if (r.flagUpper(transportProtocol)) {
      s.flags |= kSlotTransportProtocol;
      start = r.integer(attr::StartByte, 0);
      count = r.integer(numBytes, 0);
      // The device counts from 0, the table from 1; a start byte of 0 stays 0.
      if (cob && start > 0) --start;
    }
    if (r.flagUpper(cancelData)) s.flags |= kSlotCancelData;
    if (r.flagUpper(attr::OnRequest)) s.flags |= kSlotOnRequest;
    s.startByte = field16(r, attr::StartByte, start);
    s.byteCount = field16(r, numBytes, count);
    // Tests the offset where this slot starts, not where it ends. A slot may start at 65535 and
    // still add bytes beyond it, which dataBytes then counts.
    if (dataOffset > 0xFFFF)
      r.fail("", "the frames before this row hold " + std::to_string(dataOffset) +
                     " data bytes; a receive slot's data offset reaches at most 65535");
    s.dataOffset = static_cast<std::uint16_t>(dataOffset);
    s.onRequestTime = u32(r.integer(attr::OnReq_Time, 0));
    // A running total kept in 64 bits: counts 8, 8 and 20 give offsets 0, 8 and 16, and 36 data
    // bytes.
    dataOffset += count;
    out.slots.push_back(s);
  }
  out.dataBytes = static_cast<std::uint32_t>(dataOffset);
  return out;
}

const EntryLayout<ReceiveSlot>& receiveSlotLayout() {
  using S = ReceiveSlot;
  // The 16-byte layout leaves byte 5 and slot bytes 16..31 undescribed.
  static const EntryLayout<S> layout(
      16, {
              {{0, 4, "identifier", FieldShown::Hex}, &S::identifier},
              {{4, 1, "flags (1 TP, 2 cancel data, 4 on request)", FieldShown::Hex}, &S::flags},
              {{6, 2, "start byte"}, &S::startByte},
              {{8, 2, "byte count"}, &S::byteCount},
              {{10, 2, "data offset"}, &S::dataOffset},
              {{12, 4, "on-request time, ms"}, &S::onRequestTime},
          });
  return layout;
}

std::uint32_t dumpReceiveSlots(LayoutDump& d, const std::string& file, const std::vector<std::uint8_t>& bytes,
                               std::size_t at, std::size_t count, const std::string& noun,
                               std::optional<std::uint32_t> address) {
  const BankReader r(bytes);
  std::uint32_t held = 0;
  // Steps by the full 32-byte slot even though only 16 bytes have fields.
  for (std::size_t i = 0; i < count; ++i, at += kReceiveSlotSize) {
    const std::string name = "receive " + noun + " " + std::to_string(i + 1);
    // The device address is counted per slot: an address of 0x68800 makes slot 3 (i = 2) show
    // 0x68840.
    const std::string shown =
        address ? name + " (" + hex(*address + static_cast<std::uint32_t>(kReceiveSlotSize * i)) + ")" : name;
    d.part(shown, bytes, at, receiveSlotLayout().fields());
    const ReceiveSlot slot = receiveSlotLayout().read(r, at);
    // The build refuses data past a 16-bit offset, so a wrapped offset is a fault too.
    if (slot.dataOffset != held)
      d.problem(file + ": " + name + " has data offset " + std::to_string(slot.dataOffset) + ", the " + noun +
                "s before it hold " + std::to_string(held) + " bytes");
    // Uses the stored count, so one bad count shifts the expected offset of every later slot.
    held += slot.byteCount;
  }
  return held;
}

}  // namespace tessaro
