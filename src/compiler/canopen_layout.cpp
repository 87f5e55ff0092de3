/*
 * Describes the field layout of each of product type 4's seven tables, together with its
 * count/address word pair and entry size. Both layouts are built once as function-local statics.
 * Their order must match the Table enum and the index into kTablePairs, because the dump indexes
 * tables and field values by position.
 */
#include "compiler/canopen_layout.hpp"

namespace tessaro::canopen {

namespace pb = parameter_block;

const std::array<TableLayout, 7>& tableLayouts() {
  using enum FieldShown;
  // A server SDO object; the write object adds its send-on-write flag.
  static const Layout sdoRead = {{0, 2, "frame"},    {2, 2, "data offset"}, {4, 2, "index", Hex},
                                 {6, 1, "subindex"}, {7, 1, "size"},        {8, 2, "byte1"},
                                 {10, 2, "byte2"},   {12, 2, "byte3"},      {14, 2, "byte4"}};
  // The write object copies the read object and adds byte 16, so both share offsets 0 to 15; bytes
  // 17 to 19 of its 20-byte entry are unnamed and must be zero.
  static const Layout sdoWrite = [] {
    Layout f = sdoRead;
    f.push_back({16, 1, "send on write"});
    return f;
  }();
  // Field order fixes the value positions used in cross-checks: a TPDO's frame is value 4 and its
  // data offset value 5. Bytes that no field covers, such as TPDO bytes 10 and 11 or RPDO byte 3,
  // must be zero.
  static const std::array<TableLayout, 7> t = {{
      {"receive frames",
       "receive frame",
       pb::kTablePairs[0],
       kReceiveEntrySize,
       {{0, 4, "identifier", Hex, explainJ1939Identifier},
        {4, 1, "flags", Hex},
        {6, 2, "start byte"},
        {8, 2, "byte count"},
        {10, 2, "data offset"},
        {12, 4, "on request ms"}}},
      {"transmit frames",
       "transmit frame",
       pb::kTablePairs[1],
       kTransmitEntrySize,
       {{0, 4, "identifier", Hex, explainJ1939Identifier},
        {4, 1, "flags", Hex},
        {6, 2, "data offset"},
        {8, 4, "period ms"}}},
      {"server SDO read", "server SDO read", pb::kTablePairs[2], kSdoReadEntrySize, sdoRead},
      {"server SDO write", "server SDO write", pb::kTablePairs[3], kSdoWriteEntrySize, sdoWrite},
      {"TPDOs",
       "TPDO",
       pb::kTablePairs[4],
       kTpdoEntrySize,
       {{0, 2, "cob id", Hex},
        {2, 1, "dimension"},
        {3, 1, "flags", Hex},
        {4, 2, "offset"},
        {6, 2, "frame"},
        {8, 2, "data offset"},
        {12, 4, "send timer ms"}}},
      {"RPDOs",
       "RPDO",
       pb::kTablePairs[5],
       kRpdoEntrySize,
       {{0, 2, "cob id", Hex}, {2, 1, "dimension"}, {4, 2, "offset"}, {6, 2, "data offset"}}},
      {"guarded nodes",
       "guarded node",
       pb::kTablePairs[6],
       kNodeEntrySize,
       {{0, 1, "node id"}, {1, 1, "life time factor"}, {2, 2, "guard time ms"}}},
  }};
  return t;
}

}  // namespace tessaro::canopen
