#pragma once
// Layout of the Modbus master gateway's two bank files (product type 5):
// bank1.bin holds the parameter block and the transmit frames' default data,
// bank2.bin the frame entries, request entries and the status map, placed by
// the device at kBank2Address.
#include <cstddef>
#include <cstdint>

#include "compiler/j1939_frame_entries.hpp"
#include "compiler/layout.hpp"

namespace tessaro::modbus_master {

inline constexpr int kProductType = 5;

// The bank files in the order the catalogue names them (bank1.bin, bank2.bin).
inline constexpr std::size_t kBank1 = 0;
inline constexpr std::size_t kBank2 = 1;

inline constexpr std::uint32_t kBank2Address = 0x50000;
// bank1.bin sits right after the area of bank2.bin in the device's memory.
inline constexpr std::uint32_t kBank1Address = 0x68000;

// bank1.bin
inline constexpr std::size_t kBank1Size = 4096;
inline constexpr std::size_t kParameterWords = 22;
inline constexpr std::size_t kChecksumOffset = 2044;  // u32 sum of bytes 0..2043
inline constexpr std::size_t kDefaultsOffset = 2048;
inline constexpr std::size_t kDefaultsSize = 2048;

enum Word : std::size_t {
  kJ1939BitRate = 0,
  kJ1939Timeout = 1,
  kJ1939Flags = 2,
  kJ1939DeviceId = 3,
  kModbusBaudRate = 4,
  kModbusParity = 5,
  kModbusTimeout = 6,
  kModbusCyclicDelay = 7,
  kModbusStopBits = 8,
  kReceiveCount = 11,
  kReceiveAddress = 12,
  kTransmitCount = 13,
  kTransmitAddress = 14,
  kWriteCount = 15,
  kWriteAddress = 16,
  kReadCount = 17,
  kReadAddress = 18,
  kReceiveBytes = 19,
  kTransmitBytes = 20,
  kJ1939BitRateCopy = 21,
};

// The parameter block: word i (0..21) at offset 4 i, then the checksum at
// kChecksumOffset (field kChecksumField). Table addresses are shown in hex.
inline constexpr std::size_t kChecksumField = kParameterWords;
const Layout& parameterLayout();
// Readable name of parameter word i (0..21), for dumps.
const std::string& parameterWordName(std::size_t i);

// bank2.bin entries
using j1939_frames::kFrameEntrySize;
inline constexpr std::size_t kRequestEntrySize = 20;
inline constexpr std::size_t kMapEntrySize = 4;

// Transmit frame flags (frame entry offset 30).
using j1939_frames::kTxAlways;
using j1939_frames::kTxDataChange;
using j1939_frames::kTxOnTimer;
using j1939_frames::kTxRequest;

// Write request flags (request entry offset 10).
inline constexpr std::uint8_t kReqOnChange = 0x01;
inline constexpr std::uint8_t kReqOnCmd = 0x02;

// A request entry as packed; its map entries follow the request entries.
struct RequestFields {
  std::uint32_t mapAddress = 0;                 // device address of the request's first map entry
  std::uint32_t slaveId = 0, function = 0;      // u8
  std::uint32_t modbusAddress = 0, points = 0;  // u16
  std::uint32_t flags = 0;                      // u8 (kReq*)
  std::uint32_t pollTime = 0, maxError = 0;
};
const EntryLayout<RequestFields>& requestLayout();

// One status-map entry: each request owns `points` of them, right after the
// request entries, in request order.
struct MapPoint {
  std::uint32_t hiByte = 0;  // u16; register: J1939 position of the high byte; status: the byte
  std::uint32_t loByte = 0;  // u16; register: position of the low byte; status: bit 1..8
  friend bool operator==(const MapPoint&, const MapPoint&) = default;
};
const EntryLayout<MapPoint>& mapLayout();  // named for registers
const Layout& statusMapFields();           // the same fields named for status points

// Capacities of the device's tables.
inline constexpr std::size_t kMaxFrames = 1024;    // receive and transmit together
inline constexpr std::size_t kMaxRequests = 1024;  // write and read together
// bank2.bin fills the device's memory from kBank2Address up to bank1.bin: a
// longer file would overwrite the parameter block. The compiler's output
// buffer (100000 bytes) is larger than that area.
inline constexpr std::size_t kMaxBank2Size = kBank1Address - kBank2Address;  // 98304 bytes
inline constexpr std::size_t kBank2BufferSize = 100000;

}  // namespace tessaro::modbus_master
