#pragma once
// Layout of the Modbus TCP master gateway's two bank files (product type 2).
// Both have a fixed size and every table is written in full, empty slots
// included, so positions in the files never depend on the counts.
//
//   bank1.bin (32768 bytes)            bank2.bin (34816 bytes)
//        0  parameter block (2048)          0  512 receive frame entries
//     2048  960 request entries (32)    16384  512 transmit frame entries
//                                       32768  128 DM1 alarm entries (16)
#include <cstddef>
#include <cstdint>

#include "compiler/j1939_frame_entries.hpp"
#include "compiler/layout.hpp"

namespace tessaro::tcp_master {

inline constexpr int kProductType = 2;

// The bank files in the order the catalogue names them (bank1.bin, bank2.bin).
inline constexpr std::size_t kBank1 = 0;
inline constexpr std::size_t kBank2 = 1;

// bank1.bin
inline constexpr std::size_t kBank1Size = 32768;
inline constexpr std::size_t kChecksumOffset = 2044;  // u32 sum of bytes 0..2043
inline constexpr std::size_t kRequestsOffset = 2048;
inline constexpr std::size_t kRequestEntrySize = 32;
inline constexpr std::size_t kRequestSlots = 960;  // the device's table has 1024; the file holds these

// Parameter block: byte offsets of its fields.
enum Param : std::size_t {
  kJ1939BitRate = 0,         // u32
  kSerialBaud = 12,          // u32, fixed 9600
  kSerialBits = 16,          // u16, fixed 8
  kJ1939DeviceId = 28,       // u32
  kModbusTimeout = 32,       // u32, ms
  kCyclicDelay = 36,         // u32, ms
  kOwnIp = 40,               // 4 x u8, first octet first
  kSubnetMask = 44,          // 4 x u8
  kGateway = 48,             // 4 x u8
  kApplicationPort = 52,     // u16, fixed 10000
  kTcpPort = 54,             // u16
  kTcpPortCopy = 56,         // u16
  kSerialBaud2 = 60,         // u32, fixed 9600
  kSerialBits2 = 64,         // u16, fixed 8
  kRequestCount = 72,        // u32: read, DM1 read and write requests together
  kFixedBytes = 96,          // 4 x u8: 1, 0, 0, 16
  kDataArea = 116,           // u32, fixed 2000
  kDataArea2 = 120,          // u32, fixed 2000
  kReceiveCount = 144,       // u32
  kTransmitCount = 148,      // u32
  kJ1939Flags = 152,         // u32 (kFlag*)
  kAlarmCount = 280,         // u32
  kAlarmTableAddress = 284,  // u32, fixed kAlarmAddress
  kStopSendFails = 288,      // u32: failures after which frames stop, 0 never
  kReadCount = 292,          // u32: read requests (without the DM1 ones)
};

inline constexpr std::uint32_t kFlagPeerToPeer = 0x01;
inline constexpr std::uint32_t kFlagSendDm1 = 0x04;

inline constexpr std::uint32_t kSerialBaudValue = 9600;
inline constexpr std::uint32_t kSerialBitsValue = 8;
inline constexpr std::uint32_t kApplicationPortValue = 10000;
inline constexpr std::uint8_t kFixedByteValues[4] = {1, 0, 0, 16};
inline constexpr std::uint32_t kDataAreaBytes = 2000;
inline constexpr std::uint32_t kAlarmAddress = 0x60000;

// Request entry (32 bytes): offsets.
enum RequestField : std::size_t {
  kReqPosition = 0,    // u16; DM1 read requests add kDm1PositionBase
  kReqStartBit = 2,    // u16
  kReqPollTime = 4,    // u32
  kReqSlaveId = 8,     // u8
  kReqFunction = 9,    // u8, 0 when the Type is not recognised
  kReqAddress = 10,    // u16
  kReqPoints = 12,     // u16
  kReqPort = 14,       // u16
  kReqIp = 16,         // u32, first octet in the high byte
  kReqMaxError = 24,   // u32
  kReqDataBytes = 30,  // u8, read requests only
  kReqFlags = 31,      // u8 (kReq*)
};
inline constexpr std::uint8_t kReqOnChange = 0x01;
inline constexpr std::uint8_t kReqSwap = 0x02;

// The DM1 data are the last 100 bytes of the 2000-byte data area.
inline constexpr std::uint32_t kDm1PositionBase = 1900;

// bank2.bin
inline constexpr std::size_t kBank2Size = 34816;
inline constexpr std::size_t kFrameSlots = 512;
inline constexpr std::size_t kReceiveOffset = 0;
inline constexpr std::size_t kTransmitOffset = kFrameSlots * j1939_frames::kFrameEntrySize;  // 16384
inline constexpr std::size_t kAlarmsOffset = 2 * kTransmitOffset;                            // 32768
inline constexpr std::size_t kAlarmSlots = 128;
inline constexpr std::size_t kAlarmEntrySize = 16;

// DM1 alarm entry (16 bytes): offsets.
enum AlarmField : std::size_t {
  kAlarmPosition = 0,  // u16, Position + kDm1PositionBase
  kAlarmBit = 2,       // u8
  kAlarmDtc = 4,       // u32, diagnostic trouble code word
  kAlarmLamps = 8,     // 8 x u8: MIL, RSL, AWL, PL, FMIL, FRSL, FAWL, FPL
};

// The parameter block's fields as the image packs them; the fixed ones hold
// their values from the start.
struct ParameterBlock {
  std::uint32_t j1939BitRate = 250000, serialBaud = kSerialBaudValue, serialBits = kSerialBitsValue, deviceId = 0,
                modbusTimeout = 0, cyclicDelay = 0, ownIp = 0, subnetMask = 0, gateway = 0,
                applicationPort = kApplicationPortValue, tcpPort = 0, tcpPortCopy = 0, serialBaud2 = kSerialBaudValue,
                serialBits2 = kSerialBitsValue, requestCount = 0,
                fixedBytes = std::uint32_t{kFixedByteValues[0]} | std::uint32_t{kFixedByteValues[3]} << 24,
                dataArea = kDataAreaBytes, dataArea2 = kDataAreaBytes, receiveCount = 0, transmitCount = 0,
                j1939Flags = 0, alarmCount = 0, alarmTableAddress = kAlarmAddress, stopSendFails = 0, readCount = 0;
};

struct RequestEntry {
  std::uint32_t position = 0, startBit = 0, pollTime = 0, slaveId = 0, function = 0, address = 0, points = 0, port = 0,
                ip = 0, maxError = 0, dataBytes = 0, flags = 0;
};

struct AlarmEntry {
  std::uint32_t position = 0, bit = 0, dtc = 0;
  std::uint32_t mil = 0, rsl = 0, awl = 0, pl = 0, fmil = 0, frsl = 0, fawl = 0, fpl = 0;
};

const EntryLayout<ParameterBlock>& parameterLayout();  // without the checksum
const EntryLayout<RequestEntry>& requestLayout();
const EntryLayout<AlarmEntry>& alarmLayout();

static_assert(kRequestsOffset + kRequestSlots * kRequestEntrySize == kBank1Size);
static_assert(kAlarmsOffset + kAlarmSlots * kAlarmEntrySize == kBank2Size);

}  // namespace tessaro::tcp_master
