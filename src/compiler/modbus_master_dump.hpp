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

struct FrameView {
  std::uint32_t address = 0;  // device address of the entry
  std::uint32_t identifier = 0, word4 = 0, word8 = 0;
  std::uint16_t dataOffset = 0, startByte = 0, byteCount = 0, multiPacket = 0;
  std::uint8_t flags = 0;
};

struct RequestView {
  std::uint32_t address = 0;  // device address of the entry
  std::uint32_t mapAddress = 0;
  std::uint8_t slaveId = 0, function = 0;
  std::uint16_t modbusAddress = 0, points = 0;
  std::uint8_t flags = 0;
  std::uint32_t pollTime = 0, maxError = 0;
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
