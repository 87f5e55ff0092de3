/*
 * Decodes product type 4's bank.bin into a LayoutDump and reports each inconsistency as a problem
 * line. decode reads and dumps the 45-word parameter block, then checks its checksum, any stray
 * non-zero byte and the words that every image holds fixed. It then walks the seven tables in
 * tableLayouts() order, requiring each table to start right where the one before it ended, and
 * collects every entry's field values. Finally it cross-checks the data offsets that entries take
 * from the frames they name. dumpBanks sends only inputs whose bank file is bank.bin through
 * decode, and parameterWordName names the block words for the dump.
 */
#include "compiler/canopen_dump.hpp"

#include <cstdint>
#include <string>

#include "compiler/can_gateway_layout.hpp"
#include "compiler/canopen_layout.hpp"
#include "compiler/dump_format.hpp"
#include "compiler/layout_dump.hpp"

namespace tessaro::canopen {

namespace pb = parameter_block;

namespace {

using enum FieldShown;

// True for the address word of every table pair and for the two CAN table address words; these
// words are dumped in hex.
bool isAddressWord(std::size_t i) {
  for (const pb::TablePair& p : pb::kTablePairs)
    if (p.address == i) return true;
  return i == pb::kCanReceiveAddress || i == pb::kCanTransmitAddress;
}

// Words from kSdoClientIds up to but excluding kCanReceiveCount are CAN identifiers, shown in hex
// with the J1939 identifier explanation.
bool isIdentifierWord(std::size_t i) { return i >= pb::kSdoClientIds && i < pb::kCanReceiveCount; }

const Layout& blockLayout() {
  // Built once, on first use: one 4-byte field at offset 4*i for each word, then the checksum at
  // kChecksumOffset.
  static const Layout layout = [] {
    Layout l;
    for (std::size_t i = 0; i < pb::kWordCount; ++i)
      l.push_back({4 * i, 4, parameterWordName(i), isAddressWord(i) || isIdentifierWord(i) ? Hex : Decimal,
                   isIdentifierWord(i) ? explainJ1939Identifier : nullptr});
    l.push_back({pb::kChecksumOffset, 4, "checksum"});
    return l;
  }();
  return layout;
}

// An entry's field values, in field order.
using Entry = std::vector<std::uint32_t>;

// Stops at the first problem that leaves later offsets meaningless: a block that does not fit, a
// misplaced table, or a table that overruns the file. Other problems are reported and decoding
// goes on.
void decode(const BankInput& in, LayoutDump& d) {
  auto problem = [&](const std::string& p) { d.problem(in.name + ": " + p); };
  d.file(in.name, in.bytes.size(), "parameter block and seven tables");
  const auto block = pb::read(in.bytes, 0);
  if (!block) {
    problem(std::to_string(in.bytes.size()) + " bytes; the parameter block alone needs " +
            std::to_string(pb::kBlockSize));
    return;
  }
  d.part("parameter block", in.bytes, 0, blockLayout());
  const pb::Words& w = block->words;
  if (block->storedChecksum != block->computedChecksum)
    problem("checksum " + std::to_string(block->storedChecksum) + " stored, " +
            std::to_string(block->computedChecksum) + " computed");
  if (block->strayByte) problem("byte " + std::to_string(*block->strayByte) + " of the parameter block is not zero");
  const pb::Words reset = pb::resetWords();
  // Words from kCanReceiveCount to the end of the block are compared one by one with the reset
  // image.
  for (std::size_t i = pb::kCanReceiveCount; i < pb::kWordCount; ++i)
    if (w[i] != reset[i])
      problem("word " + std::to_string(i) + " (" + parameterWordName(i) + ") is " + std::to_string(w[i]) +
              ", the image always holds " + std::to_string(reset[i]));

  const BankReader r(in.bytes);
  std::array<std::vector<Entry>, 7> tables;
  // expected is the file offset where the next table must begin. It starts right after the block
  // and grows by entrySize for each entry, so the tables lie back to back. For example, with 3
  // receive frames of 16 bytes, the transmit table must sit at 2048 + 48 = 2096, which is device
  // address 0x68830.
  std::size_t expected = kTablesOffset;
  for (std::size_t t = 0; t < tableLayouts().size(); ++t) {
    const TableLayout& layout = tableLayouts()[t];
    const std::uint32_t count = w[layout.words.count];
    const std::uint32_t address = w[layout.words.address];
    if (address != kBankAddress + expected) {
      problem(std::string(layout.name) + " at " + hex(address) + ", expected " +
              hex(static_cast<std::uint32_t>(kBankAddress + expected)) + " (right after the table before)");
      return;
    }
    // The count is widened to size_t before the multiplication, and has() compares without adding
    // the offset to the length, so a huge count cannot wrap past the check.
    if (!r.has(expected, static_cast<std::size_t>(count) * layout.entrySize)) {
      problem(std::to_string(count) + " " + layout.name + " do not fit the file");
      return;
    }
    for (std::uint32_t k = 0; k < count; ++k, expected += layout.entrySize) {
      d.part(std::string(layout.entryName) + " " + std::to_string(k + 1), in.bytes, expected, layout.fields);
      Entry e;
      // Marks the bytes that the fields cover; any byte left unmarked must be zero.
      std::vector<bool> named(layout.entrySize, false);
      for (const Field& f : layout.fields) {
        e.push_back(readField(r, expected, f));
        for (std::size_t b = 0; b < f.width; ++b) named[f.offset + b] = true;
      }
      for (std::size_t b = 0; b < layout.entrySize; ++b)
        if (!named[b] && r.u8(expected + b) != 0)
          problem(std::string(layout.entryName) + " " + std::to_string(k + 1) + ": byte " + std::to_string(b) +
                  " is not zero");
      tables[t].push_back(std::move(e));
    }
  }
  // After the last table the file must end exactly; both trailing bytes and a short file are
  // reported.
  if (expected != in.bytes.size())
    problem(std::to_string(in.bytes.size()) + " bytes, the tables end at " + std::to_string(expected));

  // References between the tables.
  const auto& rx = tables[0];
  const auto& tx = tables[1];
  // A receive frame's data offset (field 4) must equal the sum of the byte counts (field 3) of the
  // frames before it. For byte counts 8 and 20, the offsets must be 0 and 8, and a third frame's
  // must be 28.
  std::uint32_t running = 0;
  for (std::size_t k = 0; k < rx.size(); ++k) {
    if (rx[k][4] != running)
      problem("receive frame " + std::to_string(k + 1) + ": data offset " + std::to_string(rx[k][4]) +
              ", the frames before it hold " + std::to_string(running) + " bytes");
    running += rx[k][3];
  }
  // Transmit frames hold 8 bytes each, so transmit frame k's data offset (field 2) must be 8*k.
  for (std::size_t k = 0; k < tx.size(); ++k)
    if (tx[k][2] != 8 * k)
      problem("transmit frame " + std::to_string(k + 1) + ": data offset " + std::to_string(tx[k][2]) + ", expected " +
              std::to_string(8 * k));
  // For each entry of the given table, finds the frame it names and checks that the frame exists
  // and that the entry's data offset equals that frame's. The frame comes from frameField, or,
  // when frameField is SIZE_MAX, from the data offset divided by 8, which must then be a multiple
  // of 8.
  auto checkFrameRef = [&](std::size_t table, std::size_t frameField, std::size_t offsetField, bool receive) {
    const auto& frames = receive ? rx : tx;
    for (std::size_t k = 0; k < tables[table].size(); ++k) {
      const Entry& e = tables[table][k];
      const std::string what = std::string(tableLayouts()[table].entryName) + " " + std::to_string(k + 1);
      // With SIZE_MAX, a data offset of 24 names transmit frame index 3, which is reported as
      // frame 4.
      const std::uint32_t frame = frameField == SIZE_MAX ? e[offsetField] / 8 : e[frameField];
      if (frameField == SIZE_MAX && e[offsetField] % 8 != 0) {
        problem(what + ": data offset " + std::to_string(e[offsetField]) + " is not the start of a transmit frame");
        continue;
      }
      if (frame >= frames.size()) {
        problem(what + ": names " + (receive ? "receive" : "transmit") + " frame " + std::to_string(frame + 1) +
                " of " + std::to_string(frames.size()));
        continue;
      }
      // A receive frame's offset is the one stored in it; a transmit frame's is fixed at 8 times
      // its index.
      const std::uint32_t offset = receive ? frames[frame][4] : 8 * frame;
      if (e[offsetField] != offset)
        problem(what + ": data offset " + std::to_string(e[offsetField]) + ", its frame's is " +
                std::to_string(offset));
    }
  };
  // Field indexes are positions in each table's field list. SDO read entries name receive frames
  // and SDO write entries name transmit frames (frame 0, offset 1). TPDOs name receive frames
  // (frame 4, offset 5). RPDOs have no frame field, so their offset field 3 locates a transmit
  // frame.
  checkFrameRef(2, 0, 1, true);
  checkFrameRef(3, 0, 1, false);
  checkFrameRef(4, 4, 5, true);
  checkFrameRef(5, SIZE_MAX, 3, false);
}

}  // namespace

// Words below kCanReceiveId take the names in the local table, later words take the names from the
// type 6 CAN gateway block, and indexes past the block give an empty string.
const char* parameterWordName(std::size_t i) {
  static const char* const names[pb::kCanReceiveId] = {
      "J1939 bit rate",
      "J1939 time-out (ms)",
      "peer-to-peer",
      "J1939 device address",
      "CANopen node ID",
      "CANopen bit rate",
      "CANopen flags",
      "CANopen delay (ms)",
      "SDO client time-out",
      "node-guarding send period (ms)",
      "receive frames: count",
      "receive frames: address",
      "transmit frames: count",
      "transmit frames: address",
      "server SDO read entries: count",
      "server SDO read entries: address",
      "server SDO write entries: count",
      "server SDO write entries: address",
      "TPDO entries: count",
      "TPDO entries: address",
      "RPDO entries: count",
      "RPDO entries: address",
      "node-guarding entries: count",
      "node-guarding entries: address",
      "SDO client: read request identifier",
      "SDO client: read answer identifier",
      "SDO client: write request 1 identifier",
      "SDO client: write request 2 identifier",
      "SDO client: write answer identifier",
      "node guarding: frame 1 identifier",
      "node guarding: frame 2 identifier",
      "node guarding: frame 3 identifier",
      "node guarding: frame 4 identifier",
      "node guarding: frame 5 identifier",
      "fixed 0",
      "fixed 0x64000",
      "fixed 0",
      "fixed 0x66000",
  };
  if (i < pb::kCanReceiveId) return names[i];
  // The fixed words from here on are those of the CAN gateway's block.
  static const Layout canBlock = can_gateway::blockLayout(can_gateway::kCanType);
  // The returned pointer points into a static layout that is never changed, so it stays valid
  // after the call.
  return i < pb::kWordCount ? canBlock[i].name.c_str() : "";
}

// Each input named bank.bin is decoded into the same report; if no input matches, the report lists
// no files.
DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  LayoutDump d(kProductType);
  for (const BankInput& b : banks)
    if (b.bankFile == kBankFile) decode(b, d);
  return d.report(format);
}

}  // namespace tessaro::canopen
