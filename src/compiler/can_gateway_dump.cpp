#include "compiler/can_gateway_dump.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "compiler/can_gateway_layout.hpp"
#include "compiler/dump_format.hpp"
#include "compiler/parameter_block_45.hpp"

namespace tessaro::can_gateway {

namespace {

namespace pb = parameter_block;

enum class Shown { Decimal, Hex, Octets };

struct WordView {
  std::size_t offset;  // within the block
  const char* name;
  std::uint32_t value;
  Shown shown;
};

std::string shownValue(const WordView& w) {
  switch (w.shown) {
    case Shown::Hex: return hex(w.value);
    case Shown::Octets:
      return std::to_string(w.value & 0xFF) + "." + std::to_string(w.value >> 8 & 0xFF) + "." +
             std::to_string(w.value >> 16 & 0xFF) + "." + std::to_string(w.value >> 24);
    case Shown::Decimal: break;
  }
  return std::to_string(w.value);
}

struct CanSlotView {
  std::size_t slot;
  std::uint32_t address, identifier, cycleTime, timeOut;
  std::uint8_t flags, dimension;
  std::array<std::uint16_t, 8> bytes;
};

struct J1939View {
  std::uint32_t address, identifier;
  std::uint8_t flags;
  std::uint16_t startByte, byteCount, dataOffset;
  std::uint32_t time;  // receive: OnReq_Time; transmit: OnTimer_Time
};

struct View {
  int type = 0;
  std::string name;
  std::size_t size = 0;
  std::size_t blockOffset = 0;
  std::vector<WordView> words;
  std::optional<std::uint32_t> storedChecksum, computedChecksum;
  std::vector<CanSlotView> canReceive, canTransmit;
  std::vector<J1939View> j1939Receive, j1939Transmit;
  bool j1939HasByteCount = true;  // type 6 transmit entries hold no byte count
  std::vector<std::string> problems;

  void problem(const std::string& p) { problems.push_back(name + ": " + p); }
};

// ---- names of the 45-word block (types 6 and 1006) ----

const char* blockWordName(int type, std::size_t i) {
  static const char* const names[pb::kWordCount] = {"J1939 bit rate (bit/s)",
                                                    "J1939 time-out (ms)",
                                                    "peer-to-peer",
                                                    "J1939 device address",
                                                    "fixed 10",
                                                    "CAN bit rate (bit/s)",
                                                    "reserved",
                                                    "reserved",
                                                    "reserved",
                                                    "reserved",
                                                    "J1939 receive entries",
                                                    "J1939 receive entries address",
                                                    "J1939 transmit entries",
                                                    "J1939 transmit entries address",
                                                    "unused count",
                                                    "unused address",
                                                    "unused count",
                                                    "unused address",
                                                    "unused count",
                                                    "unused address",
                                                    "unused count",
                                                    "unused address",
                                                    "unused count",
                                                    "unused address",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "identifier (fixed)",
                                                    "CAN receive slots",
                                                    "CAN receive slots address",
                                                    "CAN transmit slots",
                                                    "CAN transmit slots address",
                                                    "fixed 1442",
                                                    "fixed 1184",
                                                    "fixed 0x0CFFC400",
                                                    "fixed 0x0CFFB9C6",
                                                    "fixed 0x18FFC7C6",
                                                    "fixed 1000",
                                                    "fixed 1000"};
  if (type == kCustomType) {
    switch (i) {
      case pb::kReceiveCount:
      case pb::kTransmitCount: return "unused count";
      case pb::kReceiveAddress:
      case pb::kTransmitAddress: return "unused address";
      case pb::kCanReceiveCount:
      case pb::kCanTransmitCount: return "unused count";
      case pb::kCanReceiveAddress:
      case pb::kCanTransmitAddress: return "unused address";
      case pb::kCanReceiveId: return "CAN receive identifier";
      case pb::kCanTransmitId: return "CAN transmit identifier";
      case pb::kJ1939ReceiveId: return "J1939 receive identifier (bit 31: 29-bit)";
      case pb::kJ1939TransmitId1: return "first J1939 transmit identifier (bit 31: 29-bit)";
      case pb::kJ1939TransmitId2: return "second J1939 transmit identifier (bit 31: 29-bit)";
      case pb::kCanTimeout: return "CAN time-out (ms)";
      case pb::kCustomJ1939Timeout: return "J1939 time-out (ms)";
      default: break;
    }
  }
  return i < pb::kWordCount ? names[i] : "";
}

// Addresses and identifiers are shown in hexadecimal.
bool isHexWord(int type, std::size_t i) {
  return (i >= pb::kReceiveCount && i <= pb::kNodeGuardAddress && (i - pb::kReceiveCount) % 2 == 1) ||
         i == pb::kCanReceiveAddress || i == pb::kCanTransmitAddress ||
         (i >= pb::kJ1939ReceiveId && i <= pb::kJ1939TransmitId2) ||
         (type == kCustomType && (i == pb::kCanReceiveId || i == pb::kCanTransmitId));
}

// The 45-word block at `offset`: words, checksum, and every word the image
// does not take from the project against its reset value.
std::optional<pb::Words> decodeBlock(View& v, const std::vector<std::uint8_t>& bytes, std::size_t offset,
                                     bool (*fromProject)(std::size_t)) {
  const auto d = pb::read(bytes, offset);
  if (!d) {
    v.problem("no room for the parameter block at offset " + std::to_string(offset));
    return std::nullopt;
  }
  v.blockOffset = offset;
  for (std::size_t i = 0; i < pb::kWordCount; ++i)
    v.words.push_back(
        {4 * i, blockWordName(v.type, i), d->words[i], isHexWord(v.type, i) ? Shown::Hex : Shown::Decimal});
  v.storedChecksum = d->storedChecksum;
  v.computedChecksum = d->computedChecksum;
  if (d->storedChecksum != d->computedChecksum)
    v.problem("checksum " + std::to_string(d->storedChecksum) + " stored, " + std::to_string(d->computedChecksum) +
              " computed");
  if (d->strayByte) v.problem("block byte " + std::to_string(*d->strayByte) + " after the words is not 0");
  const pb::Words reset = pb::resetWords();
  for (std::size_t i = 0; i < pb::kWordCount; ++i)
    if (!fromProject(i) && d->words[i] != reset[i])
      v.problem("block word @" + std::to_string(4 * i) + " (" + blockWordName(v.type, i) + ") is " + hex(d->words[i]) +
                ", expected " + hex(reset[i]));
  return d->words;
}

void expectWord(View& v, std::size_t offset, const char* name, std::uint32_t found, std::uint32_t expected) {
  if (found != expected)
    v.problem("block word @" + std::to_string(offset) + " (" + name + ") is " + hex(found) + ", expected " +
              hex(expected));
}

// ---- slots ----

// The CAN slots at `at` (512 of them, device address `address`): those within
// the counts are shown, the others must be empty.
void decodeCanSlots(View& v, const BankReader& r, std::size_t at, std::uint32_t address, std::uint32_t rxCount,
                    std::uint32_t txCount) {
  for (std::size_t s = 0; s < 2 * kSlotsPerDirection; ++s, at += kSlotSize, address += kSlotSize) {
    CanSlotView c{s,
                  address,
                  r.u32(at),
                  r.u32(at + can_slot::kCycleTime),
                  r.u32(at + can_slot::kTimeOut),
                  static_cast<std::uint8_t>(r.u8(at + can_slot::kFlags)),
                  static_cast<std::uint8_t>(r.u8(at + can_slot::kDimension)),
                  {}};
    for (std::size_t k = 0; k < 8; ++k) c.bytes[k] = static_cast<std::uint16_t>(r.u16(at + can_slot::kBytes + 2 * k));
    const bool transmit = s >= kSlotsPerDirection;
    const std::size_t index = transmit ? s - kSlotsPerDirection : s;
    if (index < (transmit ? txCount : rxCount)) {
      (transmit ? v.canTransmit : v.canReceive).push_back(c);
      if (r.u8(at + 12) || r.u8(at + 15)) v.problem("CAN slot " + std::to_string(s) + " has bytes 12/15 not 0");
      for (std::size_t k = c.dimension; k < 8; ++k)
        if (c.bytes[k] != can_slot::kNoByte)
          v.problem("CAN slot " + std::to_string(s) + " has data byte " + std::to_string(k + 1) +
                    " past its dimension");
      continue;
    }
    bool empty = c.identifier == 0 && c.cycleTime == 0 && c.timeOut == 0 && r.u32(at + 12) == 0;
    for (std::uint16_t b : c.bytes) empty = empty && b == can_slot::kNoByte;
    if (!empty) v.problem("CAN slot " + std::to_string(s) + " is past the frame count but not empty");
  }
}

J1939View receiveAt(const BankReader& r, std::size_t at, std::uint32_t address) {
  return {address,
          r.u32(at + j1939_rx::kIdentifier),
          static_cast<std::uint8_t>(r.u8(at + j1939_rx::kFlags)),
          static_cast<std::uint16_t>(r.u16(at + j1939_rx::kStartByte)),
          static_cast<std::uint16_t>(r.u16(at + j1939_rx::kByteCount)),
          static_cast<std::uint16_t>(r.u16(at + j1939_rx::kDataOffset)),
          r.u32(at + j1939_rx::kOnReqTime)};
}

// Receive data offsets run over the byte counts of the frames before.
void checkRunningOffsets(View& v, const std::vector<J1939View>& frames, const char* what) {
  std::uint32_t expected = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].dataOffset != expected)
      v.problem(std::string(what) + " " + std::to_string(i + 1) + " has data offset " +
                std::to_string(frames[i].dataOffset) + ", expected " + std::to_string(expected));
    expected = (expected + frames[i].byteCount) & 0xFFFF;
  }
}

// ---- text and JSON ----

std::string identifierText(std::uint32_t id, bool priority) {
  std::ostringstream o;
  o << hex(id) << " (";
  if (priority)
    o << "priority " << (id >> 26) << ", data page " << ((id >> 24) & 3);
  else
    o << "data page " << (id >> 24);
  o << ", PGN " << hex((id >> 8) & 0xFFFF, 4) << ", source " << (id & 0xFF) << ")";
  return o.str();
}

std::string flagText(std::uint8_t f, const char* const names[3]) {
  std::string s;
  for (int b = 0; b < 3; ++b)
    if (f & (1u << b)) s += std::string(s.empty() ? "" : ", ") + names[b];
  return s.empty() ? "none" : s;
}
const char* const kRxFlags[3] = {"transport protocol", "cancel data", "on request"};
const char* const kTxFlags[3] = {"on request", "data change", "on timer"};

void textCanSlot(std::ostringstream& o, const CanSlotView& c, bool transmit) {
  o << "  CAN " << (transmit ? "transmit" : "receive") << " slot " << c.slot << " @" << hex(c.address)
    << ": identifier " << hex(c.identifier & ~can_slot::kExtended) << " ("
    << ((c.identifier & can_slot::kExtended) ? "29" : "11") << "-bit), " << unsigned(c.dimension) << " bytes [";
  for (std::size_t k = 0; k < 8; ++k) {
    o << (k ? " " : "");
    if (c.bytes[k] == can_slot::kNoByte)
      o << "-";
    else
      o << c.bytes[k];
  }
  o << "]";
  if (transmit) {
    o << ", flags " << hex(c.flags, 2) << " (" << ((c.flags & can_slot::kDataChange) ? "data change" : "")
      << ((c.flags & can_slot::kDataChange) && (c.flags & can_slot::kCyclic) ? ", " : "")
      << ((c.flags & can_slot::kCyclic) ? "cyclic" : "") << (c.flags ? "" : "none") << "), cycle " << c.cycleTime
      << " ms\n";
  } else {
    o << ", time-out " << c.timeOut << " ms\n";
  }
}

std::string dumpText(const View& v) {
  std::ostringstream o;
  o << v.name << ": " << v.size << " bytes, product type " << v.type << "\n";
  if (!v.words.empty()) o << "  parameter block at offset " << v.blockOffset << "\n";
  for (const WordView& w : v.words) {
    char line[200];
    std::snprintf(line, sizeof line, "  @%-4zu %-50s %s\n", w.offset, w.name, shownValue(w).c_str());
    o << line;
  }
  if (v.storedChecksum)
    o << "  checksum @2044: " << *v.storedChecksum << " stored, " << *v.computedChecksum << " computed, "
      << (*v.storedChecksum == *v.computedChecksum ? "ok" : "MISMATCH") << "\n";
  for (const CanSlotView& c : v.canReceive) textCanSlot(o, c, false);
  for (const CanSlotView& c : v.canTransmit) textCanSlot(o, c, true);
  for (std::size_t i = 0; i < v.j1939Receive.size(); ++i) {
    const J1939View& f = v.j1939Receive[i];
    o << "  J1939 receive frame " << i + 1 << " @" << hex(f.address) << ": identifier "
      << identifierText(f.identifier, false) << ", flags " << hex(f.flags, 2) << " (" << flagText(f.flags, kRxFlags)
      << "), start byte " << f.startByte << ", bytes " << f.byteCount << ", data offset " << f.dataOffset
      << ", request time " << f.time << " ms\n";
  }
  for (std::size_t i = 0; i < v.j1939Transmit.size(); ++i) {
    const J1939View& f = v.j1939Transmit[i];
    o << "  J1939 transmit frame " << i + 1 << " @" << hex(f.address) << ": identifier "
      << identifierText(f.identifier, true) << ", flags " << hex(f.flags, 2) << " (" << flagText(f.flags, kTxFlags)
      << ")";
    if (v.j1939HasByteCount) o << ", bytes " << f.byteCount;
    o << ", data offset " << f.dataOffset << ", timer " << f.time << " ms\n";
  }
  if (v.problems.empty()) o << "banks consistent\n";
  for (const std::string& p : v.problems) o << "PROBLEM: " << p << "\n";
  return o.str();
}

void jsonCanSlot(Json& j, const CanSlotView& c, bool transmit) {
  j.open('{')
      .field("slot", c.slot)
      .field("address", c.address)
      .field("identifier", c.identifier & ~can_slot::kExtended)
      .field("extended", (c.identifier & can_slot::kExtended) != 0)
      .field("dimension", c.dimension);
  j.key("bytes").open('[');
  for (std::size_t k = 0; k < c.dimension && k < 8; ++k) j.value(c.bytes[k]);
  j.close(']');
  if (transmit)
    j.field("data_change", (c.flags & can_slot::kDataChange) != 0)
        .field("cyclic", (c.flags & can_slot::kCyclic) != 0)
        .field("cycle_ms", c.cycleTime);
  else
    j.field("timeout_ms", c.timeOut);
  j.close('}');
}

void jsonJ1939(Json& j, const J1939View& f, bool transmit, bool byteCount) {
  j.open('{').field("address", f.address).field("identifier", f.identifier).field("flags", f.flags);
  if (!transmit) j.field("start_byte", f.startByte);
  if (!transmit || byteCount) j.field("byte_count", f.byteCount);
  j.field("data_offset", f.dataOffset).field(transmit ? "on_timer_ms" : "on_request_ms", f.time).close('}');
}

std::string dumpJson(const View& v) {
  Json j;
  j.open('{').field("product_type", static_cast<std::uint64_t>(v.type)).field("file", v.name).field("size", v.size);
  j.key("parameter_block").open('{').field("offset", v.blockOffset);
  j.key("words").open('[');
  for (const WordView& w : v.words)
    j.open('{').field("offset", w.offset).field("name", w.name).field("value", w.value).close('}');
  j.close(']');
  if (v.storedChecksum)
    j.key("checksum")
        .open('{')
        .field("stored", *v.storedChecksum)
        .field("computed", *v.computedChecksum)
        .field("ok", *v.storedChecksum == *v.computedChecksum)
        .close('}');
  j.close('}');
  j.key("can_receive").open('[');
  for (const CanSlotView& c : v.canReceive) jsonCanSlot(j, c, false);
  j.close(']').key("can_transmit").open('[');
  for (const CanSlotView& c : v.canTransmit) jsonCanSlot(j, c, true);
  j.close(']').key("j1939_receive").open('[');
  for (const J1939View& f : v.j1939Receive) jsonJ1939(j, f, false, true);
  j.close(']').key("j1939_transmit").open('[');
  for (const J1939View& f : v.j1939Transmit) jsonJ1939(j, f, true, v.j1939HasByteCount);
  j.close(']').key("problems").open('[');
  for (const std::string& p : v.problems) j.value(p);
  j.close(']').field("ok", v.problems.empty()).close('}');
  return j.text();
}

DumpReport report(const View& v, DumpFormat format) {
  return {format == DumpFormat::Json ? dumpJson(v) : dumpText(v), v.problems.empty()};
}

// The bank.bin among the inputs (the catalogue's only bank file of these types).
const BankInput* bankOf(const std::vector<BankInput>& banks, View& v, int type) {
  v.type = type;
  for (const BankInput& b : banks)
    if (b.bankFile == "bank.bin") {
      v.name = b.name;
      v.size = b.bytes.size();
      return &b;
    }
  v.name = "bank.bin";
  v.problem("not given");
  return nullptr;
}

// ---- per product type ----

bool setByType6(std::size_t i) {
  return i <= pb::kJ1939DeviceId || i == pb::kSecondBitRate || (i >= pb::kReceiveCount && i <= pb::kTransmitAddress) ||
         i == pb::kCanReceiveCount || i == pb::kCanTransmitCount;
}

bool setByType1006(std::size_t i) {
  return i == pb::kJ1939BitRate || i == pb::kSecondBitRate || (i >= pb::kCanReceiveId && i <= pb::kCustomJ1939Timeout);
}

void decodeType6(View& v, const std::vector<std::uint8_t>& bytes) {
  if (v.size < kType6EntriesOffset) {
    v.problem(std::to_string(v.size) + " bytes, at least " + std::to_string(kType6EntriesOffset) + " expected");
    return;
  }
  v.j1939HasByteCount = false;
  const auto w = decodeBlock(v, bytes, kType6BlockOffset, setByType6);
  if (!w) return;
  const std::uint32_t canRx = (*w)[pb::kCanReceiveCount], canTx = (*w)[pb::kCanTransmitCount];
  const std::uint32_t rx = (*w)[pb::kReceiveCount], tx = (*w)[pb::kTransmitCount];
  if (canRx > kSlotsPerDirection || canTx > kSlotsPerDirection) {
    v.problem("the CAN frame counts " + std::to_string(canRx) + " and " + std::to_string(canTx) + " exceed " +
              std::to_string(kSlotsPerDirection));
    return;
  }
  const BankReader r(bytes);
  decodeCanSlots(v, r, 0, kType6CanReceiveAddress, canRx, canTx);
  const std::uint32_t rxAddress = kBlockAddress + static_cast<std::uint32_t>(kType6EntriesOffset - kType6BlockOffset);
  const std::uint64_t txAddress = rxAddress + std::uint64_t{j1939_rx::kEntrySize} * rx;
  expectWord(v, 4 * pb::kReceiveAddress, "J1939 receive entries address", (*w)[pb::kReceiveAddress], rxAddress);
  expectWord(v, 4 * pb::kTransmitAddress, "J1939 transmit entries address", (*w)[pb::kTransmitAddress],
             static_cast<std::uint32_t>(txAddress));
  const std::uint64_t size =
      kType6EntriesOffset + std::uint64_t{j1939_rx::kEntrySize} * rx + std::uint64_t{j1939_tx::kEntrySize} * tx;
  if (size != v.size) {
    v.problem(std::to_string(v.size) + " bytes, but the block counts " + std::to_string(rx) + " receive and " +
              std::to_string(tx) + " transmit entries, which make " + std::to_string(size));
    return;
  }
  std::size_t at = kType6EntriesOffset;
  for (std::uint32_t i = 0; i < rx; ++i, at += j1939_rx::kEntrySize)
    v.j1939Receive.push_back(receiveAt(r, at, kBlockAddress + static_cast<std::uint32_t>(at - kType6BlockOffset)));
  for (std::uint32_t i = 0; i < tx; ++i, at += j1939_tx::kEntrySize) {
    J1939View f{kBlockAddress + static_cast<std::uint32_t>(at - kType6BlockOffset),
                r.u32(at),
                static_cast<std::uint8_t>(r.u8(at + j1939_tx::kFlags)),
                0,
                8,
                static_cast<std::uint16_t>(r.u16(at + j1939_tx::kEntryDataOffset)),
                r.u32(at + j1939_tx::kEntryOnTimerTime)};
    if (f.dataOffset != 8 * i)
      v.problem("J1939 transmit entry " + std::to_string(i + 1) + " has data offset " + std::to_string(f.dataOffset) +
                ", expected " + std::to_string(8 * i));
    v.j1939Transmit.push_back(f);
  }
  checkRunningOffsets(v, v.j1939Receive, "J1939 receive entry");
}

void decodeType10(View& v, const std::vector<std::uint8_t>& bytes) {
  if (v.size != kType10Size) {
    v.problem(std::to_string(v.size) + " bytes, expected " + std::to_string(kType10Size));
    return;
  }
  const BankReader r(bytes);
  const std::size_t b = kType10BlockOffset;
  v.blockOffset = b;
  struct Field {
    std::size_t offset;
    const char* name;
    int width;  // 1 (four octets shown as one word), 2 or 4
    Shown shown;
    std::optional<std::uint32_t> fixed;
  };
  using namespace block10;
  const Field fields[] = {
      {kJ1939BitRate, "J1939 bit rate (bit/s)", 4, Shown::Decimal, {}},
      {kCanBitRate, "CAN bit rate (bit/s)", 4, Shown::Decimal, {}},
      {kFixed9600a, "fixed 9600", 4, Shown::Decimal, 9600},
      {kFixedOne, "fixed 1", 4, Shown::Decimal, 1},
      {kIpAddress, "IP address", 4, Shown::Octets, {}},
      {kSubnetMask, "subnet mask", 4, Shown::Octets, {}},
      {kGateway, "default gateway", 4, Shown::Octets, {}},
      {kPort10000, "fixed 10000", 2, Shown::Decimal, 10000},
      {kPort10001a, "fixed 10001", 2, Shown::Decimal, 10001},
      {kPort10001b, "fixed 10001", 2, Shown::Decimal, 10001},
      {kFixed9600b, "fixed 9600", 4, Shown::Decimal, 9600},
      {kJ1939ReceiveCount, "J1939 receive frames", 4, Shown::Decimal, {}},
      {kJ1939TransmitCount, "J1939 transmit frames", 4, Shown::Decimal, {}},
      {kPeerToPeer, "peer-to-peer", 4, Shown::Decimal, {}},
      {kCanReceiveAddress, "CAN receive slots address", 4, Shown::Hex, kType10Address},
      {kCanTransmitAddress, "CAN transmit slots address", 4, Shown::Hex, kType10Address + kDirectionSize},
      {kCanReceiveCount, "CAN receive frames", 4, Shown::Decimal, {}},
      {kCanTransmitCount, "CAN transmit frames", 4, Shown::Decimal, {}},
      {kJ1939ReceiveAddress, "J1939 receive slots address", 4, Shown::Hex, kType10Address + kType10J1939Offset},
      {kJ1939TransmitAddress, "J1939 transmit slots address", 4, Shown::Hex,
       kType10Address + kType10J1939Offset + kDirectionSize},
      {kJ1939DeviceId, "J1939 device address", 4, Shown::Decimal, {}},
      {kJ1939Timeout, "J1939 time-out (ms)", 4, Shown::Decimal, {}},
  };
  std::array<bool, kType10ChecksumOffset> described{};
  for (const Field& f : fields) {
    const std::uint32_t value = f.width == 2 ? r.u16(b + f.offset) : r.u32(b + f.offset);
    v.words.push_back({f.offset, f.name, value, f.shown});
    for (int k = 0; k < f.width; ++k) described[f.offset + static_cast<std::size_t>(k)] = true;
    if (f.fixed) expectWord(v, f.offset, f.name, value, *f.fixed);
  }
  std::uint32_t sum = 0;
  std::optional<std::size_t> stray;
  for (std::size_t i = 0; i < kType10ChecksumOffset; ++i) {
    sum += bytes[b + i];
    if (!described[i] && bytes[b + i] != 0 && !stray) stray = i;
  }
  if (stray) v.problem("block byte " + std::to_string(*stray) + " is not 0");
  v.storedChecksum = r.u32(b + kType10ChecksumOffset);
  v.computedChecksum = sum;
  if (*v.storedChecksum != sum)
    v.problem("checksum " + std::to_string(*v.storedChecksum) + " stored, " + std::to_string(sum) + " computed");

  const std::uint32_t canRx = r.u32(b + kCanReceiveCount), canTx = r.u32(b + kCanTransmitCount);
  const std::uint32_t rx = r.u32(b + kJ1939ReceiveCount), tx = r.u32(b + kJ1939TransmitCount);
  if (canRx > kSlotsPerDirection || canTx > kSlotsPerDirection || rx > kSlotsPerDirection || tx > kSlotsPerDirection) {
    v.problem("a frame count exceeds " + std::to_string(kSlotsPerDirection));
    return;
  }
  decodeCanSlots(v, r, 0, kType10Address, canRx, canTx);
  for (std::size_t s = 0; s < 2 * kSlotsPerDirection; ++s) {
    const std::size_t at = kType10J1939Offset + s * kSlotSize;
    const std::uint32_t address = kType10Address + static_cast<std::uint32_t>(at);
    const bool transmit = s >= kSlotsPerDirection;
    const std::size_t index = transmit ? s - kSlotsPerDirection : s;
    bool tailZero = true;
    for (std::size_t k = 16; k < kSlotSize; ++k) tailZero = tailZero && r.u8(at + k) == 0;
    if (index >= (transmit ? tx : rx)) {
      bool empty = tailZero;
      for (std::size_t k = 0; k < 16; ++k) empty = empty && r.u8(at + k) == 0;
      if (!empty) v.problem("J1939 slot " + std::to_string(s) + " is past the frame count but not empty");
      continue;
    }
    if (!tailZero) v.problem("J1939 slot " + std::to_string(s) + " has bytes 16 to 31 not 0");
    if (transmit)
      v.j1939Transmit.push_back({address, r.u32(at), static_cast<std::uint8_t>(r.u8(at + j1939_tx::kFlags)), 0,
                                 static_cast<std::uint16_t>(r.u16(at + j1939_tx::kSlotByteCount)),
                                 static_cast<std::uint16_t>(r.u16(at + j1939_tx::kSlotDataOffset)),
                                 r.u32(at + j1939_tx::kSlotOnTimerTime)});
    else
      v.j1939Receive.push_back(receiveAt(r, at, address));
  }
  checkRunningOffsets(v, v.j1939Receive, "J1939 receive slot");
  checkRunningOffsets(v, v.j1939Transmit, "J1939 transmit slot");
}

}  // namespace

DumpReport dumpCanBank(const std::vector<BankInput>& banks, DumpFormat format) {
  View v;
  if (const BankInput* b = bankOf(banks, v, kCanType)) decodeType6(v, b->bytes);
  return report(v, format);
}

DumpReport dumpCustomBank(const std::vector<BankInput>& banks, DumpFormat format) {
  View v;
  if (const BankInput* b = bankOf(banks, v, kCustomType)) {
    if (v.size != pb::kBlockSize)
      v.problem(std::to_string(v.size) + " bytes, expected " + std::to_string(pb::kBlockSize));
    else
      decodeBlock(v, b->bytes, 0, setByType1006);
  }
  return report(v, format);
}

DumpReport dumpEthernetBank(const std::vector<BankInput>& banks, DumpFormat format) {
  View v;
  if (const BankInput* b = bankOf(banks, v, kEthernetType)) decodeType10(v, b->bytes);
  return report(v, format);
}

}  // namespace tessaro::can_gateway
