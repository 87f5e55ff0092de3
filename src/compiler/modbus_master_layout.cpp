#include "compiler/modbus_master_layout.hpp"

namespace tessaro::modbus_master {

namespace {

std::string explainRequestFlags(std::uint32_t f) {
  return flagList(f, {{kReqOnChange, "on change"}, {kReqOnCmd, "on command"}});
}

}  // namespace

const EntryLayout<RequestFields>& requestLayout() {
  using R = RequestFields;
  using enum FieldShown;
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

std::string requestFlagsText(std::uint32_t flags) { return explainRequestFlags(flags); }

}  // namespace tessaro::modbus_master
