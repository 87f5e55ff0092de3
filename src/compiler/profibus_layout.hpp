#pragma once
// Layout of the PROFIBUS slave gateway's bank.bin (product type 8): a
// 2048-byte parameter block placed by the device at 0x68000, then 30 receive
// slots and 30 transmit slots of 32 bytes each; 3968 bytes whatever the
// project holds.
#include <cstddef>
#include <cstdint>

#include "compiler/layout.hpp"

namespace tessaro::profibus {

inline constexpr std::uint32_t kBankAddress = 0x68000;
inline constexpr std::size_t kSlotsPerTable = 30;
inline constexpr std::size_t kSlotSize = 32;
inline constexpr std::size_t kParameterBlockSize = 2048;
inline constexpr std::size_t kReceiveSlotsOffset = 2048;
inline constexpr std::size_t kTransmitSlotsOffset = kReceiveSlotsOffset + kSlotsPerTable * kSlotSize;  // 3008
inline constexpr std::size_t kBankSize = kTransmitSlotsOffset + kSlotsPerTable * kSlotSize;            // 3968
inline constexpr std::uint32_t kReceiveSlotsAddress = kBankAddress + kReceiveSlotsOffset;              // 0x68800
inline constexpr std::uint32_t kTransmitSlotsAddress = kBankAddress + kTransmitSlotsOffset;            // 0x68BC0
inline constexpr std::size_t kChecksumOffset = 2044;  // u32 sum of bytes 0..2043

// Parameter block offsets (u32 each).
inline constexpr std::size_t kBitRate = 0;
inline constexpr std::size_t kBitRateCopy = 4;
inline constexpr std::size_t kFixed9600 = 8;
inline constexpr std::size_t kFixed1000 = 28;
inline constexpr std::size_t kFixed100 = 32;
inline constexpr std::size_t kStationAddress = 40;
inline constexpr std::size_t kInputLength = 44;
inline constexpr std::size_t kOutputLength = 48;
inline constexpr std::size_t kModulePerFrame = 156;
inline constexpr std::size_t kSendJ1939 = 160;
inline constexpr std::size_t kTimeout = 164;
inline constexpr std::size_t kFlags = 168;  // bit 0 peer-to-peer, bit 1 filter FECA
inline constexpr std::size_t kDeviceId = 172;
inline constexpr std::size_t kFecaTime = 176;
inline constexpr std::size_t kReceiveCount = 180;
inline constexpr std::size_t kTransmitCount = 184;
inline constexpr std::size_t kReceiveAddress = 188;
inline constexpr std::size_t kTransmitAddress = 192;

// Transmit slot flags (slot offset 4).
inline constexpr std::uint8_t kTxOnRequest = 0x01;
inline constexpr std::uint8_t kTxDataChange = 0x02;
inline constexpr std::uint8_t kTxOnTimer = 0x04;

// Parameter block flags (kFlags).
inline constexpr std::uint32_t kFlagPeerToPeer = 0x01;
inline constexpr std::uint32_t kFlagFilterFeca = 0x02;

// The parameter block as the image packs it: the fixed words and the slot
// addresses hold their values from the start, the settings their defaults
// for a project without ParGen.xml.
struct ParameterBlock {
  std::uint32_t bitRate = 250000, bitRateCopy = 250000, fixed9600 = 9600, fixed1000 = 1000, fixed100 = 100, station = 0,
                inputLength = 0, outputLength = 0, modulePerFrame = 0, sendJ1939 = 0, timeoutMs = 5000, flags = 0,
                deviceId = 1, fecaTime = 100, receiveCount = 0, transmitCount = 0,
                receiveAddress = kReceiveSlotsAddress, transmitAddress = kTransmitSlotsAddress;
  std::uint32_t checksum = 0;  // the sum of the bytes before it, packed last
};
const EntryLayout<ParameterBlock>& parameterLayout();

// A transmit slot's first 20 bytes; the rest stay zero.
struct TransmitSlot {
  std::uint32_t identifier = 0;  // with priority
  std::uint32_t flags = 0;       // u8 (kTx*)
  std::uint32_t byteCount = 8;   // u16
  std::uint32_t dataOffset = 0;  // u16: 8 x the slot's index
  std::uint32_t timerMs = 1000;
};
const EntryLayout<TransmitSlot>& transmitSlotLayout();

}  // namespace tessaro::profibus
