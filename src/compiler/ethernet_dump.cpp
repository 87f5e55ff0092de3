// Decoding and checking the Ethernet gateways' banks (product types 3 and 9).
#include <optional>

#include "compiler/dump_format.hpp"
#include "compiler/ethernet_layout.hpp"
#include "compiler/image_ethernet.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/receive_slots.hpp"

namespace tessaro::ethernet {

namespace {

const Layout& parameterLayout() {
  static const Layout layout = {
      {kBitRate, 4, "J1939 bit rate"},
      {kBitRateCopy, 4, "J1939 bit rate, second copy"},
      {kFixed9600, 4, "9600 (fixed)"},
      {kFixed1, 4, "1 (fixed)"},
      {kFixed1000, 4, "1000 (fixed)"},
      {kIpAddress, 4, "IP address", FieldShown::Octets},
      {kSubnetMask, 4, "subnet mask", FieldShown::Octets},
      {kGateway, 4, "default gateway", FieldShown::Octets},
      {kFixed10000, 2, "10000 (fixed)"},
      {kPort, 2, "port"},
      {kPortCopy, 2, "port, second copy"},
      {kFixed9600b, 4, "9600 (fixed)"},
      {kReceiveCount, 4, "receive frames"},
      {kReceiveAddress, 4, "receive slots address", FieldShown::Hex},
      {kReceiveBytes, 4, "receive data bytes"},
      {kFlags, 4, "flags (1 peer-to-peer)", FieldShown::Hex},
      {kTimeout, 4, "J1939 time-out, ms"},
      {kDeviceId, 4, "J1939 device address"},
      {kChecksumOffset, 4, "checksum"},
  };
  return layout;
}

const Layout& recordLayout() {
  static const Layout layout = {
      {0, 1, "data page"},  {1, 2, "PGN", FieldShown::Hex}, {3, 1, "source address"}, {4, 1, "multi-frame"},
      {5, 2, "start byte"}, {7, 2, "byte count"},           {9, 2, "data offset"},
  };
  return layout;
}

const Layout& settingsLayout() {
  static const Layout layout = [] {
    Layout l = {
        {kSetBitRate, 1, "J1939 bit-rate code + 1"},
        {kSetTimeout, 1, "J1939 time-out"},
        {kSetPeer, 1, "peer-to-peer"},
        {kSetFilterFeca, 1, "filter FECA"},
        {kSetFecaTime, 2, "FECA filter time"},
        {kSetIp, 4, "IP address", FieldShown::Octets},
        {kSetMask, 4, "subnet mask", FieldShown::Octets},
        {kSetPort, 2, "port"},
        {kSetProtocol, 1, "protocol (0 UDP, 1 TCP)"},
        {kSetRecords, 2, "frame records"},
        {kSetDataBytes, 2, "data bytes"},
    };
    for (std::size_t i = 0; i < kDeleteBitmapSize; i += 4)
      l.push_back({kSetDeleteBitmap + i, 4,
                   "delete bitmap, bytes " + std::to_string(i) + " to " + std::to_string(i + 3), FieldShown::Hex});
    return l;
  }();
  return layout;
}

// Image A: the parameter block, the slots it counts, and their data offsets.
void dumpImageA(LayoutDump& d, const BankInput& in) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "parameter block and receive slots");
  if (b.size() < kParameterBlockSize || (b.size() - kParameterBlockSize) % kReceiveSlotSize != 0) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes; expected 2048 plus 32 per receive frame");
    if (b.size() < kParameterBlockSize) return;
  }
  d.part("parameter block", b, 0, parameterLayout());
  const std::uint32_t stored = r.u32(kChecksumOffset), computed = byteSum(b, 0, kChecksumOffset);
  if (stored != computed)
    d.problem(in.name + ": checksum " + std::to_string(stored) + " stored, " + std::to_string(computed) + " computed");
  if (r.u32(kBitRateCopy) != r.u32(kBitRate)) d.problem(in.name + ": the two J1939 bit rates differ");
  if (r.u16(kPortCopy) != r.u16(kPort)) d.problem(in.name + ": the two ports differ");
  if (r.u32(kReceiveAddress) != kSlotsAddress)
    d.problem(in.name + ": receive slots address " + hex(r.u32(kReceiveAddress)) + ", expected " + hex(kSlotsAddress));
  const std::size_t count = r.u32(kReceiveCount);
  const std::size_t slots = (b.size() - kParameterBlockSize) / kReceiveSlotSize;
  if (count != slots)
    d.problem(in.name + ": " + std::to_string(count) + " receive frames counted, " + std::to_string(slots) +
              " slots in the file");
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < slots; ++i) {
    const std::size_t at = kParameterBlockSize + kReceiveSlotSize * i;
    d.part(
        "receive slot " + std::to_string(i + 1) + " (" + hex(kSlotsAddress + static_cast<std::uint32_t>(32 * i)) + ")",
        b, at, receiveSlotLayout().fields());
    if (r.u16(at + 10) != (offset & 0xFFFF))
      d.problem(in.name + ": receive slot " + std::to_string(i + 1) + " has data offset " +
                std::to_string(r.u16(at + 10)) + ", the slots before it hold " + std::to_string(offset) + " bytes");
    offset += r.u16(at + 8);
  }
  if (r.u32(kReceiveBytes) != offset)
    d.problem(in.name + ": " + std::to_string(r.u32(kReceiveBytes)) + " receive data bytes counted, the slots hold " +
              std::to_string(offset));
}

// Image B: records, then (when present) the settings section and the sorted list.
// Returns the number of frame records, when the file could be laid out.
std::optional<std::size_t> dumpImageB(LayoutDump& d, const BankInput& in) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "frame records, settings section and identifier list");
  if (b.size() < kRecordsOffset) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes, too short for its two offsets");
    return std::nullopt;
  }
  d.part("header", b, 0, {{0, 4, "first frame record offset"}, {4, 4, "settings section offset"}});
  const std::uint32_t settingsAt = r.u32(4);
  if (r.u32(0) != kRecordsOffset) d.problem(in.name + ": the first frame record offset is " + std::to_string(r.u32(0)));
  if (settingsAt < kRecordsOffset || settingsAt > b.size() || (settingsAt - kRecordsOffset) % kRecordSize != 0) {
    d.problem(in.name + ": settings section offset " + std::to_string(settingsAt) +
              " is not 8 plus 11 per frame record within the file");
    return std::nullopt;
  }
  const std::size_t n = (settingsAt - kRecordsOffset) / kRecordSize;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = kRecordsOffset + kRecordSize * i;
    d.part("frame record " + std::to_string(i + 1), b, at, recordLayout());
    if (r.u16(at + 9) != (offset & 0xFFFF))
      d.problem(in.name + ": frame record " + std::to_string(i + 1) + " has data offset " +
                std::to_string(r.u16(at + 9)) + ", the records before it hold " + std::to_string(offset) + " bytes");
    offset += r.u8(at + 4) ? r.u16(at + 7) : 8;
  }
  if (b.size() == settingsAt) return n;  // built without a settings file
  if (b.size() != settingsAt + kSettingsSize + 4 * n) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes; with " + std::to_string(n) +
              " frame records expected " + std::to_string(settingsAt) + " or " +
              std::to_string(settingsAt + kSettingsSize + 4 * n));
    return n;
  }
  d.part("settings section", b, settingsAt, settingsLayout());
  if (r.u16(settingsAt + kSetRecords) != n)
    d.problem(in.name + ": the settings count " + std::to_string(r.u16(settingsAt + kSetRecords)) +
              " frame records, the file holds " + std::to_string(n));
  if (r.u16(settingsAt + kSetDataBytes) != (offset & 0xFFFF))
    d.problem(in.name + ": the settings count " + std::to_string(r.u16(settingsAt + kSetDataBytes)) +
              " data bytes, the records hold " + std::to_string(offset));
  Layout list;
  for (std::size_t i = 0; i < n; ++i)
    list.push_back({4 * i, 4, "identifier " + std::to_string(i + 1), FieldShown::Hex});
  const std::size_t listAt = settingsAt + kSettingsSize;
  d.part("sorted identifier list", b, listAt, list);
  for (std::size_t i = 1; i < n; ++i)
    if (r.u32(listAt + 4 * i) < r.u32(listAt + 4 * (i - 1)))
      d.problem(in.name + ": the identifier list is not in ascending order at entry " + std::to_string(i + 1));
  return n;
}

const BankInput* find(const std::vector<BankInput>& banks, const std::string& name) {
  for (const BankInput& b : banks)
    if (b.bankFile == name) return &b;
  return nullptr;
}

}  // namespace

DumpReport dumpType3(const std::vector<BankInput>& banks, DumpFormat format) {
  LayoutDump d(3);
  if (const BankInput* a = find(banks, bankFilesOf(3).at(0))) dumpImageA(d, *a);
  return d.report(format);
}

DumpReport dumpType9(const std::vector<BankInput>& banks, DumpFormat format) {
  LayoutDump d(9);
  const std::vector<std::string> names = bankFilesOf(9);
  const BankInput* a = find(banks, names.at(0));
  const BankInput* b = find(banks, names.at(1));
  if (a) dumpImageA(d, *a);
  std::optional<std::size_t> records;
  if (b) records = dumpImageB(d, *b);
  if (a && records && a->bytes.size() >= kParameterBlockSize) {
    const std::uint32_t frames = BankReader(a->bytes).u32(kReceiveCount);
    if (frames != *records)
      d.problem(a->name + " counts " + std::to_string(frames) + " receive frames, " + b->name + " holds " +
                std::to_string(*records) + " frame records");
  }
  return d.report(format);
}

}  // namespace tessaro::ethernet
