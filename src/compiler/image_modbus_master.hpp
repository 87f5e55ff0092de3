#pragma once
// The image of the Modbus master gateway (product type 5).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "compiler/bank_set.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::modbus_master {

// Reads ParGen.xml, the two J1939 frame tables and the two request tables and
// returns bank1.bin and bank2.bin. Throws BuildError.
BankSet buildImage(const ProjectSource& project);

// A transmit frame's default data: comma-separated integers 0..255, blank
// items skipped. nullopt when an item is not such a number.
std::optional<std::vector<std::uint8_t>> parseDefaultValues(std::string_view text);

// The `slots` status-map entries of one request from its map string "[a,b]...".
// Pairs out of range are skipped; parsing stops at the first malformed pair;
// unfilled slots are (0,0) and surplus pairs are dropped.
std::vector<MapPoint> parseStatusMap(std::string_view text, std::size_t slots, bool statusPoints);

}  // namespace tessaro::modbus_master
