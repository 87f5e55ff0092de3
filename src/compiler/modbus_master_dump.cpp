/*
 * Dumps and checks the Modbus master gateway's two bank files through dumpBankPair. The first-file
 * callback reads the parameter words into a Bank1, whose counts then drive the decoding of the
 * second file. There the four entry tables are walked back to back, each transmit frame is joined
 * with its default data kept in bank1, and each request is followed by its slice of the map. Every
 * mismatch with the block's addresses, the file sizes or the map layout becomes a problem in the
 * same dump.
 */
#include "compiler/modbus_master_dump.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "compiler/dump_format.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler/summed_block.hpp"

namespace tessaro::modbus_master {

namespace {

using j1939_frames::FrameEntry;
using j1939_frames::frameLayout;
using Words = std::array<std::uint32_t, kParameterWords>;

// Modbus functions 1, 2, 5 and 15 address coils or discrete inputs, so their map entries are shown
// as a byte and a bit instead of register byte positions.
bool isStatusFunction(std::uint32_t f) { return f == 1 || f == 2 || f == 5 || f == 15; }

// What bank2's dump needs from bank1: its parameter words, and a pointer to its bytes for the
// transmit defaults, valid only while the BankInput it points into lives.
struct Bank1 {
  std::string name;
  Words words{};
  const std::vector<std::uint8_t>* bytes = nullptr;
  // Whether the file reaches the end of the default data area.
  bool hasDefaults = false;
};

// The parameter words, or nothing when the file cannot hold them.
std::optional<Bank1> dumpBank1(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "parameter block and default transmit data");
  // A wrong size is only reported; the parts that still fit are shown.
  if (b.size() != kBank1Size)
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes, expected " + std::to_string(kBank1Size));
  d.part("parameter block", b, 0, parameterLayout());
  checkBlockSum(d, in.name, b, 0, parameterLayout()[kChecksumField]);
  Bank1 out{in.name, {}, &b, r.has(kDefaultsOffset, kDefaultsSize)};
  if (out.hasDefaults) d.data("default data of the transmit frames", b, kDefaultsOffset, kDefaultsSize, 0xFF);
  // The words need only the first 88 bytes, so a file too short for the 2048-byte parameter part,
  // which fits() refuses, can still give bank2 its counts.
  if (!r.has(0, 4 * kParameterWords)) return std::nullopt;
  for (std::size_t i = 0; i < kParameterWords; ++i) out.words[i] = readField(r, 0, parameterLayout()[i]);
  return out;
}

// The default data of one transmit frame, or "" when all its bytes are blank.
std::string frameDefaults(const Bank1& b1, const FrameEntry& f) {
  // A frame whose data offset lies outside the area has nothing to show, and the length is clipped
  // at the area's end: offset 2040 with 16 bytes reads 8 bytes from file offset 4088.
  if (!b1.hasDefaults || f.dataOffset >= kDefaultsSize) return "";
  const std::size_t from = kDefaultsOffset + f.dataOffset;
  const std::size_t n = std::min<std::size_t>(f.byteCount, kDefaultsSize - f.dataOffset);
  // Bytes of 0xFF count as unset, so a note is made only when some byte differs.
  for (std::size_t i = from; i < from + n; ++i)
    if ((*b1.bytes)[i] != 0xFF)
      return hexBytes(*b1.bytes, from, n) + " (" + b1.name + " @" + std::to_string(from) + ")";
  return "";
}

void dumpBank2(const BankInput& in, const Bank1& b1, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  const Words& w = b1.words;
  d.file(in.name, b.size(), "frame entries, request entries and status map");
  if (b.size() > kMaxBank2Size)
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes; the device holds at most " +
              std::to_string(kMaxBank2Size) +
              " bytes of bank2 (from 0x50000 up to bank1 at 0x68000), the rest would overwrite bank1");

  // Every table starts where the parameter block says and follows the one before.
  const std::uint64_t expected[] = {
      kBank2Address,
      kBank2Address + std::uint64_t{kFrameEntrySize} * w[kReceiveCount],
      kBank2Address + std::uint64_t{kFrameEntrySize} * (std::uint64_t{w[kReceiveCount]} + w[kTransmitCount]),
      kBank2Address + std::uint64_t{kFrameEntrySize} * (std::uint64_t{w[kReceiveCount]} + w[kTransmitCount]) +
          std::uint64_t{kRequestEntrySize} * w[kWriteCount],
  };
  const std::size_t addressWords[] = {kReceiveAddress, kTransmitAddress, kWriteAddress, kReadAddress};
  // The counts are widened to 64 bits before multiplying, so huge counts cannot wrap around to a
  // matching address. Example: 2 receive frames, 3 transmit frames and 1 write request put the
  // read table at 0x50000 + 5 × kFrameEntrySize + 20.
  for (int i = 0; i < 4; ++i)
    if (w[addressWords[i]] != expected[i])
      d.problem(b1.name + ": word " + std::to_string(addressWords[i]) + " (" + parameterWordName(addressWords[i]) +
                ") is " + hex(w[addressWords[i]]) + ", expected " + hex(static_cast<std::uint32_t>(expected[i])));

  // The entries are laid out by the counts alone; a file too short for them
  // is reported once and only the entries before its end are shown.
  std::size_t at = 0;
  bool truncated = false;
  // `at` is shared by all four calls, so each table starts where the one before ended. Once an
  // entry does not fit, `truncated` stops this table and every later one.
  auto entries = [&](const char* which, std::uint32_t count, std::size_t size, auto&& show) {
    for (std::uint32_t i = 0; i < count && !truncated; ++i, at += size) {
      if (!r.has(at, size))
        truncated = true;
      else
        show(std::string(which) + " " + std::to_string(i + 1), at);
    }
  };
  auto frame = [&](const std::string& title, std::size_t entry) { d.part(title, b, entry, frameLayout().fields()); };
  auto transmitFrame = [&](const std::string& title, std::size_t entry) {
    frame(title, entry);
    // The entry is read again as a FrameEntry for its data offset and byte count; the note
    // attaches to the frame part just added.
    if (const std::string data = frameDefaults(b1, frameLayout().read(r, entry)); !data.empty())
      d.note("default data", data);
  };
  struct Request {
    std::string title;
    RequestFields fields;
  };
  // Write and read requests are kept in file order because their map slices follow in that same
  // order.
  std::vector<Request> requests;
  auto request = [&](const std::string& title, std::size_t entry) {
    d.part(title, b, entry, requestLayout().fields());
    requests.push_back({title, requestLayout().read(r, entry)});
  };
  entries("receive frame", w[kReceiveCount], kFrameEntrySize, frame);
  entries("transmit frame", w[kTransmitCount], kFrameEntrySize, transmitFrame);
  entries("write request", w[kWriteCount], kRequestEntrySize, request);
  entries("read request", w[kReadCount], kRequestEntrySize, request);
  // With entries missing, the map's start is unknown, so no map is decoded.
  if (truncated) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes cannot hold the entries that " + b1.name + " counts");
    return;
  }

  // Each request owns the next `points` map entries.
  for (const Request& q : requests) {
    // Each request must point at the map entry where the previous request's slice ended; the first
    // slice starts right after the last request entry.
    if (q.fields.mapAddress != kBank2Address + at)
      d.problem(in.name + ": " + q.title + " has its map at " + hex(q.fields.mapAddress) + ", expected " +
                hex(kBank2Address + static_cast<std::uint32_t>(at)));
    // points is a 16-bit field, so the product stays small. A slice past the end stops the walk,
    // since every later slice would start beyond it too.
    if (!r.has(at, kMapEntrySize * q.fields.points)) {
      d.problem(in.name + ": the map of " + q.title + " runs past the end of the file");
      return;
    }
    d.rows(q.title + " map", b, at, q.fields.points,
           isStatusFunction(q.fields.function) ? statusMapFields() : mapLayout().fields(), "point");
    at += kMapEntrySize * q.fields.points;
  }
  // Every byte must belong to an entry or a map slice; bytes left after the last slice are
  // reported with their count.
  if (at != b.size()) d.problem(in.name + ": " + std::to_string(b.size() - at) + " bytes after the last map entry");
}

}  // namespace

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  std::optional<Bank1> b1;
  return dumpBankPair(
      kProductType, banks, format,
      [&](const BankInput& in, LayoutDump& d) {
        // b1 lives until dumpBankPair returns, and `second` runs only after this returned true, so
        // *b1 is set when it is used there.
        b1 = dumpBank1(in, d);
        return b1.has_value();
      },
      [&](const BankInput& in, const BankInput&, LayoutDump& d) { dumpBank2(in, *b1, d); });
}

}  // namespace tessaro::modbus_master
