#pragma once
// The J1939 frame entries of the Modbus master gateways (product types 5 and
// 2): one 32-byte entry per frame of J1939_Receive.xml and J1939_Transmit.xml.
//
//   offset  receive frame                        transmit frame
//    0 u32  identifier                           identifier with priority
//    4 u32  0xFFFFFFFF (type 5) / 0 (type 2)     send period in ms, 0 without OnTimer
//    8 u32  cancel time-out in ms, or 0          0xFFFFFFFF
//   12 u16  data offset in the receive data      data offset in the transmit data
//   14 u16  start byte within the frame          0
//   16 u16  number of data bytes                 number of data bytes
//   18 5 u16 zero
//   28 u16  1 for a transport-protocol frame     1 for more than 8 bytes
//   30 u8   0                                    flags (kTx*)
//   31 u8   0
#include <cstddef>
#include <cstdint>

#include "common/byte_writer.hpp"
#include "compiler/dump_format.hpp"
#include "compiler/layout.hpp"
#include "compiler/table_reader.hpp"

namespace tessaro::j1939_frames {

inline constexpr std::size_t kFrameEntrySize = 32;

// Transmit frame flags (offset 30).
inline constexpr std::uint8_t kTxAlways = 0x01;
inline constexpr std::uint8_t kTxOnTimer = 0x10;
inline constexpr std::uint8_t kTxDataChange = 0x20;
inline constexpr std::uint8_t kTxRequest = 0x40;

// Data offsets, start bytes and byte counts are 16-bit fields.
inline constexpr std::int64_t kMaxField = 0xFFFF;

struct FrameEntry {
  std::uint32_t identifier = 0;
  std::uint32_t word4 = 0xFFFFFFFF;
  std::uint32_t word8 = 0xFFFFFFFF;
  std::uint32_t dataOffset = 0;
  std::uint32_t startByte = 0;
  std::uint32_t byteCount = 0;
  std::uint32_t multiPacket = 0;
  std::uint32_t flags = 0;  // u8
  friend bool operator==(const FrameEntry&, const FrameEntry&) = default;
};

// One receive row. The source address is left out under peer-to-peer;
// `cancelTimeout` is what CancelData sets. `dataOffset` runs over the rows of
// the table: the frame's data start there and it grows by the frame's bytes.
// Offsets and counts that do not fit their 16-bit fields stop the build.
FrameEntry receiveFrame(const RowFields& r, bool peerToPeer, std::uint32_t cancelTimeout, std::int64_t& dataOffset);

// How the identifier's parts of a transmit row are read: integers with
// default 0 (type 5), or unguarded strict integers (type 2).
enum class IdentifierReading { WithDefault, Strict };

// One transmit row; `dataOffset` as for receive rows. A negative byte count
// stops the build.
FrameEntry transmitFrame(const RowFields& r, IdentifierReading reading, std::int64_t& dataOffset);

// The entry's fields, as packed, read back and dumped.
const EntryLayout<FrameEntry>& frameLayout();

}  // namespace tessaro::j1939_frames
