#pragma once
// The 32-byte receive slot that the Ethernet gateways (product types 3 and 9,
// image A) and the PROFIBUS slave (product type 8) share: one per received
// J1939 frame, with its place in the gateway's data. The Modbus TCP slaves
// (product types 1 and 7) have the same slot in their bank.bin.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/byte_writer.hpp"
#include "compiler/layout.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/table_reader.hpp"
#include "shell/catalogue.hpp"

namespace tessaro {

inline constexpr std::size_t kReceiveSlotSize = 32;

// Receive slot flags (slot offset 4).
inline constexpr std::uint8_t kSlotTransportProtocol = 0x01;
inline constexpr std::uint8_t kSlotCancelData = 0x02;
inline constexpr std::uint8_t kSlotOnRequest = 0x04;

struct ReceiveSlot {
  std::uint32_t identifier = 0;  // SourceAddress + PGN * 2^8 + DataPage * 2^24
  std::uint32_t flags = 0;       // u8
  std::uint32_t startByte = 0;   // u16
  std::uint32_t byteCount = 0;   // u16
  std::uint32_t dataOffset = 0;  // u16: sum of the byte counts of the slots before it
  std::uint32_t onRequestTime = 0;
};

struct ReceiveSlots {
  std::vector<ReceiveSlot> slots;
  std::uint32_t dataBytes = 0;  // the final data offset
};

// The slots of the receive table of `type` (its attribute names; product
// types 7 and 9 store a transport-protocol start byte counted from 0). Rows beyond
// `capacity` are refused; so is a start byte, byte count or data offset that
// does not fit its 16-bit field. Throws BuildError.
ReceiveSlots readReceiveSlots(const TableFile& table, ProductType type, std::size_t capacity);

// The slot's first 16 bytes; the rest stay zero.
const EntryLayout<ReceiveSlot>& receiveSlotLayout();

// Shows the `count` receive slots of `file` from `at`, one part each named
// "receive <noun> N" (with the slot's device address when `address` gives
// the first), and reports a slot whose data offset is not the sum of the byte
// counts of the slots before it. Returns the byte counts of all the slots.
// The caller checks that the slots fit the file.
std::uint32_t dumpReceiveSlots(LayoutDump& d, const std::string& file, const std::vector<std::uint8_t>& bytes,
                               std::size_t at, std::size_t count, const std::string& noun,
                               std::optional<std::uint32_t> address = std::nullopt);

}  // namespace tessaro
