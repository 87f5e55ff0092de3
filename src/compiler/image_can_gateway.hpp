#pragma once
// The images of the J1939 / CAN gateways: product type 6 (CAN frame slots,
// the 45-word parameter block, J1939 entries), product type 1006 (the
// parameter block alone, from its settings) and product type 10 (fixed-size
// CAN and J1939 slot tables with a parameter block of its own).
#include <array>
#include <cstdint>

#include "common/byte_writer.hpp"
#include "compiler/bank_set.hpp"
#include "compiler/can_gateway_layout.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::can_gateway {

// Each returns bank.bin; throws BuildError.
BankSet buildCanImage(const ProjectSource& project);       // product type 6
BankSet buildCustomImage(const ProjectSource& project);    // product type 1006
BankSet buildEthernetImage(const ProjectSource& project);  // product type 10

// The CAN frame slot table that types 6 and 10 share: slots 0..255 hold the
// receive frames of CAN_Define_Receive.xml, slots 256..511 the transmit
// frames of CAN_Define_Transmit.xml.
struct CanSlots {
  std::array<CanSlot, 2 * kSlotsPerDirection> slots{};
  std::uint32_t receiveCount = 0;
  std::uint32_t transmitCount = 0;
};

// Reads both CAN files of the product type. A table of more than 256 rows,
// or a required field that is missing, not a number or does not fit its
// field, throws BuildError naming the file, the row and the attribute.
CanSlots readCanSlots(const ProjectSource& project, int productType);
// Writes the 512 slots (16384 bytes) at `at`.
void packCanSlots(const CanSlots& can, ByteWriter& out, std::size_t at);

}  // namespace tessaro::can_gateway
