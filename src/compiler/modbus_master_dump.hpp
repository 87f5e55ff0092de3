#pragma once
// Decodes the bank files of the Modbus master gateway (product type 5) into
// readable text or JSON, and checks them: checksum, sizes, table addresses
// and status-map slices.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/image_modbus_master.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/modbus_master_layout.hpp"

namespace tessaro::modbus_master {

struct DumpInput {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct FrameView : j1939_frames::FrameEntry {
  std::uint32_t address = 0;  // device address of the entry
};

struct RequestView : RequestFields {
  std::uint32_t address = 0;  // device address of the entry
  std::vector<MapPoint> map;
};

struct Bank1View {
  std::string name;
  std::size_t size = 0;
  std::array<std::uint32_t, kParameterWords> words{};
  std::uint32_t storedChecksum = 0, computedChecksum = 0;
  std::vector<std::uint8_t> defaults;  // kDefaultsSize bytes
};

struct Bank2View {
  std::string name;
  std::size_t size = 0;
  std::vector<FrameView> receive, transmit;
  std::vector<RequestView> writes, reads;
};

struct BankDump {
  std::optional<Bank1View> bank1;
  std::optional<Bank2View> bank2;
  std::vector<std::string> problems;  // empty when the banks are consistent
  bool ok() const { return problems.empty(); }
};

// bank2 can only be laid out with the counts of bank1's parameter block.
BankDump decodeBanks(const std::optional<DumpInput>& bank1, const std::optional<DumpInput>& bank2);

std::string dumpText(const BankDump& dump);
std::string dumpJson(const BankDump& dump);

// The dump of the image registry: bank1.bin and bank2.bin by their catalogue names.
DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format);

}  // namespace tessaro::modbus_master
