#pragma once
// Layout of bank.bin of the Modbus RTU slave gateway (product type 0): a
// parameter block, then the receive and transmit frame entries and the
// receive and transmit map entries, each table right after the one before.
// The device places the file at kBankAddress; the table addresses in the
// parameter block are absolute.
#include <cstddef>
#include <cstdint>

namespace tessaro::modbus_slave_rtu {

inline constexpr int kProductType = 0;

inline constexpr std::uint32_t kBankAddress = 0x68000;
inline constexpr std::size_t kParameterBlockSize = 2048;
inline constexpr std::size_t kChecksumOffset = 2044;  // u32 sum of bytes 0..2043
inline constexpr std::size_t kParameterWords = 44;    // offsets 0..175; zeros up to the checksum

// Parameter block, by byte offset.
enum Offset : std::size_t {
  kJ1939BitRate = 0,
  kJ1939BitRateCopy = 4,
  kModbusBaudRate = 8,
  kModbusParity = 12,
  kModbusAddress = 20,
  kFixed1000 = 28,
  kFixed1 = 52,
  kFixed2 = 104,
  kFixed255 = 112,
  kJ1939Timeout = 116,
  kModRegTimeout = 120,
  kJ1939Flags = 124,  // bit 0 peer-to-peer, bit 1 remote request
  kRtrPriorityDestination = 128,
  kRtrPgn1 = 132,
  kRtrPgn2 = 136,
  kRtrSourceAddress = 140,
  kReceiveCount = 144,
  kTransmitCount = 148,
  kReceiveMapCount = 152,
  kTransmitMapCount = 156,
  kReceiveAddress = 160,
  kTransmitAddress = 164,
  kReceiveMapAddress = 168,
  kTransmitMapAddress = 172,
};

// Readable name of the parameter word at `offset` (a multiple of 4 below 176), for dumps.
const char* parameterName(std::size_t offset);

inline constexpr std::uint32_t kPeerToPeer = 0x01;
inline constexpr std::uint32_t kRemoteRequest = 0x02;

// Frame entries (16 bytes).
inline constexpr std::size_t kFrameEntrySize = 16;
inline constexpr std::uint8_t kRxTransportProtocol = 0x01;
inline constexpr std::uint8_t kRxCancelData = 0x02;
inline constexpr std::uint8_t kTxOnDataChange = 4;
inline constexpr std::uint8_t kTxTimed = 8;
inline constexpr std::uint32_t kTxIdentifierFlag = 0x80000000u;

// Map entries (12 bytes).
inline constexpr std::size_t kMapEntrySize = 12;

// Capacities.
inline constexpr std::size_t kMaxReceiveFrames = 250;        // the device's table of receive data offsets
inline constexpr std::size_t kMaxBankSize = 100000;          // bytes
inline constexpr std::uint32_t kMaxDataOffset = 0xFFFF;      // 16-bit data offsets
inline constexpr std::uint32_t kMaxTransmitMapFrame = 0xFF;  // 8-bit frame number of a transmit map entry

}  // namespace tessaro::modbus_slave_rtu
