#pragma once
// Layout of bank.bin of the Modbus RTU slave gateway (product type 0): a
// parameter block, then the receive and transmit frame entries and the
// receive and transmit map entries, each table right after the one before.
// The device places the file at kBankAddress; the table addresses in the
// parameter block are absolute.
#include <cstddef>
#include <cstdint>

#include "compiler/layout.hpp"

namespace tessaro::modbus_slave_rtu {

inline constexpr int kProductType = 0;

inline constexpr std::uint32_t kBankAddress = 0x68000;
inline constexpr std::size_t kParameterBlockSize = 2048;
inline constexpr std::size_t kChecksumOffset = 2044;  // u32 sum of bytes 0..2043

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

// The parameter block as the image packs it; the fixed words hold their
// values from the start, the words it does not name stay zero.
struct ParameterBlock {
  std::uint32_t j1939BitRate = 250000, j1939BitRateCopy = 250000, modbusBaudRate = 9600, modbusParity = 0,
                modbusAddress = 0, fixed1000 = 1000, fixed1 = 1, fixed2 = 2, fixed255 = 255, j1939Timeout = 0,
                modRegTimeout = 0, j1939Flags = 0, rtrPriorityDestination = 0, rtrPgn1 = 0, rtrPgn2 = 0,
                rtrSourceAddress = 0, receiveCount = 0, transmitCount = 0, receiveMapCount = 0, transmitMapCount = 0,
                receiveAddress = kBankAddress + kParameterBlockSize, transmitAddress = 0, receiveMapAddress = 0,
                transmitMapAddress = 0, checksum = 0;
};

// A receive or a transmit frame entry; each direction packs its own fields.
struct FrameEntry {
  std::uint32_t identifier = 0, startByte = 0, byteCount = 0, period = 0, dataOffset = 0, flags = 0;
};

// A receive or a transmit map entry; only the transmit entry has the last two.
struct MapEntry {
  std::uint32_t index = 0, hiPart = 0, loPart = 0, dataOffset = 0, sendOnWrite = 0, frame = 0;
};

const EntryLayout<ParameterBlock>& parameterLayout();
const EntryLayout<FrameEntry>& receiveFrameLayout();
const EntryLayout<FrameEntry>& transmitFrameLayout();
const EntryLayout<MapEntry>& receiveMapLayout();
const EntryLayout<MapEntry>& transmitMapLayout();

}  // namespace tessaro::modbus_slave_rtu
