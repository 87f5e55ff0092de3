/*
 * Describes the field layouts of the parameter block, the request entry and the DM1 alarm entry
 * for the dump. Each layout is built once as a static, and each field pairs a byte offset and
 * width with a label, a display mode and an optional explainer that turns the raw value into text.
 * Bytes that no field lists are left to the dump, which checks them separately.
 */
#include "compiler/tcp_master_layout.hpp"

namespace tessaro::tcp_master {

namespace {

// The SPN and FMI of a trouble code word laid out with conversion method 0
// (or version 3 and 4 of method 1).
std::string explainTroubleCode(std::uint32_t dtc) {
  // The FMI is bits 8 to 12 and the CM bit is bit 7. The SPN joins the top byte as bits 0 to 7,
  // byte 2 as bits 8 to 15, and bits 13 to 15 as bits 16 to 18. For example, 0x34120503 gives "FMI
  // 5, CM bit 0, SPN 4660".
  std::string s = "FMI " + std::to_string(dtc >> 8 & 31) + ", CM bit " + std::to_string(dtc >> 7 & 1);
  // With the CM bit set, the SPN is not shown.
  if (!(dtc & 0x80)) s += ", SPN " + std::to_string((dtc >> 24) | (dtc >> 16 & 0xFF) << 8 | (dtc >> 13 & 7) << 16);
  return s;
}

std::string explainDm1Position(std::uint32_t position) {
  // Signed arithmetic, so 1905 shows as "DM1 byte 5" and a position below 1900 shows a negative
  // byte instead of wrapping.
  return "DM1 byte " + std::to_string(static_cast<std::int64_t>(position) - kDm1PositionBase);
}

std::string explainRequestFlags(std::uint32_t f) {
  // Names the set bits among on change (0x01) and swap (0x02).
  return flagList(f, {{kReqOnChange, "on change"}, {kReqSwap, "swap"}});
}

}  // namespace

const EntryLayout<ParameterBlock>& parameterLayout() {
  using P = ParameterBlock;
  using enum FieldShown;
  // The first argument is the block's span, which ends at the checksum, so the checksum itself is
  // not part of this layout. Offsets come from Param, the widths follow its type notes, and the
  // address fields are shown as octets.
  static const EntryLayout<P> layout(
      kChecksumOffset, {
                           {{kJ1939BitRate, 4, "J1939 bit rate (bit/s)"}, &P::j1939BitRate},
                           {{kSerialBaud, 4, "fixed 9600"}, &P::serialBaud},
                           {{kSerialBits, 2, "fixed 8"}, &P::serialBits},
                           {{kJ1939DeviceId, 4, "J1939 device address"}, &P::deviceId},
                           {{kModbusTimeout, 4, "Modbus response time-out (ms)"}, &P::modbusTimeout},
                           {{kCyclicDelay, 4, "delay between polls (ms)"}, &P::cyclicDelay},
                           {{kOwnIp, 4, "own IP address", Octets}, &P::ownIp},
                           {{kSubnetMask, 4, "subnet mask", Octets}, &P::subnetMask},
                           {{kGateway, 4, "default gateway", Octets}, &P::gateway},
                           {{kApplicationPort, 2, "fixed 10000"}, &P::applicationPort},
                           {{kTcpPort, 2, "TCP port"}, &P::tcpPort},
                           {{kTcpPortCopy, 2, "TCP port (copy)"}, &P::tcpPortCopy},
                           {{kSerialBaud2, 4, "fixed 9600"}, &P::serialBaud2},
                           {{kSerialBits2, 2, "fixed 8"}, &P::serialBits2},
                           {{kRequestCount, 4, "requests (read, DM1 read and write)"}, &P::requestCount},
                           {{kFixedBytes, 4, "fixed 1, 0, 0, 16", Octets}, &P::fixedBytes},
                           {{kDataArea, 4, "fixed 2000"}, &P::dataArea},
                           {{kDataArea2, 4, "fixed 2000"}, &P::dataArea2},
                           {{kReceiveCount, 4, "receive frames"}, &P::receiveCount},
                           {{kTransmitCount, 4, "transmit frames"}, &P::transmitCount},
                           {{kJ1939Flags, 4, "J1939 flags (bit 0 peer-to-peer, bit 2 send DM1)"}, &P::j1939Flags},
                           {{kAlarmCount, 4, "DM1 alarms"}, &P::alarmCount},
                           {{kAlarmTableAddress, 4, "DM1 alarm table address", Hex}, &P::alarmTableAddress},
                           {{kStopSendFails, 4, "failures that stop the frames (0 never)"}, &P::stopSendFails},
                           {{kReadCount, 4, "read requests"}, &P::readCount},
                       });
  return layout;
}

const EntryLayout<RequestEntry>& requestLayout() {
  using R = RequestEntry;
  using enum FieldShown;
  // Each entry spans 32 bytes. Bytes 20 to 23 and 28 to 29 belong to no field. The function and
  // flags fields carry explainers, and the IP is shown with its first octet from the high byte.
  static const EntryLayout<R> layout(kRequestEntrySize,
                                     {
                                         {{kReqPosition, 2, "position"}, &R::position},
                                         {{kReqStartBit, 2, "start bit"}, &R::startBit},
                                         {{kReqPollTime, 4, "poll time (ms)"}, &R::pollTime},
                                         {{kReqSlaveId, 1, "slave"}, &R::slaveId},
                                         {{kReqFunction, 1, "function", Decimal, explainModbusFunction}, &R::function},
                                         {{kReqAddress, 2, "address"}, &R::address},
                                         {{kReqPoints, 2, "points"}, &R::points},
                                         {{kReqPort, 2, "port"}, &R::port},
                                         {{kReqIp, 4, "IP address", Hex, ipHighFirst}, &R::ip},
                                         {{kReqMaxError, 4, "max errors"}, &R::maxError},
                                         {{kReqDataBytes, 1, "data bytes"}, &R::dataBytes},
                                         {{kReqFlags, 1, "flags", Hex, explainRequestFlags}, &R::flags},
                                     });
  return layout;
}

const EntryLayout<AlarmEntry>& alarmLayout() {
  using A = AlarmEntry;
  using enum FieldShown;
  // Each entry spans 16 bytes. Byte 3 belongs to no field, and the eight lamp bytes follow one
  // another from kAlarmLamps.
  static const EntryLayout<A> layout(kAlarmEntrySize,
                                     {
                                         {{kAlarmPosition, 2, "position", Decimal, explainDm1Position}, &A::position},
                                         {{kAlarmBit, 1, "bit"}, &A::bit},
                                         {{kAlarmDtc, 4, "trouble code", Hex, explainTroubleCode}, &A::dtc},
                                         {{kAlarmLamps + 0, 1, "lamp MIL"}, &A::mil},
                                         {{kAlarmLamps + 1, 1, "lamp RSL"}, &A::rsl},
                                         {{kAlarmLamps + 2, 1, "lamp AWL"}, &A::awl},
                                         {{kAlarmLamps + 3, 1, "lamp PL"}, &A::pl},
                                         {{kAlarmLamps + 4, 1, "lamp FMIL"}, &A::fmil},
                                         {{kAlarmLamps + 5, 1, "lamp FRSL"}, &A::frsl},
                                         {{kAlarmLamps + 6, 1, "lamp FAWL"}, &A::fawl},
                                         {{kAlarmLamps + 7, 1, "lamp FPL"}, &A::fpl},
                                     });
  return layout;
}

}  // namespace tessaro::tcp_master
