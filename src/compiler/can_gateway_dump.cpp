/*
 * Dumps and checks bank.bin of the three gateway product types. Each public dump finds bank.bin
 * among the inputs with bankOf. It then runs the type's decoder, which reads the bytes through the
 * layouts, adds each part to a LayoutDump and records each mismatch as a problem prefixed by the
 * file's name. The report is made from that LayoutDump at the end, whether decoding finished or
 * stopped early. Type 6 holds CAN slots from offset 0, the 45-word block at kType6BlockOffset and
 * J1939 entries from kType6EntriesOffset to the end. Type 1006 is the block alone, and type 10 is
 * a file of fixed size with CAN and J1939 slot areas and its own block.
 */
#include "compiler/can_gateway_dump.hpp"

#include <optional>
#include <string>
#include <utility>

#include "compiler/can_gateway_layout.hpp"
#include "compiler/dump_format.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/parameter_block_45.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"

namespace tessaro::can_gateway {

namespace {

namespace pb = parameter_block;

// One bank.bin being dumped; its problems name the file.
struct Bank {
  // Collects the shown parts and the problems that the report is made from.
  LayoutDump d;
  // Product type; it picks the block word names in blockLayout.
  int type;
  // bankOf replaces this with the input's name, so later problems name that input. The default
  // stays only for the "not given" problem.
  std::string name = "bank.bin";
  void problem(const std::string& p) { d.problem(name + ": " + p); }
};

// The 45-word block at `offset`: words, checksum, and every word the image
// does not take from the project against its reset value.
std::optional<pb::Words> decodeBlock(Bank& v, const std::vector<std::uint8_t>& bytes, std::size_t offset,
                                     bool (*fromProject)(std::size_t)) {
  // read gives nothing when the bytes from `offset` cannot hold the block. Otherwise it gives the
  // words, both checksums and any non-zero byte after the words.
  const auto d = pb::read(bytes, offset);
  if (!d) {
    v.problem("no room for the parameter block at offset " + std::to_string(offset));
    return std::nullopt;
  }
  // The layout depends on the type, so type 1006 words are shown under their own names.
  const Layout layout = blockLayout(v.type);
  v.d.part("parameter block", bytes, offset, layout);
  // A checksum mismatch is reported, but the words are still checked and returned.
  if (d->storedChecksum != d->computedChecksum)
    v.problem("checksum " + std::to_string(d->storedChecksum) + " stored, " + std::to_string(d->computedChecksum) +
              " computed");
  if (d->strayByte) v.problem("block byte " + std::to_string(*d->strayByte) + " after the words is not 0");
  const pb::Words reset = pb::resetWords();
  // Words for which fromProject is true are not checked. Every other word must equal its reset
  // value, and it is named by its byte offset: word 10 is "@40".
  for (std::size_t i = 0; i < pb::kWordCount; ++i)
    if (!fromProject(i) && d->words[i] != reset[i])
      v.problem("block word @" + std::to_string(4 * i) + " (" + layout[i].name + ") is " + hex(d->words[i]) +
                ", expected " + hex(reset[i]));
  // The words are returned even when problems were found, so the caller can go on with the counts.
  return d->words;
}

void expectWord(Bank& v, const Field& f, std::uint32_t found, std::uint32_t expected) {
  // The word is named by the field's byte offset and name, and both values are shown in
  // hexadecimal.
  if (found != expected)
    v.problem("block word @" + std::to_string(f.offset) + " (" + f.name + ") is " + hex(found) + ", expected " +
              hex(expected));
}

// The CAN slots at `at` (512 of them): those within the counts are shown,
// the others must be empty.
void decodeCanSlots(Bank& v, const std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t rxCount,
                    std::uint32_t txCount) {
  const BankReader r(bytes);
  // The first kSlotsPerDirection slots receive and the rest transmit; `at` moves kSlotSize bytes
  // per slot.
  for (std::size_t s = 0; s < 2 * kSlotsPerDirection; ++s, at += kSlotSize) {
    const CanSlot c = canSlotLayout().read(r, at);
    const bool transmit = s >= kSlotsPerDirection;
    // Index within its direction: slot kSlotsPerDirection + 2 is transmit index 2, and it is in
    // use only when txCount is at least 3.
    const std::size_t index = transmit ? s - kSlotsPerDirection : s;
    if (index < (transmit ? txCount : rxCount)) {
      v.d.part(std::string("CAN ") + (transmit ? "transmit" : "receive") + " slot " + std::to_string(s), bytes, at,
               canSlotLayout().fields());
      // In a slot that is in use, bytes 12 and 15 must be 0.
      if (r.u8(at + 12) || r.u8(at + 15)) v.problem("CAN slot " + std::to_string(s) + " has bytes 12/15 not 0");
      // The data bytes from the dimension up to the eighth must be kNoByte. With dimension 3, data
      // bytes 4 to 8 must be none. A dimension of 8 or more checks nothing.
      for (std::size_t k = c.dimension; k < 8; ++k)
        if (c.*kCanSlotBytes[k] != can_slot::kNoByte)
          v.problem("CAN slot " + std::to_string(s) + " has data byte " + std::to_string(k + 1) +
                    " past its dimension");
      continue;
    }
    // An unused slot is empty when identifier, cycle time, time-out and the four bytes from 12 are
    // all 0 and all eight data bytes are kNoByte.
    bool isEmpty = c.identifier == 0 && c.cycleTime == 0 && c.timeOut == 0 && r.u32(at + 12) == 0;
    for (auto byte : kCanSlotBytes) isEmpty = isEmpty && c.*byte == can_slot::kNoByte;
    if (!isEmpty) v.problem("CAN slot " + std::to_string(s) + " is past the frame count but not empty");
  }
}

// Data offsets run over the byte counts of the frames before: (data offset, byte count) per frame.
void checkRunningOffsets(Bank& v, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& frames,
                         const char* what) {
  // Each expected offset is the sum of the earlier byte counts, kept to 16 bits. Counts 8, 3 and 5
  // expect offsets 0, 8 and 11. The next expectation grows from the expected value, not the stored
  // one, so one wrong offset gives one problem.
  std::uint32_t expected = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].first != expected)
      v.problem(std::string(what) + " " + std::to_string(i + 1) + " has data offset " +
                std::to_string(frames[i].first) + ", expected " + std::to_string(expected));
    expected = (expected + frames[i].second) & 0xFFFF;
  }
}

// The J1939 receive frame at `at`: shown, and its data offset and count kept for the check.
void receiveFrame(Bank& v, const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t i,
                  std::vector<std::pair<std::uint32_t, std::uint32_t>>& offsets) {
  // Serves both the type 6 receive entries and the type 10 receive slots, which share
  // receiveSlotLayout.
  const ReceiveSlot f = receiveSlotLayout().read(BankReader(bytes), at);
  v.d.part("J1939 receive frame " + std::to_string(i + 1), bytes, at, receiveSlotLayout().fields());
  offsets.emplace_back(f.dataOffset, f.byteCount);
}

// The bank.bin among the inputs (the catalogue's only bank file of these types).
const BankInput* bankOf(const std::vector<BankInput>& banks, Bank& v, const std::string& what) {
  // The first input whose bank file is "bank.bin" is used. Its name is taken for later problems,
  // and its name, size and description head the dump.
  for (const BankInput& b : banks)
    if (b.bankFile == "bank.bin") {
      v.name = b.name;
      v.d.file(b.name, b.bytes.size(), what);
      return &b;
    }
  // With no such input the problem reads "bank.bin: not given", and nothing is decoded.
  v.problem("not given");
  return nullptr;
}

// ---- per product type ----

bool setByType6(std::size_t i) {
  // The block words a type 6 image takes from the project. decodeBlock checks every other word
  // against its reset value.
  return i <= pb::kJ1939DeviceId || i == pb::kSecondBitRate || (i >= pb::kReceiveCount && i <= pb::kTransmitAddress) ||
         i == pb::kCanReceiveCount || i == pb::kCanTransmitCount;
}

bool setByType1006(std::size_t i) {
  // The block words a type 1006 image takes from the project; every other word must hold its reset
  // value.
  return i == pb::kJ1939BitRate || i == pb::kSecondBitRate || (i >= pb::kCanReceiveId && i <= pb::kCustomJ1939Timeout);
}

void decodeType6(Bank& v, const std::vector<std::uint8_t>& bytes) {
  const std::size_t size = bytes.size();
  // A file shorter than kType6EntriesOffset cannot hold the slots and block, so nothing is
  // decoded.
  if (size < kType6EntriesOffset) {
    v.problem(std::to_string(size) + " bytes, at least " + std::to_string(kType6EntriesOffset) + " expected");
    return;
  }
  const auto w = decodeBlock(v, bytes, kType6BlockOffset, setByType6);
  if (!w) return;
  const std::uint32_t canRx = (*w)[pb::kCanReceiveCount], canTx = (*w)[pb::kCanTransmitCount];
  const std::uint32_t rx = (*w)[pb::kReceiveCount], tx = (*w)[pb::kTransmitCount];
  // Counts beyond the slots of one direction stop the decoding before any slot is shown.
  if (canRx > kSlotsPerDirection || canTx > kSlotsPerDirection) {
    v.problem("the CAN frame counts " + std::to_string(canRx) + " and " + std::to_string(canTx) + " exceed " +
              std::to_string(kSlotsPerDirection));
    return;
  }
  decodeCanSlots(v, bytes, 0, canRx, canTx);
  const Layout block = blockLayout(kCanType);
  // The receive entries' address is the block's address plus the distance in the file from the
  // block to the entries. The transmit entries' address follows rx entries later.
  const std::uint32_t rxAddress = kBlockAddress + static_cast<std::uint32_t>(kType6EntriesOffset - kType6BlockOffset);
  // The address is computed in 64 bits, so a huge receive count cannot wrap. It is narrowed only
  // for the comparison.
  const std::uint64_t txAddress = rxAddress + std::uint64_t{j1939_rx::kEntrySize} * rx;
  expectWord(v, block[pb::kReceiveAddress], (*w)[pb::kReceiveAddress], rxAddress);
  expectWord(v, block[pb::kTransmitAddress], (*w)[pb::kTransmitAddress], static_cast<std::uint32_t>(txAddress));
  // With rx = 2 and tx = 1 the file must be kType6EntriesOffset + 2 receive entry sizes + 1
  // transmit entry size bytes long. The sum is 64-bit because the counts are raw file words.
  const std::uint64_t expectedSize =
      kType6EntriesOffset + std::uint64_t{j1939_rx::kEntrySize} * rx + std::uint64_t{j1939_tx::kEntrySize} * tx;
  // A size mismatch stops the dump before the entries are read, so the loops below stay within the
  // bytes.
  if (expectedSize != size) {
    v.problem(std::to_string(size) + " bytes, but the block counts " + std::to_string(rx) + " receive and " +
              std::to_string(tx) + " transmit entries, which make " + std::to_string(expectedSize));
    return;
  }
  const BankReader r(bytes);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets;
  std::size_t at = kType6EntriesOffset;
  // Receive entries come first, then transmit entries right after them; `at` carries over between
  // the two loops.
  for (std::uint32_t i = 0; i < rx; ++i, at += j1939_rx::kEntrySize) receiveFrame(v, bytes, at, i, offsets);
  for (std::uint32_t i = 0; i < tx; ++i, at += j1939_tx::kEntrySize) {
    const J1939Transmit f = j1939TransmitEntryLayout().read(r, at);
    v.d.part("J1939 transmit frame " + std::to_string(i + 1), bytes, at, j1939TransmitEntryLayout().fields());
    // Transmit entries take 8 data bytes each: entry 3 (i = 2) must have data offset 16.
    if (f.dataOffset != 8 * i)
      v.problem("J1939 transmit entry " + std::to_string(i + 1) + " has data offset " + std::to_string(f.dataOffset) +
                ", expected " + std::to_string(8 * i));
  }
  checkRunningOffsets(v, offsets, "J1939 receive entry");
}

void decodeType10(Bank& v, const std::vector<std::uint8_t>& bytes) {
  // A type 10 bank has exactly one size; any other size stops the decoding.
  if (bytes.size() != kType10Size) {
    v.problem(std::to_string(bytes.size()) + " bytes, expected " + std::to_string(kType10Size));
    return;
  }
  const BankReader r(bytes);
  const std::size_t b = kType10BlockOffset;
  // The checksum field goes last, after the block fields, because checkBlockSum below takes it as
  // layout.back().
  Layout layout = block10Layout().fields();
  layout.push_back(checksumField(kType10ChecksumOffset));
  v.d.part("parameter block", bytes, b, layout);

  // The fixed words and table addresses hold what a fresh block holds.
  using B = Block10;
  // `fresh` is a default Block10, whose members give the expected values of the fixed words and
  // table addresses.
  const Block10 k = block10Layout().read(r, b), fresh;
  for (auto m : {&B::fixed9600a, &B::fixedOne, &B::port10000, &B::port10001a, &B::port10001b, &B::fixed9600b,
                 &B::canReceiveAddress, &B::canTransmitAddress, &B::j1939ReceiveAddress, &B::j1939TransmitAddress})
    expectWord(v, block10Layout().fieldOf(m), k.*m, fresh.*m);
  // A byte of the block up to the checksum that no field covers must be 0.
  if (const auto i = uncoveredByte(bytes, b, kType10ChecksumOffset, block10Layout().fields(), 0))
    v.problem("block byte " + std::to_string(*i) + " is not 0");
  checkBlockSum(v.d, v.name, bytes, b, layout.back());

  // All four counts are checked before any slot is read, and any one too large stops the decoding.
  if (k.canReceiveCount > kSlotsPerDirection || k.canTransmitCount > kSlotsPerDirection ||
      k.j1939ReceiveCount > kSlotsPerDirection || k.j1939TransmitCount > kSlotsPerDirection) {
    v.problem("a frame count exceeds " + std::to_string(kSlotsPerDirection));
    return;
  }
  decodeCanSlots(v, bytes, 0, k.canReceiveCount, k.canTransmitCount);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rxOffsets, txOffsets;
  // The J1939 slots start at kType10J1939Offset and are split into receive and transmit halves
  // like the CAN slots.
  for (std::size_t s = 0; s < 2 * kSlotsPerDirection; ++s) {
    const std::size_t at = kType10J1939Offset + s * kSlotSize;
    const bool transmit = s >= kSlotsPerDirection;
    const std::size_t index = transmit ? s - kSlotsPerDirection : s;
    bool tailZero = true;
    // Bytes 16 to the end of the slot must be 0 in every slot, used or not.
    for (std::size_t i = 16; i < kSlotSize; ++i) tailZero = tailZero && r.u8(at + i) == 0;
    if (index >= (transmit ? k.j1939TransmitCount : k.j1939ReceiveCount)) {
      // An unused J1939 slot must be all zero bytes, unlike a CAN slot, whose unused data bytes
      // hold kNoByte.
      bool empty = tailZero;
      for (std::size_t i = 0; i < 16; ++i) empty = empty && r.u8(at + i) == 0;
      if (!empty) v.problem("J1939 slot " + std::to_string(s) + " is past the frame count but not empty");
      continue;
    }
    if (!tailZero) v.problem("J1939 slot " + std::to_string(s) + " has bytes 16 to 31 not 0");
    if (transmit) {
      // Transmit slots, unlike the type 6 entries, carry a byte count, so their data offsets are
      // checked as a running sum too.
      const J1939Transmit f = j1939TransmitSlotLayout().read(r, at);
      v.d.part("J1939 transmit frame " + std::to_string(index + 1), bytes, at, j1939TransmitSlotLayout().fields());
      txOffsets.emplace_back(f.dataOffset, f.byteCount);
    } else {
      receiveFrame(v, bytes, at, index, rxOffsets);
    }
  }
  checkRunningOffsets(v, rxOffsets, "J1939 receive slot");
  checkRunningOffsets(v, txOffsets, "J1939 transmit slot");
}

}  // namespace

DumpReport dumpCanBank(const std::vector<BankInput>& banks, DumpFormat format) {
  // The name stays "bank.bin" until bankOf finds an input.
  Bank v{LayoutDump(kCanType), kCanType};
  if (const BankInput* b = bankOf(banks, v, "CAN frame slots, parameter block and J1939 entries"))
    decodeType6(v, b->bytes);
  return v.d.report(format);
}

DumpReport dumpCustomBank(const std::vector<BankInput>& banks, DumpFormat format) {
  Bank v{LayoutDump(kCustomType), kCustomType};
  if (const BankInput* b = bankOf(banks, v, "parameter block")) {
    // A type 1006 bank is the block alone, starting at offset 0, and must have exactly its size.
    if (b->bytes.size() != pb::kBlockSize)
      v.problem(std::to_string(b->bytes.size()) + " bytes, expected " + std::to_string(pb::kBlockSize));
    else
      decodeBlock(v, b->bytes, 0, setByType1006);
  }
  return v.d.report(format);
}

DumpReport dumpEthernetBank(const std::vector<BankInput>& banks, DumpFormat format) {
  Bank v{LayoutDump(kEthernetType), kEthernetType};
  if (const BankInput* b = bankOf(banks, v, "CAN frame slots, J1939 frame slots and parameter block"))
    decodeType10(v, b->bytes);
  return v.d.report(format);
}

}  // namespace tessaro::can_gateway
