#pragma once
// Layout of the J1939 / CAN gateways' bank.bin: product type 6 (CAN frame
// slots, the 45-word parameter block, J1939 entries), product type 1006 (the
// parameter block alone) and product type 10 (fixed-size slot tables and a
// parameter block of its own).
#include <cstddef>
#include <cstdint>

#include "compiler/layout.hpp"

namespace tessaro::can_gateway {

inline constexpr int kCanType = 6;
inline constexpr int kCustomType = 1006;
inline constexpr int kEthernetType = 10;

// Capacity of every slot table direction (CAN receive, CAN transmit and, in
// product type 10, J1939 receive and J1939 transmit).
inline constexpr std::size_t kSlotsPerDirection = 256;
inline constexpr std::size_t kSlotSize = 32;
inline constexpr std::size_t kDirectionSize = kSlotsPerDirection * kSlotSize;  // 8192
inline constexpr std::size_t kSlotTableSize = 2 * kDirectionSize;              // 16384

// CAN frame slot.
namespace can_slot {
inline constexpr std::size_t kIdentifier = 0;  // u32, bit 31 set for a 29-bit frame
inline constexpr std::size_t kCycleTime = 4;   // u32, transmit: Time_ms
inline constexpr std::size_t kTimeOut = 8;     // u32, receive: TimeOut
inline constexpr std::size_t kFlags = 13;      // u8, transmit
inline constexpr std::size_t kDimension = 14;  // u8
inline constexpr std::size_t kBytes = 16;      // 8 x u16
inline constexpr std::uint32_t kExtended = 0x80000000u;
inline constexpr std::uint8_t kDataChange = 0x02;
inline constexpr std::uint8_t kCyclic = 0x04;
inline constexpr std::uint16_t kNoByte = 0xFFFF;
}  // namespace can_slot

// J1939 receive entry (product type 6, 16 bytes) and the first 16 bytes of a
// J1939 receive slot (product type 10, 32 bytes): the same fields.
namespace j1939_rx {
inline constexpr std::size_t kEntrySize = 16;
inline constexpr std::size_t kIdentifier = 0;   // u32
inline constexpr std::size_t kFlags = 4;        // u8
inline constexpr std::size_t kStartByte = 6;    // u16
inline constexpr std::size_t kByteCount = 8;    // u16
inline constexpr std::size_t kDataOffset = 10;  // u16
inline constexpr std::size_t kOnReqTime = 12;   // u32
inline constexpr std::uint8_t kTransportProtocol = 0x01;
inline constexpr std::uint8_t kCancelData = 0x02;
inline constexpr std::uint8_t kOnRequest = 0x04;
}  // namespace j1939_rx

// J1939 transmit: the 12-byte entry of product type 6 and the 32-byte slot
// of product type 10 share identifier and flags; then they differ.
namespace j1939_tx {
inline constexpr std::size_t kEntrySize = 12;
inline constexpr std::size_t kIdentifier = 0;        // u32, with priority
inline constexpr std::size_t kFlags = 4;             // u8
inline constexpr std::size_t kEntryDataOffset = 6;   // u16, 8 x the frame's index
inline constexpr std::size_t kEntryOnTimerTime = 8;  // u32
inline constexpr std::size_t kSlotByteCount = 8;     // u16, NumByte
inline constexpr std::size_t kSlotDataOffset = 10;   // u16, running sum of byte counts
inline constexpr std::size_t kSlotOnTimerTime = 12;  // u32
inline constexpr std::uint8_t kOnRequest = 0x01;
inline constexpr std::uint8_t kDataChange = 0x02;
inline constexpr std::uint8_t kOnTimer = 0x04;
}  // namespace j1939_tx

// Device addresses: the 45-word block sits at 0x68000 in types 6 and 1006
// (parameter_block_45.hpp), the whole bank of type 10 at 0x60000.
inline constexpr std::uint32_t kBlockAddress = 0x68000;

// Product type 6.
inline constexpr std::size_t kType6BlockOffset = 16384;
inline constexpr std::size_t kType6EntriesOffset = 18432;  // J1939 entries after the block
inline constexpr std::uint32_t kType6CanReceiveAddress = 0x64000;
inline constexpr std::uint32_t kType6CanTransmitAddress = 0x66000;
inline constexpr std::size_t kMaxBankSize = 100000;  // the compiler's output buffer

// Product type 10.
inline constexpr std::size_t kType10Size = 34816;
inline constexpr std::size_t kType10J1939Offset = 16384;
inline constexpr std::size_t kType10BlockOffset = 32768;
inline constexpr std::uint32_t kType10Address = 0x60000;
inline constexpr std::size_t kType10BlockSize = 2048;
inline constexpr std::size_t kType10ChecksumOffset = 2044;

// Parameter block of product type 10, offsets within the block.
namespace block10 {
inline constexpr std::size_t kJ1939BitRate = 0;  // u32
inline constexpr std::size_t kCanBitRate = 4;    // u32
inline constexpr std::size_t kFixed9600a = 12;   // u32 9600
inline constexpr std::size_t kFixedOne = 20;     // u32 1
inline constexpr std::size_t kIpAddress = 40;    // 4 x u8
inline constexpr std::size_t kSubnetMask = 44;   // 4 x u8
inline constexpr std::size_t kGateway = 48;      // 4 x u8
inline constexpr std::size_t kPort10000 = 52;    // u16
inline constexpr std::size_t kPort10001a = 54;   // u16
inline constexpr std::size_t kPort10001b = 56;   // u16
inline constexpr std::size_t kFixed9600b = 60;   // u32 9600
inline constexpr std::size_t kJ1939ReceiveCount = 144;
inline constexpr std::size_t kJ1939TransmitCount = 148;
inline constexpr std::size_t kPeerToPeer = 152;
inline constexpr std::size_t kCanReceiveAddress = 272;   // 0x60000
inline constexpr std::size_t kCanTransmitAddress = 276;  // 0x62000
inline constexpr std::size_t kCanReceiveCount = 308;
inline constexpr std::size_t kCanTransmitCount = 312;
inline constexpr std::size_t kJ1939ReceiveAddress = 344;   // 0x64000
inline constexpr std::size_t kJ1939TransmitAddress = 348;  // 0x66000
inline constexpr std::size_t kJ1939DeviceId = 352;
inline constexpr std::size_t kJ1939Timeout = 356;  // ms
}  // namespace block10

// The parameter block of product type 10 as the image packs it; the fixed
// words and the table addresses hold their values from the start.
struct Block10 {
  std::uint32_t j1939BitRate = 250000, canBitRate = 250000, fixed9600a = 9600, fixedOne = 1, ip = 0, mask = 0,
                gateway = 0, port10000 = 10000, port10001a = 10001, port10001b = 10001, fixed9600b = 9600,
                j1939ReceiveCount = 0, j1939TransmitCount = 0, peerToPeer = 0, canReceiveAddress = kType10Address,
                canTransmitAddress = kType10Address + kDirectionSize, canReceiveCount = 0, canTransmitCount = 0,
                j1939ReceiveAddress = kType10Address + kType10J1939Offset,
                j1939TransmitAddress = kType10Address + kType10J1939Offset + kDirectionSize, deviceId = 0,
                timeoutMs = 0;
};
const EntryLayout<Block10>& block10Layout();  // without the checksum

// A CAN frame slot (types 6 and 10); bytes 12 and 15 stay zero.
struct CanSlot {
  std::uint32_t identifier = 0, cycleTime = 0, timeOut = 0;
  std::uint32_t flags = 0, dimension = 0;  // u8
  std::uint32_t byte1 = can_slot::kNoByte, byte2 = can_slot::kNoByte, byte3 = can_slot::kNoByte,
                byte4 = can_slot::kNoByte, byte5 = can_slot::kNoByte, byte6 = can_slot::kNoByte,
                byte7 = can_slot::kNoByte, byte8 = can_slot::kNoByte;  // data byte numbers
};
inline constexpr std::uint32_t CanSlot::*kCanSlotBytes[8] = {&CanSlot::byte1, &CanSlot::byte2, &CanSlot::byte3,
                                                             &CanSlot::byte4, &CanSlot::byte5, &CanSlot::byte6,
                                                             &CanSlot::byte7, &CanSlot::byte8};
const EntryLayout<CanSlot>& canSlotLayout();

// A J1939 transmit frame: the 12-byte entry of type 6 (8 bytes at 8 x its
// index, no byte count) and the 32-byte slot of type 10.
struct J1939Transmit {
  std::uint32_t identifier = 0, flags = 0, byteCount = 8, dataOffset = 0, onTimerTime = 0;
};
const EntryLayout<J1939Transmit>& j1939TransmitEntryLayout();
const EntryLayout<J1939Transmit>& j1939TransmitSlotLayout();

// The 45-word block of types 6 and 1006 with its checksum, named as the type uses it.
Layout blockLayout(int type);

}  // namespace tessaro::can_gateway
