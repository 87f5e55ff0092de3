/*
 * Gives the field tables of the TCP gateways' bank files: bank.bin's parameter block, transmit
 * frame slots and map slots, then, for product type 7, the settings of bank_pg.bin, the identifier
 * used by both packed images and bank_data.bin's three record kinds. Each function builds its
 * EntryLayout once as a function-local static and hands out a reference, so every caller shares
 * one table. A field pairs an offset, a width, a printed name and optionally a display style with
 * the member it fills, and the dump reads through these tables. Offsets in bank.bin's block count
 * from the block's start, those of the records from the record's start.
 */
#include "compiler/modbus_slave_tcp_layout.hpp"

namespace tessaro::modbus_slave_tcp {

// The block starts at kParameterBlockAt, 81920 in the file; its checksum word ends at 81920 + 2044
// + 4 = 83968, the end of bank.bin.
const EntryLayout<ParameterBlock>& parameterLayout() {
  using P = ParameterBlock;
  using enum FieldShown;
  // Several values appear twice: 9600 and 8 at 12 and 16 and again at 60 and 64, and the TCP port
  // at 54 and 56. Each copy has its own member, so a file whose copies differ shows both values.
  static const EntryLayout<P> layout(
      kParameterBlockSize,
      {
          {{0, 4, "J1939 bit rate, bit/s"}, &P::j1939BitRate},
          {{12, 4, "fixed 9600"}, &P::fixed9600},
          {{16, 2, "fixed 8"}, &P::fixed8},
          {{28, 4, "J1939 device address"}, &P::deviceId},
          {{40, 4, "IP address", Octets}, &P::ipAddress},
          {{44, 4, "subnet mask", Octets}, &P::subnetMask},
          {{48, 4, "gateway", Octets}, &P::gateway},
          {{52, 2, "fixed 10000"}, &P::fixed10000},
          {{54, 2, "TCP port"}, &P::port},
          {{56, 2, "TCP port again"}, &P::portCopy},
          {{60, 4, "fixed 9600"}, &P::fixed9600b},
          {{64, 2, "fixed 8"}, &P::fixed8b},
          {{144, 4, "receive frames"}, &P::receiveCount},
          {{148, 4, "transmit frames"}, &P::transmitCount},
          {{152, 4, "flags (1 peer-to-peer, 2 FECA filter)", Hex}, &P::flags},
          {{204, 4, "receive frame slots address", Hex}, &P::receiveAddress},
          {{208, 4, "transmit frame slots address", Hex}, &P::transmitAddress},
          {{252, 4, "Modbus register time-out"}, &P::modRegTimeout},
          {{256, 4, "FECA time-out"}, &P::fecaTimeout},
          {{260, 4, "receive map entries"}, &P::receiveMapCount},
          {{264, 4, "transmit map entries"}, &P::transmitMapCount},
          {{268, 4, "receive map slots address", Hex}, &P::receiveMapAddress},
          {{272, 4, "transmit map slots address", Hex}, &P::transmitMapAddress},
          {{276, 4, "J1939 time-out, ms"}, &P::j1939TimeoutMs},
          {{kChecksumOffset, 4, "checksum"}, &P::checksum},  // the sum of the block's bytes before it
      });
  return layout;
}

const EntryLayout<TransmitFrame>& transmitFrameLayout() {
  using T = TransmitFrame;
  // Of the 32-byte slot only bytes 0–4, 8–11 and 16–19 are named; the flags take one byte and the
  // timer four bytes at 16.
  static const EntryLayout<T> layout(
      kFrameEntrySize, {
                           {{0, 4, "identifier", FieldShown::Hex}, &T::identifier},
                           {{4, 1, "flags (1 on request, 2 data change, 4 timer)", FieldShown::Hex}, &T::flags},
                           {{8, 2, "byte count"}, &T::byteCount},
                           {{10, 2, "data offset"}, &T::dataOffset},
                           {{16, 4, "timer, ms"}, &T::onTimerTime},
                       });
  return layout;
}

const EntryLayout<MapEntry>& mapLayout() {
  using M = MapEntry;
  // The 8-byte slot is fully covered by four 2-byte fields and serves both directions; the frame
  // is shown in hex because a transmit entry carries the send-on-write bit 15 in it, e.g. 0x8002.
  static const EntryLayout<M> layout(kMapEntrySize,
                                     {
                                         {{0, 2, "Modbus register"}, &M::index},
                                         {{2, 2, "frame (bit 15: send on write)", FieldShown::Hex}, &M::frame},
                                         {{4, 2, "high byte position"}, &M::hiPosition},
                                         {{6, 2, "low byte position"}, &M::loPosition},
                                     });
  return layout;
}

const EntryLayout<PgSettings>& pgSettingsLayout() {
  using S = PgSettings;
  using enum FieldShown;
  // Fields are packed without alignment and end at 85 + 2 = 87, the settings size; the eight
  // deleted words cover 19–50, the 32 bytes of kDeletedFramesBytes, and bytes 51–59, before the
  // FECA filter, belong to no field.
  static const EntryLayout<S> layout(
      kPgSettingsSize, {
                           {{0, 1, "CAN bit-rate code + 1"}, &S::bitRateCode},
                           {{1, 1, "data time-out"}, &S::dataTimeout},
                           {{2, 2, "Modbus register time-out"}, &S::modRegTimeout},
                           {{4, 1, "peer-to-peer"}, &S::peerToPeer},
                           {{5, 4, "IP address", Octets}, &S::ipAddress},
                           {{9, 4, "subnet mask", Octets}, &S::subnetMask},
                           {{13, 2, "TCP port"}, &S::port},
                           {{15, 2, "receive frames"}, &S::receiveRows},
                           {{17, 2, "receive map records"}, &S::receiveMapRows},
                           {{19, 4, "deleted frames 1-32 (bit map)", Hex}, &S::deleted0},
                           {{23, 4, "deleted frames 33-64", Hex}, &S::deleted1},
                           {{27, 4, "deleted frames 65-96", Hex}, &S::deleted2},
                           {{31, 4, "deleted frames 97-128", Hex}, &S::deleted3},
                           {{35, 4, "deleted frames 129-160", Hex}, &S::deleted4},
                           {{39, 4, "deleted frames 161-192", Hex}, &S::deleted5},
                           {{43, 4, "deleted frames 193-224", Hex}, &S::deleted6},
                           {{47, 4, "deleted frames 225-256", Hex}, &S::deleted7},
                           {{60, 1, "FECA filter"}, &S::fecaFilter},
                           {{61, 2, "FECA time-out"}, &S::fecaTimeout},
                           {{63, 2, "transmit frames"}, &S::transmitRows},
                           {{65, 2, "transmit map records"}, &S::transmitMapRows},
                           {{67, 1, "write J1939 on request"}, &S::writeJ1939},
                           {{68, 1, "send frame every"}, &S::sendFrameEvery},
                           {{69, 2, "send frame delay, ms"}, &S::sendFrameDelay},
                           {{71, 4, "gateway", Octets}, &S::gateway},
                           {{75, 1, "gateway enabled"}, &S::gatewayEnable},
                           {{76, 1, "Modbus functions 1, 2, 5, 15"}, &S::functionEnable},
                           {{77, 1, "write registers in read mode"}, &S::writeInRead},
                           {{78, 1, "remote request"}, &S::remoteRequest},
                           {{79, 2, "remote request: priority and destination"}, &S::rtrPriorityDestination},
                           {{81, 2, "remote request: PGN 1"}, &S::rtrPgn1},
                           {{83, 2, "remote request: PGN 2"}, &S::rtrPgn2},
                           {{85, 2, "remote request: source address"}, &S::rtrSourceAddress},
                       });
  return layout;
}

const EntryLayout<Identifier>& identifierLayout() {
  // One 4-byte field sized by kTransmitIdSize; the same layout reads the receive list of
  // bank_pg.bin, whose entries are also 4 bytes.
  static const EntryLayout<Identifier> layout(kTransmitIdSize,
                                              {{{0, 4, "identifier", FieldShown::Hex}, &Identifier::value}});
  return layout;
}

const EntryLayout<ReceiveRecord>& receiveRecordLayout() {
  using R = ReceiveRecord;
  // The seven fields fill all 11 bytes with no gap: 1 + 2 + 1 + 1 + 2 + 2 + 2.
  static const EntryLayout<R> layout(kReceiveRecordSize, {
                                                             {{0, 1, "data page"}, &R::dataPage},
                                                             {{1, 2, "PGN"}, &R::pgn},
                                                             {{3, 1, "source address"}, &R::source},
                                                             {{4, 1, "multi-frame"}, &R::multiFrame},
                                                             {{5, 2, "start byte"}, &R::startByte},
                                                             {{7, 2, "byte count"}, &R::byteCount},
                                                             {{9, 2, "data offset"}, &R::dataOffset},
                                                         });
  return layout;
}

const EntryLayout<ReceiveMapRecord>& receiveMapRecordLayout() {
  using R = ReceiveMapRecord;
  // Names its frame by that frame's data offset, rather than by index as bank.bin's map slot does.
  static const EntryLayout<R> layout(kReceiveMapRecordSize, {
                                                                {{0, 2, "Modbus register"}, &R::index},
                                                                {{2, 2, "frame data offset"}, &R::frameDataOffset},
                                                                {{4, 2, "high byte"}, &R::hiPart},
                                                                {{6, 2, "low byte"}, &R::loPart},
                                                            });
  return layout;
}

const EntryLayout<TransmitMapRecord>& transmitMapRecordLayout() {
  using R = TransmitMapRecord;
  // Five bytes: a one-byte frame number, one-based in the dump's check, and both byte positions in
  // one byte as high × 16 + low, so high 3 and low 5 pack to 53.
  static const EntryLayout<R> layout(kTransmitMapRecordSize,
                                     {
                                         {{0, 2, "Modbus register"}, &R::index},
                                         {{2, 1, "frame"}, &R::frame},
                                         {{3, 1, "packed bytes (high x 16 + low)"}, &R::packedBytes},
                                         {{4, 1, "write J1939"}, &R::writeJ1939},
                                     });
  return layout;
}

}  // namespace tessaro::modbus_slave_tcp
