#pragma once
// Layout of the bank files of the Modbus TCP slave gateways (product types 1
// and 7). Both write bank.bin (frame slots, map slots, parameter block),
// placed by the device at kBankAddress. Product type 7 also writes two packed
// images of its own: bank_pg.bin (settings and the sorted receive
// identifiers) and bank_data.bin (frame and map records).
#include <cstddef>
#include <cstdint>

#include "compiler/layout.hpp"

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

inline constexpr std::uint32_t kPeerToPeer = 0x01;
inline constexpr std::uint32_t kFecaFilter = 0x02;

// Transmit frame flags (the receive slot's are in receive_slots.hpp).
inline constexpr std::uint8_t kTxOnRequest = 0x01;
inline constexpr std::uint8_t kTxDataChange = 0x02;
inline constexpr std::uint8_t kTxOnTimer = 0x04;

// Transmit map entries: the write flag in the frame index.
inline constexpr std::uint32_t kMapWriteFlag = 0x8000;

// 16-bit data offsets and positions.
inline constexpr std::uint32_t kMaxDataOffset = 0xFFFF;

// bank_pg.bin (type 7)
inline constexpr std::size_t kPgSize = 3000;
inline constexpr std::size_t kPgSettingsSize = 87;    // the settings from offset 0, 0xFF between them
inline constexpr std::size_t kPgIdentifiersAt = 500;  // the receive identifiers, u32 each, ascending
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

// ---- records of the parts ----

// bank.bin's parameter block as the image packs it: the fixed fields and the
// table addresses hold their values from the start.
struct ParameterBlock {
  std::uint32_t j1939BitRate = 250000, fixed9600 = 9600, fixed8 = 8, deviceId = 0, ipAddress = 0, subnetMask = 0,
                gateway = 0, fixed10000 = 10000, port = 0, portCopy = 0, fixed9600b = 9600, fixed8b = 8,
                receiveCount = 0, transmitCount = 0, flags = 0, receiveAddress = kBankAddress + kReceiveFramesAt,
                transmitAddress = kBankAddress + kTransmitFramesAt, modRegTimeout = 0, fecaTimeout = 0,
                receiveMapCount = 0, transmitMapCount = 0, receiveMapAddress = kBankAddress + kReceiveMapAt,
                transmitMapAddress = kBankAddress + kTransmitMapAt, j1939TimeoutMs = 0, checksum = 0;
};

// A transmit frame slot of bank.bin (the receive slot is the shared one of receive_slots.hpp).
struct TransmitFrame {
  std::uint32_t identifier = 0, flags = 0, byteCount = 0, dataOffset = 0, onTimerTime = 0;
};

// A map slot of bank.bin, both directions.
struct MapEntry {
  std::uint32_t index = 0, frame = 0, hiPosition = 0, loPosition = 0;
};

// bank_pg.bin's settings. The deleted-frame bit map is kept as eight words,
// frame i at bit i % 32 of word i / 32.
struct PgSettings {
  std::uint32_t bitRateCode = 0, dataTimeout = 0, modRegTimeout = 0, peerToPeer = 0, ipAddress = 0, subnetMask = 0,
                port = 0, receiveRows = 0, receiveMapRows = 0, deleted0 = 0, deleted1 = 0, deleted2 = 0, deleted3 = 0,
                deleted4 = 0, deleted5 = 0, deleted6 = 0, deleted7 = 0, fecaFilter = 0, fecaTimeout = 0,
                transmitRows = 0, transmitMapRows = 0, writeJ1939 = 0, sendFrameEvery = 0, sendFrameDelay = 0,
                gateway = 0, gatewayEnable = 0, functionEnable = 0, writeInRead = 0, remoteRequest = 0,
                rtrPriorityDestination = 0, rtrPgn1 = 0, rtrPgn2 = 0, rtrSourceAddress = 0;
};
inline constexpr std::uint32_t PgSettings::*kDeletedWords[kDeletedFramesBytes / 4] = {
    &PgSettings::deleted0, &PgSettings::deleted1, &PgSettings::deleted2, &PgSettings::deleted3,
    &PgSettings::deleted4, &PgSettings::deleted5, &PgSettings::deleted6, &PgSettings::deleted7};

// A 32-bit J1939 identifier: bank_pg.bin's receive list, bank_data.bin's transmit identifiers.
struct Identifier {
  std::uint32_t value = 0;
};

// bank_data.bin's records.
struct ReceiveRecord {
  std::uint32_t dataPage = 0, pgn = 0, source = 0, multiFrame = 0, startByte = 0, byteCount = 0, dataOffset = 0;
};
struct ReceiveMapRecord {
  std::uint32_t index = 0, frameDataOffset = 0, hiPart = 0, loPart = 0;
};
struct TransmitMapRecord {
  std::uint32_t index = 0, frame = 0, packedBytes = 0, writeJ1939 = 0;
};

const EntryLayout<ParameterBlock>& parameterLayout();
const EntryLayout<TransmitFrame>& transmitFrameLayout();
const EntryLayout<MapEntry>& mapLayout();
const EntryLayout<PgSettings>& pgSettingsLayout();
const EntryLayout<Identifier>& identifierLayout();
const EntryLayout<ReceiveRecord>& receiveRecordLayout();
const EntryLayout<ReceiveMapRecord>& receiveMapRecordLayout();
const EntryLayout<TransmitMapRecord>& transmitMapRecordLayout();

}  // namespace tessaro::modbus_slave_tcp
