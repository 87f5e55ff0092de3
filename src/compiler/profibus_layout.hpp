#pragma once
// Layout of the PROFIBUS slave gateway's bank.bin (product type 8): a
// 2048-byte parameter block placed by the device at 0x68000, then 30 receive
// slots and 30 transmit slots of 32 bytes each; 3968 bytes whatever the
// project holds.
#include <cstddef>
#include <cstdint>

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

}  // namespace tessaro::profibus
