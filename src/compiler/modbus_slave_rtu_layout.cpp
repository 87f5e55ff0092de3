/*
 * Describes where each value of the RTU gateway's bank.bin sits: the parameter block, the receive
 * and transmit frame entries and the two kinds of map entry. Each function builds its EntryLayout
 * once, as a function-local static, and returns a reference that every caller shares. A field
 * pairs an offset, a width, a printed name and optionally a display style with the struct member
 * it fills, so one table serves both reading a file for the dump and packing entries through
 * packEntries. The frame and map structs serve both directions; which members a direction uses
 * depends only on which fields its layout lists.
 */
#include "compiler/modbus_slave_rtu_layout.hpp"

namespace tessaro::modbus_slave_rtu {

const EntryLayout<ParameterBlock>& parameterLayout() {
  using P = ParameterBlock;
  using enum FieldShown;
  // Offsets left out, such as 16–19 and 24–27, belong to no member; the fixed words are listed
  // like any other, their values coming from ParameterBlock's defaults.
  static const EntryLayout<P> layout(
      kParameterBlockSize, {
                               {{0, 4, "J1939 bit rate (bit/s)"}, &P::j1939BitRate},
                               {{4, 4, "J1939 bit rate (copy)"}, &P::j1939BitRateCopy},
                               {{8, 4, "Modbus baud rate"}, &P::modbusBaudRate},
                               {{12, 4, "Modbus parity (0 none, 1 odd, 2 even)"}, &P::modbusParity},
                               {{20, 4, "Modbus slave address"}, &P::modbusAddress},
                               {{28, 4, "fixed"}, &P::fixed1000},
                               {{52, 4, "fixed"}, &P::fixed1},
                               {{104, 4, "fixed"}, &P::fixed2},
                               {{112, 4, "fixed"}, &P::fixed255},
                               {{116, 4, "J1939 time-out"}, &P::j1939Timeout},
                               {{120, 4, "Modbus register time-out"}, &P::modRegTimeout},
                               {{124, 4, "J1939 flags (bit 0 peer-to-peer, bit 1 remote request)"}, &P::j1939Flags},
                               {{128, 4, "remote request: priority and destination"}, &P::rtrPriorityDestination},
                               {{132, 4, "remote request: first PGN"}, &P::rtrPgn1},
                               {{136, 4, "remote request: second PGN"}, &P::rtrPgn2},
                               {{140, 4, "remote request: source address"}, &P::rtrSourceAddress},
                               {{144, 4, "receive frames"}, &P::receiveCount},
                               {{148, 4, "transmit frames"}, &P::transmitCount},
                               {{152, 4, "receive map entries"}, &P::receiveMapCount},
                               {{156, 4, "transmit map entries"}, &P::transmitMapCount},
                               {{160, 4, "receive frame entries address", Hex}, &P::receiveAddress},
                               {{164, 4, "transmit frame entries address", Hex}, &P::transmitAddress},
                               {{168, 4, "receive map entries address", Hex}, &P::receiveMapAddress},
                               {{172, 4, "transmit map entries address", Hex}, &P::transmitMapAddress},
                               {{kChecksumOffset, 4, "checksum"}, &P::checksum},  // the sum of the bytes before it
                           });
  return layout;
}

using F = FrameEntry;
using M = MapEntry;

// Bytes 8–9 and 13–15 are named by no field, and a receive entry has no period.
const EntryLayout<FrameEntry>& receiveFrameLayout() {
  static const EntryLayout<F> layout(
      kFrameEntrySize, {
                           {{0, 4, "identifier", FieldShown::Hex}, &F::identifier},
                           {{4, 2, "start byte"}, &F::startByte},
                           {{6, 2, "byte count"}, &F::byteCount},
                           {{10, 2, "data offset"}, &F::dataOffset},
                           {{12, 1, "flags (1 transport protocol, 2 cancel data)", FieldShown::Hex}, &F::flags},
                       });
  return layout;
}

// Identifier, byte count and data offset sit where a receive entry has them, but bytes 4–5 carry
// nothing, 8–9 hold the period, and byte 12 holds the transmission mode rather than receive flags.
const EntryLayout<FrameEntry>& transmitFrameLayout() {
  static const EntryLayout<F> layout(kFrameEntrySize,
                                     {
                                         {{0, 4, "identifier", FieldShown::Hex}, &F::identifier},
                                         {{6, 2, "byte count"}, &F::byteCount},
                                         {{8, 2, "send period, ms"}, &F::period},
                                         {{10, 2, "data offset"}, &F::dataOffset},
                                         {{12, 1, "transmission (4 on data change, 8 timed)"}, &F::flags},
                                     });
  return layout;
}

namespace {

// The fields of a receive map entry; a transmit map entry adds two.
std::vector<EntryLayout<M>::Member> receiveMapFields() {
  // Four 2-byte fields cover bytes 0–7 of the 12-byte entry; a receive entry leaves 8–11 unnamed.
  return {
      {{0, 2, "Modbus register"}, &M::index},
      {{2, 2, "high byte"}, &M::hiPart},
      {{4, 2, "low byte"}, &M::loPart},
      {{6, 2, "frame data offset"}, &M::dataOffset},
  };
}

}  // namespace

const EntryLayout<MapEntry>& receiveMapLayout() {
  static const EntryLayout<M> layout(kMapEntrySize, receiveMapFields());
  return layout;
}

const EntryLayout<MapEntry>& transmitMapLayout() {
  // Built from the receive fields so the first eight bytes match in both directions; the two
  // one-byte additions sit at 8 and 9, leaving 10–11 unnamed.
  static const EntryLayout<M> layout = [] {
    std::vector<EntryLayout<M>::Member> fields = receiveMapFields();
    fields.push_back({{8, 1, "send on write"}, &M::sendOnWrite});
    fields.push_back({{9, 1, "frame"}, &M::frame});
    return EntryLayout<M>(kMapEntrySize, std::move(fields));
  }();
  return layout;
}

}  // namespace tessaro::modbus_slave_rtu
