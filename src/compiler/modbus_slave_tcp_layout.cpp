#include "compiler/modbus_slave_tcp_layout.hpp"

namespace tessaro::modbus_slave_tcp {

const EntryLayout<ParameterBlock>& parameterLayout() {
  using P = ParameterBlock;
  using enum FieldShown;
  static const EntryLayout<P> layout(
      kChecksumOffset, {
                           {{param::J1939BitRate, 4, "J1939 bit rate, bit/s"}, &P::j1939BitRate},
                           {{param::Fixed9600, 4, "fixed 9600"}, &P::fixed9600},
                           {{param::Fixed8, 2, "fixed 8"}, &P::fixed8},
                           {{param::DeviceId, 4, "J1939 device address"}, &P::deviceId},
                           {{param::IpAddress, 4, "IP address", Octets}, &P::ipAddress},
                           {{param::SubnetMask, 4, "subnet mask", Octets}, &P::subnetMask},
                           {{param::Gateway, 4, "gateway", Octets}, &P::gateway},
                           {{param::Fixed10000, 2, "fixed 10000"}, &P::fixed10000},
                           {{param::Port, 2, "TCP port"}, &P::port},
                           {{param::PortCopy, 2, "TCP port again"}, &P::portCopy},
                           {{param::Fixed9600b, 4, "fixed 9600"}, &P::fixed9600b},
                           {{param::Fixed8b, 2, "fixed 8"}, &P::fixed8b},
                           {{param::ReceiveCount, 4, "receive frames"}, &P::receiveCount},
                           {{param::TransmitCount, 4, "transmit frames"}, &P::transmitCount},
                           {{param::Flags, 4, "flags (1 peer-to-peer, 2 FECA filter)", Hex}, &P::flags},
                           {{param::ReceiveAddress, 4, "receive frame slots address", Hex}, &P::receiveAddress},
                           {{param::TransmitAddress, 4, "transmit frame slots address", Hex}, &P::transmitAddress},
                           {{param::ModRegTimeout, 4, "Modbus register time-out"}, &P::modRegTimeout},
                           {{param::FecaTimeout, 4, "FECA time-out"}, &P::fecaTimeout},
                           {{param::ReceiveMapCount, 4, "receive map entries"}, &P::receiveMapCount},
                           {{param::TransmitMapCount, 4, "transmit map entries"}, &P::transmitMapCount},
                           {{param::ReceiveMapAddress, 4, "receive map slots address", Hex}, &P::receiveMapAddress},
                           {{param::TransmitMapAddress, 4, "transmit map slots address", Hex}, &P::transmitMapAddress},
                           {{param::J1939TimeoutMs, 4, "J1939 time-out, ms"}, &P::j1939TimeoutMs},
                       });
  return layout;
}

const Field& checksumField() {
  static const Field field{kChecksumOffset, 4, "checksum"};
  return field;
}

const EntryLayout<TransmitFrame>& transmitFrameLayout() {
  using T = TransmitFrame;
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
  static const EntryLayout<S> layout(
      pg::SettingsEnd,
      {
          {{pg::BitRateCode, 1, "CAN bit-rate code + 1"}, &S::bitRateCode},
          {{pg::DataTimeout, 1, "data time-out"}, &S::dataTimeout},
          {{pg::ModRegTimeout, 2, "Modbus register time-out"}, &S::modRegTimeout},
          {{pg::PeerToPeer, 1, "peer-to-peer"}, &S::peerToPeer},
          {{pg::IpAddress, 4, "IP address", Octets}, &S::ipAddress},
          {{pg::SubnetMask, 4, "subnet mask", Octets}, &S::subnetMask},
          {{pg::Port, 2, "TCP port"}, &S::port},
          {{pg::ReceiveRows, 2, "receive frames"}, &S::receiveRows},
          {{pg::ReceiveMapRows, 2, "receive map records"}, &S::receiveMapRows},
          {{pg::DeletedFrames, 4, "deleted frames 1-32 (bit map)", Hex}, &S::deleted0},
          {{pg::DeletedFrames + 4, 4, "deleted frames 33-64", Hex}, &S::deleted1},
          {{pg::DeletedFrames + 8, 4, "deleted frames 65-96", Hex}, &S::deleted2},
          {{pg::DeletedFrames + 12, 4, "deleted frames 97-128", Hex}, &S::deleted3},
          {{pg::DeletedFrames + 16, 4, "deleted frames 129-160", Hex}, &S::deleted4},
          {{pg::DeletedFrames + 20, 4, "deleted frames 161-192", Hex}, &S::deleted5},
          {{pg::DeletedFrames + 24, 4, "deleted frames 193-224", Hex}, &S::deleted6},
          {{pg::DeletedFrames + 28, 4, "deleted frames 225-256", Hex}, &S::deleted7},
          {{pg::FecaFilter, 1, "FECA filter"}, &S::fecaFilter},
          {{pg::FecaTimeout, 2, "FECA time-out"}, &S::fecaTimeout},
          {{pg::TransmitRows, 2, "transmit frames"}, &S::transmitRows},
          {{pg::TransmitMapRows, 2, "transmit map records"}, &S::transmitMapRows},
          {{pg::WriteJ1939, 1, "write J1939 on request"}, &S::writeJ1939},
          {{pg::SendFrameEvery, 1, "send frame every"}, &S::sendFrameEvery},
          {{pg::SendFrameDelay, 2, "send frame delay, ms"}, &S::sendFrameDelay},
          {{pg::Gateway, 4, "gateway", Octets}, &S::gateway},
          {{pg::GatewayEnable, 1, "gateway enabled"}, &S::gatewayEnable},
          {{pg::FunctionEnable, 1, "Modbus functions 1, 2, 5, 15"}, &S::functionEnable},
          {{pg::WriteInRead, 1, "write registers in read mode"}, &S::writeInRead},
          {{pg::RemoteRequest, 1, "remote request"}, &S::remoteRequest},
          {{pg::RtrPriorityDestination, 2, "remote request: priority and destination"}, &S::rtrPriorityDestination},
          {{pg::RtrPgn1, 2, "remote request: PGN 1"}, &S::rtrPgn1},
          {{pg::RtrPgn2, 2, "remote request: PGN 2"}, &S::rtrPgn2},
          {{pg::RtrSourceAddress, 2, "remote request: source address"}, &S::rtrSourceAddress},
      });
  return layout;
}

const EntryLayout<Identifier>& identifierLayout() {
  static const EntryLayout<Identifier> layout(kTransmitIdSize,
                                              {{{0, 4, "identifier", FieldShown::Hex}, &Identifier::value}});
  return layout;
}

const EntryLayout<ReceiveRecord>& receiveRecordLayout() {
  using R = ReceiveRecord;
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
