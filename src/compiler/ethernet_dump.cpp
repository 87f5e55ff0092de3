// Decoding and checking the Ethernet gateways' banks (product types 3 and 9).
#include <optional>

#include "compiler/dump_format.hpp"
#include "compiler/ethernet_layout.hpp"
#include "compiler/image_ethernet.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"

namespace tessaro::ethernet {

namespace {

// Image A: the parameter block, the slots it counts, and their data offsets.
void dumpImageA(LayoutDump& d, const BankInput& in) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "parameter block and receive slots");
  // The file must be 2048 bytes plus whole 32-byte slots. A ragged tail is reported, but decoding
  // continues if the block is present; 2048 + 70 bytes then counts as 2 slots.
  if (b.size() < kParameterBlockSize || (b.size() - kParameterBlockSize) % kReceiveSlotSize != 0) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes; expected 2048 plus 32 per receive frame");
    if (b.size() < kParameterBlockSize) return;
  }
  d.part("parameter block", b, 0, parameterLayout().fields());
  const ParameterBlock p = parameterLayout().read(r, 0);
  checkBlockSum(d, in.name, b, 0, parameterLayout().fieldOf(&ParameterBlock::checksum));
  if (p.bitRateCopy != p.bitRate) d.problem(in.name + ": the two J1939 bit rates differ");
  if (p.portCopy != p.port) d.problem(in.name + ": the two ports differ");
  if (p.receiveAddress != kSlotsAddress)
    d.problem(in.name + ": receive slots address " + hex(p.receiveAddress) + ", expected " + hex(kSlotsAddress));
  const std::size_t count = p.receiveCount;
  const std::size_t slots = (b.size() - kParameterBlockSize) / kReceiveSlotSize;
  if (count != slots)
    d.problem(in.name + ": " + std::to_string(count) + " receive frames counted, " + std::to_string(slots) +
              " slots in the file");
  // Returns the total data bytes of the dumped slots, which must match the block's receiveBytes.
  const std::uint32_t offset = dumpReceiveSlots(d, in.name, b, kParameterBlockSize, slots, "slot", kSlotsAddress);
  if (p.receiveBytes != offset)
    d.problem(in.name + ": " + std::to_string(p.receiveBytes) + " receive data bytes counted, the slots hold " +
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
  d.part("header", b, 0, headerLayout().fields());
  const Header header = headerLayout().read(r, 0);
  const std::uint32_t settingsAt = header.settingsOffset;
  if (header.recordsOffset != kRecordsOffset)
    d.problem(in.name + ": the first frame record offset is " + std::to_string(header.recordsOffset));
  // settingsAt is checked against kRecordsOffset before the subtraction, so it cannot underflow. A
  // settings offset of 52 means (52 - 8) / 11 = 4 frame records.
  if (settingsAt < kRecordsOffset || settingsAt > b.size() || (settingsAt - kRecordsOffset) % kRecordSize != 0) {
    d.problem(in.name + ": settings section offset " + std::to_string(settingsAt) +
              " is not 8 plus 11 per frame record within the file");
    return std::nullopt;
  }
  const std::size_t n = (settingsAt - kRecordsOffset) / kRecordSize;
  std::uint32_t offset = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = kRecordsOffset + kRecordSize * i;
    d.part("frame record " + std::to_string(i + 1), b, at, recordLayout().fields());
    const FrameRecord rec = recordLayout().read(r, at);
    // The stored offset is 16 bits wide, so the running sum is compared modulo 65536. Multi-frame
    // records add their byte count, and all others add 8.
    if (rec.dataOffset != (offset & 0xFFFF))
      d.problem(in.name + ": frame record " + std::to_string(i + 1) + " has data offset " +
                std::to_string(rec.dataOffset) + ", the records before it hold " + std::to_string(offset) + " bytes");
    offset += rec.multiFrame ? rec.byteCount : 8;
  }
  // A file that ends at the settings offset is valid and has neither a settings section nor a
  // list.
  if (b.size() == settingsAt) return n;  // built without a settings file
  // Otherwise the file must hold the settings section plus a 4-byte identifier for each record.
  if (b.size() != settingsAt + kSettingsSize + 4 * n) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes; with " + std::to_string(n) +
              " frame records expected " + std::to_string(settingsAt) + " or " +
              std::to_string(settingsAt + kSettingsSize + 4 * n));
    return n;
  }
  d.part("settings section", b, settingsAt, settingsLayout().fields());
  const SettingsSection settings = settingsLayout().read(r, settingsAt);
  if (settings.records != n)
    d.problem(in.name + ": the settings count " + std::to_string(settings.records) + " frame records, the file holds " +
              std::to_string(n));
  if (settings.dataBytes != (offset & 0xFFFF))
    d.problem(in.name + ": the settings count " + std::to_string(settings.dataBytes) +
              " data bytes, the records hold " + std::to_string(offset));
  const Layout list = identifierListLayout(n);
  const std::size_t listAt = settingsAt + kSettingsSize;
  d.part("sorted identifier list", b, listAt, list);
  // Only neighbouring entries are compared, so equal identifiers pass.
  for (std::size_t i = 1; i < n; ++i)
    if (readField(r, listAt, list[i]) < readField(r, listAt, list[i - 1]))
      d.problem(in.name + ": the identifier list is not in ascending order at entry " + std::to_string(i + 1));
  return n;
}

// Returns the first input with the given bank file name, or null.
const BankInput* find(const std::vector<BankInput>& banks, const std::string& name) {
  for (const BankInput& b : banks)
    if (b.bankFile == name) return &b;
  return nullptr;
}

}  // namespace

// Type 3 has only image A, so nothing else is looked up.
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
  // Cross-checks only when image B could be laid out and image A holds a whole block. records has
  // a value only when b was found. The block is read again because dumpImageA returns nothing.
  if (a && records && a->bytes.size() >= kParameterBlockSize) {
    const std::uint32_t frames = parameterLayout().read(BankReader(a->bytes), 0).receiveCount;
    if (frames != *records)
      d.problem(a->name + " counts " + std::to_string(frames) + " receive frames, " + b->name + " holds " +
                std::to_string(*records) + " frame records");
  }
  return d.report(format);
}

}  // namespace tessaro::ethernet
