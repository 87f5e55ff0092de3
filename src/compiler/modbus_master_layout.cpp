/*
 * Builds the field descriptions of the Modbus master gateway's parameter block, request entries
 * and map entries. Each is built once, in a function-local static set up on first call, and
 * returned by reference. The status-map fields are a copy of the register map fields with the two
 * names changed, so both always share offsets and widths.
 */
#include "compiler/modbus_master_layout.hpp"

namespace tessaro::modbus_master {

namespace {

// Names the set bits of a request's flags byte, and falls back to flagList's default text when
// none is set.
std::string explainRequestFlags(std::uint32_t f) {
  return flagList(f, {{kReqOnChange, "on change"}, {kReqOnCmd, "on command"}});
}

}  // namespace

const EntryLayout<RequestFields>& requestLayout() {
  using R = RequestFields;
  using enum FieldShown;
  // Byte 11 belongs to no field, so pack leaves it as it is and read ignores it; the last field
  // ends at 20, which is kRequestEntrySize.
  static const EntryLayout<R> layout(kRequestEntrySize,
                                     {
                                         {{0, 4, "map address", Hex}, &R::mapAddress},
                                         {{4, 1, "slave"}, &R::slaveId},
                                         {{5, 1, "function", Decimal, explainModbusFunction}, &R::function},
                                         {{6, 2, "address"}, &R::modbusAddress},
                                         {{8, 2, "points"}, &R::points},
                                         {{10, 1, "flags", Hex, explainRequestFlags}, &R::flags},
                                         {{12, 4, "poll time (ms)"}, &R::pollTime},
                                         {{16, 4, "max errors"}, &R::maxError},
                                     });
  return layout;
}

const Layout& parameterLayout() {
  static const Layout layout = [] {
    // Listed in word order, so names[i] names word i; words 9 and 10 have no Word constant.
    static const char* const names[kParameterWords] = {
        "J1939 bit rate (bit/s)",
        "J1939 time-out (ms)",
        "J1939 flags (bit 0 peer-to-peer)",
        "J1939 device address",
        "Modbus baud rate",
        "Modbus parity (0 none, 3 odd, 2 even)",
        "Modbus response time-out (ms)",
        "Modbus delay between polls (ms)",
        "Modbus stop bits (0 one, 2 two)",
        "reserved",
        "reserved",
        "receive frames",
        "receive frame entries address",
        "transmit frames",
        "transmit frame entries address",
        "write requests",
        "write request entries address",
        "read requests",
        "read request entries address",
        "receive data bytes",
        "transmit data bytes",
        "J1939 bit rate (copy)",
    };
    Layout l;
    for (std::size_t i = 0; i < kParameterWords; ++i) {
      // The four table-address words are shown in hex so they can be compared with addresses
      // counted from 0x50000.
      const bool address = i == kReceiveAddress || i == kTransmitAddress || i == kWriteAddress || i == kReadAddress;
      l.push_back({4 * i, 4, names[i], address ? FieldShown::Hex : FieldShown::Decimal});
    }
    // The checksum follows the 22 words at index kChecksumField, so this layout's end is 2048, the
    // whole parameter area.
    l.push_back({kChecksumOffset, 4, "checksum"});
    return l;
  }();
  return layout;
}

const std::string& parameterWordName(std::size_t i) {
  static const std::string none;
  // Indexes 22 and above, including the checksum field's, give an empty name.
  return i < kParameterWords ? parameterLayout()[i].name : none;
}

const EntryLayout<MapPoint>& mapLayout() {
  using M = MapPoint;
  static const EntryLayout<M> layout(kMapEntrySize, {
                                                        {{0, 2, "high byte"}, &M::hiByte},
                                                        {{2, 2, "low byte"}, &M::loByte},
                                                    });
  return layout;
}

const Layout& statusMapFields() {
  static const Layout layout = [] {
    // The copy keeps mapLayout's offsets, widths and shown forms; only the two names change.
    Layout l = mapLayout().fields();
    l[0].name = "byte";
    l[1].name = "bit";
    return l;
  }();
  return layout;
}

}  // namespace tessaro::modbus_master
