#pragma once
// Layout of the Ethernet gateways' bank files. Image A (product type 3's
// bank.bin, product type 9's bank_k.bin): a 2048-byte parameter block placed
// by the device at 0x68000, then one 32-byte receive slot per frame.
// Image B (product type 9's bank.bin): packed frame records, a settings
// section and the sorted identifier list.
#include <cstddef>
#include <cstdint>

#include "compiler/layout.hpp"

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
inline constexpr std::uint32_t kFlagPeerToPeer = 0x01;

// Image A's parameter block as the image packs it: the fixed words and the
// slot address hold their values from the start, the settings their defaults
// for a project without ParGen.xml. Addresses are stored first octet first,
// the little-endian word of a.b.c.d.
struct ParameterBlock {
  std::uint32_t bitRate = 250000, bitRateCopy = 250000, fixed9600 = 9600, fixed1 = 1, fixed1000 = 1000,
                ip = 0x0A00A8C0 /* 192.168.0.10 */, mask = 0x00FFFFFF /* 255.255.255.0 */,
                gateway = 0xFFFFFFFF /* none */, fixed10000 = 10000, port = 10001, portCopy = 10001, fixed9600b = 9600,
                receiveCount = 0, receiveAddress = kSlotsAddress, receiveBytes = 0, flags = 0, timeoutMs = 0,
                deviceId = 1;
  std::uint32_t checksum = 0;  // the sum of the bytes before it, packed last
};
const EntryLayout<ParameterBlock>& parameterLayout();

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

// The two offsets image B starts with.
struct Header {
  std::uint32_t recordsOffset = kRecordsOffset, settingsOffset = 0;
};
const EntryLayout<Header>& headerLayout();

// A frame record: one per receive row.
struct FrameRecord {
  std::uint32_t dataPage = 0, pgn = 0, sourceAddress = 0, multiFrame = 0, startByte = 0, byteCount = 0, dataOffset = 0;
};
const EntryLayout<FrameRecord>& recordLayout();

// The settings section, with the delete bitmap (bit i of the bitmap: record
// i is deleted) as eight little-endian words.
struct SettingsSection {
  std::uint32_t bitRateCode = 0, timeout = 0, peerToPeer = 0, filterFeca = 0, fecaTime = 0, ip = 0, mask = 0, port = 0,
                protocol = 0, records = 0, dataBytes = 0;
  std::uint32_t bitmap1 = 0, bitmap2 = 0, bitmap3 = 0, bitmap4 = 0, bitmap5 = 0, bitmap6 = 0, bitmap7 = 0, bitmap8 = 0;
};
inline constexpr std::uint32_t SettingsSection::*kDeleteBitmapWords[kDeleteBitmapSize / 4] = {
    &SettingsSection::bitmap1, &SettingsSection::bitmap2, &SettingsSection::bitmap3, &SettingsSection::bitmap4,
    &SettingsSection::bitmap5, &SettingsSection::bitmap6, &SettingsSection::bitmap7, &SettingsSection::bitmap8};
const EntryLayout<SettingsSection>& settingsLayout();

// The sorted identifier list after the settings section: `count` words.
Layout identifierListLayout(std::size_t count);

}  // namespace tessaro::ethernet
