#pragma once
// The 45-word parameter block that the CANopen gateway (product type 4) and
// the CAN gateways (product types 6 and 1006) put into their bank.bin: 45
// little-endian u32 words at block offsets 0..179, zeros up to 2043, and at
// 2044 the u32 sum of block bytes 0..2043. Each image gives some words its
// own meaning; the names below are those of the CANopen gateway where the
// meanings differ, with the CAN gateways' meaning in the comment.
//
// One reset (the words every image starts from) and one writer serve all
// three images; the block may sit anywhere in the bank (offset 0 for types 4
// and 1006, 16384 for type 6).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/byte_writer.hpp"

namespace tessaro::parameter_block {

inline constexpr std::size_t kWordCount = 45;
inline constexpr std::size_t kBlockSize = 2048;
inline constexpr std::size_t kChecksumOffset = 2044;  // u32 sum of block bytes 0..2043

// The device places the block at this address; table addresses in the block
// are device addresses.
inline constexpr std::uint32_t kDeviceAddress = 0x68000;

// Reset value of the seven table-address words: the position right after
// the block. An image turns it into a device address (or leaves it) as its
// own rules say.
inline constexpr std::uint32_t kResetTablePosition = 0x800;

// Word index = block offset / 4.
enum Word : std::size_t {
  kJ1939BitRate = 0,         // offset 0
  kJ1939Timeout = 1,         // 4, ms
  kPeerToPeer = 2,           // 8, 1 or 0
  kJ1939DeviceId = 3,        // 12
  kNodeId = 4,               // 16, CANopen node ID (CAN gateways: fixed 10)
  kSecondBitRate = 5,        // 20, CANopen bit rate (CAN gateways: CAN bit rate)
  kCanopenFlags = 6,         // 24
  kCanopenDelay = 7,         // 28, ms
  kSdoClientTimeout = 8,     // 32
  kNodeGuardPeriod = 9,      // 36
  kReceiveCount = 10,        // 40: J1939 receive frames
  kReceiveAddress = 11,      // 44
  kTransmitCount = 12,       // 48: J1939 transmit frames
  kTransmitAddress = 13,     // 52
  kSdoReadCount = 14,        // 56: server SDO read entries
  kSdoReadAddress = 15,      // 60
  kSdoWriteCount = 16,       // 64: server SDO write entries
  kSdoWriteAddress = 17,     // 68
  kTpdoCount = 18,           // 72
  kTpdoAddress = 19,         // 76
  kRpdoCount = 20,           // 80
  kRpdoAddress = 21,         // 84
  kNodeGuardCount = 22,      // 88
  kNodeGuardAddress = 23,    // 92
  kSdoClientIds = 24,        // 96..112: five J1939 identifiers of the SDO client
  kNodeGuardIds = 29,        // 116..132: five J1939 identifiers of node guarding
  kCanReceiveCount = 34,     // 136 (CANopen gateway: fixed 0)
  kCanReceiveAddress = 35,   // 140 (CANopen gateway: fixed 0x64000)
  kCanTransmitCount = 36,    // 144 (CANopen gateway: fixed 0)
  kCanTransmitAddress = 37,  // 148 (CANopen gateway: fixed 0x66000)
  kCanReceiveId = 38,        // 152, fixed 1442 (type 1006: CUSTOM_CAN_RX)
  kCanTransmitId = 39,       // 156, fixed 1184 (type 1006: CUSTOM_CAN_TX)
  kJ1939ReceiveId = 40,      // 160 (type 1006: CUSTOM_J1939_RX)
  kJ1939TransmitId1 = 41,    // 164 (type 1006: CUSTOM_J1939_TX1)
  kJ1939TransmitId2 = 42,    // 168 (type 1006: CUSTOM_J1939_TX2)
  kCanTimeout = 43,          // 172 (type 1006: CUSTOM_CAN_TIMEOUT)
  kCustomJ1939Timeout = 44,  // 176 (type 1006: CUSTOM_J1939_TIMEOUT)
};

inline constexpr std::size_t kIdentifierCount = 5;  // per identifier group

// The seven count/address pairs, in the order their tables follow the block
// in the CANopen gateway's bank.
struct TablePair {
  Word count;
  Word address;
};
inline constexpr std::array<TablePair, 7> kTablePairs = {{
    {kReceiveCount, kReceiveAddress},
    {kTransmitCount, kTransmitAddress},
    {kSdoReadCount, kSdoReadAddress},
    {kSdoWriteCount, kSdoWriteAddress},
    {kTpdoCount, kTpdoAddress},
    {kRpdoCount, kRpdoAddress},
    {kNodeGuardCount, kNodeGuardAddress},
}};

// Fallback of identifier k (0..4) of both groups: 257, 514, 771, 1028, 1285
// (source address k + 1 on PGN k + 1, data page 0).
constexpr std::uint32_t defaultIdentifier(std::size_t k) { return static_cast<std::uint32_t>(k + 1) * 257u; }

using Words = std::array<std::uint32_t, kWordCount>;

// The words every image starts from (the values they keep when ParGen.xml is
// absent): J1939 250000 bit/s, node ID 10, second bit rate 250 (not 250000),
// counts 0 with addresses kResetTablePosition, the ten default identifiers,
// and the fixed words from offset 136 on.
Words resetWords();

// The block's checksum: the u32 sum of the bytes of the 45 words (the rest
// of bytes 0..2043 are zeros).
std::uint32_t checksum(const Words& words);

// Writes the whole 2048-byte block at `offset` of `out`: the words, zeros,
// the checksum. Throws std::out_of_range (and writes nothing) when the block
// does not fit.
void write(const Words& words, ByteWriter& out, std::size_t offset);

// A block read back from a bank, for dumps and tests.
struct Decoded {
  Words words{};
  std::uint32_t storedChecksum = 0;
  std::uint32_t computedChecksum = 0;  // sum of bytes 0..2043 as found
  // Offset within the block of the first non-zero byte between the words and
  // the checksum; none when that gap is all zeros as written.
  std::optional<std::size_t> strayByte;
  bool consistent() const { return storedChecksum == computedChecksum && !strayByte; }
};

// nullopt when `bytes` holds fewer than 2048 bytes from `offset`.
std::optional<Decoded> read(const std::vector<std::uint8_t>& bytes, std::size_t offset);

}  // namespace tessaro::parameter_block
