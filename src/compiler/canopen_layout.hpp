#pragma once
// Layout of the CANopen gateway's bank.bin (product type 4): the 45-word
// parameter block (compiler/parameter_block_45.hpp), then from offset 2048
// seven tables back to back: receive frames, transmit frames, server SDO
// read and write objects, TPDOs, RPDOs, guarded nodes. The device places the
// file at 0x68000; table addresses are device addresses.
#include <array>
#include <cstddef>
#include <cstdint>

#include "compiler/layout.hpp"
#include "compiler/parameter_block_45.hpp"

namespace tessaro::canopen {

inline constexpr int kProductType = 4;
inline constexpr const char* kBankFile = "bank.bin";

inline constexpr std::uint32_t kBankAddress = parameter_block::kDeviceAddress;
inline constexpr std::size_t kTablesOffset = parameter_block::kBlockSize;

// Entry sizes, in table order.
inline constexpr std::size_t kReceiveEntrySize = 16;
inline constexpr std::size_t kTransmitEntrySize = 12;
inline constexpr std::size_t kSdoReadEntrySize = 16;
inline constexpr std::size_t kSdoWriteEntrySize = 20;
inline constexpr std::size_t kTpdoEntrySize = 16;
inline constexpr std::size_t kRpdoEntrySize = 8;
inline constexpr std::size_t kNodeEntrySize = 4;

// Receive frame flags (entry offset 4).
inline constexpr std::uint8_t kRxTransportProtocol = 0x01;
inline constexpr std::uint8_t kRxCancelData = 0x02;
inline constexpr std::uint8_t kRxOnRequest = 0x04;
// Transmit frame flags (entry offset 4).
inline constexpr std::uint8_t kTxOnRequest = 0x01;
inline constexpr std::uint8_t kTxDataChange = 0x02;
inline constexpr std::uint8_t kTxOnTimer = 0x04;
// TPDO flags (entry offset 3).
inline constexpr std::uint8_t kTpdoDataChange = 0x01;
inline constexpr std::uint8_t kTpdoOnCAN = 0x02;
inline constexpr std::uint8_t kTpdoOnTimer = 0x04;
// CANopen flags word (parameter word kCanopenFlags).
inline constexpr std::uint32_t kSetOperational = 0x01;
inline constexpr std::uint32_t kNetOperational = 0x02;
inline constexpr std::uint32_t kEnableSdoClient = 0x04;
inline constexpr std::uint32_t kEnableNodeGuard = 0x08;
inline constexpr std::uint32_t kNodeGuardSendFrames = 0x10;

// Size code of a server SDO object from the file's Dimension (0, 1, other).
constexpr std::uint8_t sdoSizeCode(std::int32_t dimension) { return dimension == 0 ? 4 : dimension == 1 ? 2 : 1; }

// Capacities of the device.
inline constexpr std::size_t kMaxReceiveFrames = 251;  // the table of receive data offsets
inline constexpr std::size_t kMaxBankSize = 100000;
inline constexpr std::size_t kMaxPdoRows = 10;  // per PDO table, as the EDS file describes them

// One table of the bank: its count/address words, entry size and fields.
// Bytes of an entry that no field names must be zero.
struct TableLayout {
  const char* name;       // "receive frames"
  const char* entryName;  // "receive frame"
  parameter_block::TablePair words;
  std::size_t entrySize;
  Layout fields;
};

// The seven tables in the order they follow the block; the image packs an
// entry's values in the order of its fields.
enum Table : std::size_t {
  kReceiveTable,
  kTransmitTable,
  kSdoReadTable,
  kSdoWriteTable,
  kTpdoTable,
  kRpdoTable,
  kNodeTable
};
const std::array<TableLayout, 7>& tableLayouts();

// Readable name of parameter word i (0..44) in this image, for dumps.
const char* parameterWordName(std::size_t i);

}  // namespace tessaro::canopen
