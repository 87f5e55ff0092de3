#pragma once
// Layout of the bank files of the Modbus TCP slave gateways (product types 1
// and 7). Both write bank.bin (frame slots, map slots, parameter block),
// placed by the device at kBankAddress. Product type 7 also writes two packed
// images of its own: bank_pg.bin (settings and the sorted receive
// identifiers) and bank_data.bin (frame and map records).
#include <cstddef>
#include <cstdint>

namespace tessaro::modbus_slave_tcp {

inline constexpr int kType1 = 1;
inline constexpr int kType7 = 7;

// bank.bin
inline constexpr std::uint32_t kBankAddress = 0x54000;
inline constexpr std::size_t kBankSize = 83968;
inline constexpr std::size_t kFrameSlots = 256;  // per direction
inline constexpr std::size_t kMapSlots = 4096;   // per direction
inline constexpr std::size_t kFrameEntrySize = 32;
inline constexpr std::size_t kMapEntrySize = 8;
inline constexpr std::size_t kReceiveFramesAt = 0;
inline constexpr std::size_t kTransmitFramesAt = kReceiveFramesAt + kFrameSlots * kFrameEntrySize;  // 8192
inline constexpr std::size_t kReceiveMapAt = kTransmitFramesAt + kFrameSlots * kFrameEntrySize;     // 16384
inline constexpr std::size_t kTransmitMapAt = kReceiveMapAt + kMapSlots * kMapEntrySize;            // 49152
inline constexpr std::size_t kParameterBlockAt = kTransmitMapAt + kMapSlots * kMapEntrySize;        // 81920
inline constexpr std::size_t kParameterBlockSize = 2048;
inline constexpr std::size_t kChecksumOffset = 2044;  // within the block: u32 sum of its bytes 0..2043

// Parameter block, by byte offset within the block.
namespace param {
enum : std::size_t {
  J1939BitRate = 0,          // u32
  Fixed9600 = 12,            // u32
  Fixed8 = 16,               // u16
  DeviceId = 28,             // u32
  IpAddress = 40,            // 4 x u8
  SubnetMask = 44,           // 4 x u8
  Gateway = 48,              // 4 x u8
  Fixed10000 = 52,           // u16
  Port = 54,                 // u16
  PortCopy = 56,             // u16
  Fixed9600b = 60,           // u32
  Fixed8b = 64,              // u16
  ReceiveCount = 144,        // u32
  TransmitCount = 148,       // u32
  Flags = 152,               // u32: bit 0 peer-to-peer, bit 1 FECA filter (type 7)
  ReceiveAddress = 204,      // u32
  TransmitAddress = 208,     // u32
  ModRegTimeout = 252,       // u32
  FecaTimeout = 256,         // u32 (type 7)
  ReceiveMapCount = 260,     // u32
  TransmitMapCount = 264,    // u32
  ReceiveMapAddress = 268,   // u32
  TransmitMapAddress = 272,  // u32
  J1939TimeoutMs = 276,      // u32
};
}

inline constexpr std::uint32_t kPeerToPeer = 0x01;
inline constexpr std::uint32_t kFecaFilter = 0x02;

// Frame entry flags (offset 4).
inline constexpr std::uint8_t kRxTransportProtocol = 0x01;
inline constexpr std::uint8_t kRxCancelData = 0x02;
inline constexpr std::uint8_t kRxOnRequest = 0x04;
inline constexpr std::uint8_t kTxOnRequest = 0x01;
inline constexpr std::uint8_t kTxDataChange = 0x02;
inline constexpr std::uint8_t kTxOnTimer = 0x04;

// Transmit map entries: the write flag in the frame index.
inline constexpr std::uint32_t kMapWriteFlag = 0x8000;

// 16-bit data offsets and positions.
inline constexpr std::uint32_t kMaxDataOffset = 0xFFFF;

// bank_pg.bin (type 7)
inline constexpr std::size_t kPgSize = 3000;
namespace pg {
enum : std::size_t {
  BitRateCode = 0,              // u8, code + 1
  DataTimeout = 1,              // u8
  ModRegTimeout = 2,            // u16
  PeerToPeer = 4,               // u8
  IpAddress = 5,                // 4 x u8
  SubnetMask = 9,               // 4 x u8
  Port = 13,                    // u16
  ReceiveRows = 15,             // u16
  ReceiveMapRows = 17,          // u16
  DeletedFrames = 19,           // 32-byte bit map
  FecaFilter = 60,              // u8
  FecaTimeout = 61,             // u16
  TransmitRows = 63,            // u16
  TransmitMapRows = 65,         // u16
  WriteJ1939 = 67,              // u8
  SendFrameEvery = 68,          // u8
  SendFrameDelay = 69,          // u16
  Gateway = 71,                 // 4 x u8
  GatewayEnable = 75,           // u8
  FunctionEnable = 76,          // u8
  WriteInRead = 77,             // u8
  RemoteRequest = 78,           // u8
  RtrPriorityDestination = 79,  // u16
  RtrPgn1 = 81,                 // u16
  RtrPgn2 = 83,                 // u16
  RtrSourceAddress = 85,        // u16
  SettingsEnd = 87,
  Identifiers = 500,  // u32 each, ascending
};
}
inline constexpr std::size_t kDeletedFramesBytes = 32;
inline constexpr std::size_t kMaxIdentifiers = 250;

// bank_data.bin (type 7)
inline constexpr std::size_t kDataSize = 65535;
inline constexpr std::size_t kReceiveRecordsAt = 0;
inline constexpr std::size_t kReceiveRecordSize = 11;
inline constexpr std::size_t kTransmitIdsAt = 5000;
inline constexpr std::size_t kTransmitIdSize = 4;
inline constexpr std::size_t kReceiveMapRecordsAt = 10000;
inline constexpr std::size_t kReceiveMapRecordSize = 8;
inline constexpr std::size_t kTransmitMapRecordsAt = 40000;
inline constexpr std::size_t kTransmitMapRecordSize = 5;
inline constexpr std::size_t kMaxReceiveRecords = (kTransmitIdsAt - kReceiveRecordsAt) / kReceiveRecordSize;  // 454
inline constexpr std::size_t kMaxTransmitIds = (kReceiveMapRecordsAt - kTransmitIdsAt) / kTransmitIdSize;     // 1250
inline constexpr std::size_t kMaxReceiveMapRecords =
    (kTransmitMapRecordsAt - kReceiveMapRecordsAt) / kReceiveMapRecordSize;  // 3750
inline constexpr std::size_t kMaxTransmitMapRecords =
    (kDataSize - kTransmitMapRecordsAt) / kTransmitMapRecordSize;  // 5107

}  // namespace tessaro::modbus_slave_tcp
