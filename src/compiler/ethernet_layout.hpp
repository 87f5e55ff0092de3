#pragma once
// Layout of the Ethernet gateways' bank files. Image A (product type 3's
// bank.bin, product type 9's bank_k.bin): a 2048-byte parameter block placed
// by the device at 0x68000, then one 32-byte receive slot per frame.
// Image B (product type 9's bank.bin): packed frame records, a settings
// section and the sorted identifier list.
#include <cstddef>
#include <cstdint>

namespace tessaro::ethernet {

inline constexpr std::uint32_t kBankAddress = 0x68000;
inline constexpr std::uint32_t kSlotsAddress = 0x68800;

// Image A.
inline constexpr std::size_t kParameterBlockSize = 2048;
inline constexpr std::size_t kChecksumOffset = 2044;  // u32 sum of bytes 0..2043
inline constexpr std::size_t kMaxFrames = 256;        // receive slots; also image B's list and bitmap
inline constexpr std::size_t kLargestImageA = kParameterBlockSize + 32 * kMaxFrames;

// Parameter block offsets.
inline constexpr std::size_t kBitRate = 0;      // u32
inline constexpr std::size_t kBitRateCopy = 4;  // u32
inline constexpr std::size_t kFixed9600 = 8;    // u32
inline constexpr std::size_t kFixed1 = 20;      // u32
inline constexpr std::size_t kFixed1000 = 28;   // u32
inline constexpr std::size_t kIpAddress = 40;   // 4 x u8, first octet first
inline constexpr std::size_t kSubnetMask = 44;  // 4 x u8
inline constexpr std::size_t kGateway = 48;     // 4 x u8
inline constexpr std::size_t kFixed10000 = 52;  // u16
inline constexpr std::size_t kPort = 54;        // u16
inline constexpr std::size_t kPortCopy = 56;    // u16
inline constexpr std::size_t kFixed9600b = 60;  // u32
inline constexpr std::size_t kReceiveCount = 404;
inline constexpr std::size_t kReceiveAddress = 408;
inline constexpr std::size_t kReceiveBytes = 412;
inline constexpr std::size_t kFlags = 416;    // bit 0 peer-to-peer
inline constexpr std::size_t kTimeout = 420;  // ms
inline constexpr std::size_t kDeviceId = 424;

// Image B.
inline constexpr std::size_t kRecordsOffset = 8;
inline constexpr std::size_t kRecordSize = 11;
inline constexpr std::size_t kSettingsSize = 53;
inline constexpr std::size_t kDeleteBitmapSize = 32;
inline constexpr std::size_t kLargestImageB = kRecordsOffset + (kRecordSize + 4) * kMaxFrames + kSettingsSize;

// Settings section offsets.
inline constexpr std::size_t kSetBitRate = 0;     // u8 BaudRateCAN + 1
inline constexpr std::size_t kSetTimeout = 1;     // u8
inline constexpr std::size_t kSetPeer = 2;        // u8
inline constexpr std::size_t kSetFilterFeca = 3;  // u8
inline constexpr std::size_t kSetFecaTime = 4;    // u16
inline constexpr std::size_t kSetIp = 6;          // 4 x u8
inline constexpr std::size_t kSetMask = 10;       // 4 x u8
inline constexpr std::size_t kSetPort = 14;       // u16
inline constexpr std::size_t kSetProtocol = 16;   // u8, 0 UDP, 1 TCP
inline constexpr std::size_t kSetRecords = 17;    // u16
inline constexpr std::size_t kSetDataBytes = 19;  // u16
inline constexpr std::size_t kSetDeleteBitmap = 21;

}  // namespace tessaro::ethernet
