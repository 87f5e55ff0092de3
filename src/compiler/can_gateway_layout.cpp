/*
 * Describes, for the dumps, where each field of the gateway banks lies, how many bytes it takes,
 * its name and how it is shown. blockLayout builds a plain Layout of the 45-word block, naming
 * each word by its index and the product type. Each EntryLayout function builds its table once, on
 * first call, and returns the same object after that. These tables map byte offsets within a slot,
 * entry or block to members of the decoded structs; the dump both reads values through them and
 * shows their fields.
 */
#include "compiler/can_gateway_layout.hpp"

#include "compiler/parameter_block_45.hpp"

namespace tessaro::can_gateway {

namespace {

namespace pb = parameter_block;

// ---- names of the 45-word block (types 6 and 1006) ----

const char* blockWordName(int type, std::size_t i) {
  // The names in word-index order, as type 6 reads the block; word i lies at byte 4 * i. There
  // must be kWordCount entries.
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
  // For type 1006 the count and address words that type 6 uses are unused, and some later words
  // get their own meanings. Any index not listed keeps the common name.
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
  // An index outside the block gets an empty name.
  return i < pb::kWordCount ? names[i] : "";
}

// Addresses and identifiers are shown in hexadecimal.
bool isHexWord(int type, std::size_t i) {
  // From the receive count to the node guard address, counts and addresses alternate. The odd
  // steps are addresses: kReceiveCount + 1 is hexadecimal, kReceiveCount + 2 is decimal. The CAN
  // slot addresses and the J1939 identifiers are hexadecimal too, and for type 1006 the CAN
  // identifiers as well.
  return (i >= pb::kReceiveCount && i <= pb::kNodeGuardAddress && (i - pb::kReceiveCount) % 2 == 1) ||
         i == pb::kCanReceiveAddress || i == pb::kCanTransmitAddress ||
         (i >= pb::kJ1939ReceiveId && i <= pb::kJ1939TransmitId2) ||
         (type == kCustomType && (i == pb::kCanReceiveId || i == pb::kCanTransmitId));
}

// A data byte holding kNoByte is explained as "none"; any other value gets no explanation.
std::string explainNoByte(std::uint32_t v) { return v == can_slot::kNoByte ? "none" : ""; }

}  // namespace

// Entry i of the result is word i, at byte 4 * i, and the checksum is appended after all the
// words. decodeBlock and decodeType6 index this layout by word index, so the words must stay in
// index order before the checksum.
Layout blockLayout(int type) {
  Layout l;
  for (std::size_t i = 0; i < pb::kWordCount; ++i)
    l.push_back({4 * i, 4, blockWordName(type, i), isHexWord(type, i) ? FieldShown::Hex : FieldShown::Decimal});
  l.push_back({pb::kChecksumOffset, 4, "checksum"});
  return l;
}

const EntryLayout<CanSlot>& canSlotLayout() {
  using S = CanSlot;
  using enum FieldShown;
  // The lambda runs once, at the first call, so the eight data byte fields can be added in a loop.
  static const EntryLayout<S> layout = [] {
    std::vector<EntryLayout<S>::Member> m = {
        {{can_slot::kIdentifier, 4, "identifier (bit 31: 29-bit)", Hex, explainCanIdentifier}, &S::identifier},
        {{can_slot::kCycleTime, 4, "cycle time (ms), transmit"}, &S::cycleTime},
        {{can_slot::kTimeOut, 4, "time-out (ms), receive"}, &S::timeOut},
        {{can_slot::kFlags, 1, "flags (2 data change, 4 cyclic)", Hex}, &S::flags},
        {{can_slot::kDimension, 1, "dimension"}, &S::dimension},
    };
    // The eight data bytes take 2 bytes each from kBytes, so data byte 3 lies at kBytes + 4. Their
    // members come from kCanSlotBytes in the same order.
    for (std::size_t k = 0; k < 8; ++k)
      m.push_back({{can_slot::kBytes + 2 * k, 2, "data byte " + std::to_string(k + 1), Decimal, explainNoByte},
                   kCanSlotBytes[k]});
    return EntryLayout<S>(kSlotSize, std::move(m));
  }();
  return layout;
}

const EntryLayout<J1939Transmit>& j1939TransmitEntryLayout() {
  using T = J1939Transmit;
  using enum FieldShown;
  // A type 6 transmit entry has no byte-count field, and decodeType6 checks its data offset
  // against 8 per entry instead.
  static const EntryLayout<T> layout(
      j1939_tx::kEntrySize,
      {
          {{j1939_tx::kIdentifier, 4, "identifier", Hex, explainJ1939Identifier}, &T::identifier},
          {{j1939_tx::kFlags, 1, "flags (1 on request, 2 data change, 4 on timer)", Hex}, &T::flags},
          {{j1939_tx::kEntryDataOffset, 2, "data offset"}, &T::dataOffset},
          {{j1939_tx::kEntryOnTimerTime, 4, "timer (ms)"}, &T::onTimerTime},
      });
  return layout;
}

const EntryLayout<J1939Transmit>& j1939TransmitSlotLayout() {
  using T = J1939Transmit;
  using enum FieldShown;
  // A type 10 transmit slot is kSlotSize long and shares the identifier and flags offsets of the
  // entry. It adds a byte count, and its data offset and timer lie at their own slot offsets.
  static const EntryLayout<T> layout(
      kSlotSize, {
                     {{j1939_tx::kIdentifier, 4, "identifier", Hex, explainJ1939Identifier}, &T::identifier},
                     {{j1939_tx::kFlags, 1, "flags (1 on request, 2 data change, 4 on timer)", Hex}, &T::flags},
                     {{j1939_tx::kSlotByteCount, 2, "bytes"}, &T::byteCount},
                     {{j1939_tx::kSlotDataOffset, 2, "data offset"}, &T::dataOffset},
                     {{j1939_tx::kSlotOnTimerTime, 4, "timer (ms)"}, &T::onTimerTime},
                 });
  return layout;
}

const EntryLayout<Block10>& block10Layout() {
  using B = Block10;
  using enum FieldShown;
  using namespace block10;
  // The extent is kType10ChecksumOffset, where decodeType10 puts the checksum field it appends.
  // The fields marked fixed here, with the four table addresses, are those decodeType10 compares
  // with a fresh Block10. The IP, mask and gateway words are shown as octets.
  static const EntryLayout<B> layout(
      kType10ChecksumOffset,
      {
          {{kJ1939BitRate, 4, "J1939 bit rate (bit/s)"}, &B::j1939BitRate},
          {{kCanBitRate, 4, "CAN bit rate (bit/s)"}, &B::canBitRate},
          {{kFixed9600a, 4, "fixed 9600"}, &B::fixed9600a},
          {{kFixedOne, 4, "fixed 1"}, &B::fixedOne},
          {{kIpAddress, 4, "IP address", Octets}, &B::ip},
          {{kSubnetMask, 4, "subnet mask", Octets}, &B::mask},
          {{kGateway, 4, "default gateway", Octets}, &B::gateway},
          {{kPort10000, 2, "fixed 10000"}, &B::port10000},
          {{kPort10001a, 2, "fixed 10001"}, &B::port10001a},
          {{kPort10001b, 2, "fixed 10001"}, &B::port10001b},
          {{kFixed9600b, 4, "fixed 9600"}, &B::fixed9600b},
          {{kJ1939ReceiveCount, 4, "J1939 receive frames"}, &B::j1939ReceiveCount},
          {{kJ1939TransmitCount, 4, "J1939 transmit frames"}, &B::j1939TransmitCount},
          {{kPeerToPeer, 4, "peer-to-peer"}, &B::peerToPeer},
          {{kCanReceiveAddress, 4, "CAN receive slots address", Hex}, &B::canReceiveAddress},
          {{kCanTransmitAddress, 4, "CAN transmit slots address", Hex}, &B::canTransmitAddress},
          {{kCanReceiveCount, 4, "CAN receive frames"}, &B::canReceiveCount},
          {{kCanTransmitCount, 4, "CAN transmit frames"}, &B::canTransmitCount},
          {{kJ1939ReceiveAddress, 4, "J1939 receive slots address", Hex}, &B::j1939ReceiveAddress},
          {{kJ1939TransmitAddress, 4, "J1939 transmit slots address", Hex}, &B::j1939TransmitAddress},
          {{kJ1939DeviceId, 4, "J1939 device address"}, &B::deviceId},
          {{kJ1939Timeout, 4, "J1939 time-out (ms)"}, &B::timeoutMs},
      });
  return layout;
}

}  // namespace tessaro::can_gateway
