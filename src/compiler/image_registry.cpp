/*
 * Maps each product type to the functions that build and dump its configuration image, and to the
 * largest bank size a dump accepts. The records live in one table that is filled on first use and
 * scanned in order. findImage first turns the requested type into the type whose layout it shares,
 * then returns the matching record, or nullptr when none matches. bankFilesOf takes its names from
 * the product catalogue, not from these records.
 */
#include "compiler/image_registry.hpp"

#include "compiler/can_gateway_dump.hpp"
#include "compiler/canopen_dump.hpp"
#include "compiler/canopen_layout.hpp"
#include "compiler/ethernet_layout.hpp"
#include "compiler/image_can_gateway.hpp"
#include "compiler/image_canopen.hpp"
#include "compiler/image_ethernet.hpp"
#include "compiler/image_modbus_master.hpp"
#include "compiler/image_modbus_slave_rtu.hpp"
#include "compiler/image_modbus_slave_tcp.hpp"
#include "compiler/image_profibus.hpp"
#include "compiler/image_tcp_master.hpp"
#include "compiler/modbus_master_dump.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler/modbus_slave_rtu_layout.hpp"
#include "compiler/modbus_slave_tcp_layout.hpp"
#include "compiler/parameter_block_45.hpp"
#include "compiler/profibus_layout.hpp"
#include "compiler/tcp_master_dump.hpp"
#include "compiler/tcp_master_layout.hpp"

namespace tessaro {

const std::vector<ImageRecord>& imageRegistry() {
  // A function-local static is built once, on the first call, and lives until the program exits.
  // The returned reference and the pointers findImage hands out therefore stay valid. Types 3 and
  // 9 both use ethernet::kLargestImageA as their largest bank.
  static const std::vector<ImageRecord> records = {
      {modbus_master::kProductType, &modbus_master::buildImage, &modbus_master::dumpBanks,
       modbus_master::kBank2BufferSize},
      {modbus_slave_rtu::kProductType, &modbus_slave_rtu::buildImage, &modbus_slave_rtu::dumpBanks,
       modbus_slave_rtu::kMaxBankSize},
      {modbus_slave_tcp::kType1, &modbus_slave_tcp::buildImageType1, &modbus_slave_tcp::dumpBanksType1,
       modbus_slave_tcp::kBankSize},
      {modbus_slave_tcp::kType7, &modbus_slave_tcp::buildImageType7, &modbus_slave_tcp::dumpBanksType7,
       modbus_slave_tcp::kBankSize},
      {tcp_master::kProductType, &tcp_master::buildImage, &tcp_master::dumpBanks, tcp_master::kBank2Size},
      {3, &ethernet::buildType3, &ethernet::dumpType3, ethernet::kLargestImageA},
      {8, &profibus::buildImage, &profibus::dumpBanks, profibus::kBankSize},
      {9, &ethernet::buildType9, &ethernet::dumpType9, ethernet::kLargestImageA},
      {can_gateway::kCanType, &can_gateway::buildCanImage, &can_gateway::dumpCanBank, can_gateway::kMaxBankSize},
      {can_gateway::kCustomType, &can_gateway::buildCustomImage, &can_gateway::dumpCustomBank,
       parameter_block::kBlockSize},
      {can_gateway::kEthernetType, &can_gateway::buildEthernetImage, &can_gateway::dumpEthernetBank,
       can_gateway::kType10Size},
      {canopen::kProductType, &canopen::buildImage, &canopen::dumpBanks, canopen::kMaxBankSize},
  };
  return records;
}

const ImageRecord* findImage(ProductType type) {
  // A product that shares another's configuration image builds with it.
  const ProductType layout = layoutTypeOf(type);
  // The scan runs in registry order and returns the first record whose type equals the layout
  // type, not the type that was asked for.
  for (const ImageRecord& r : imageRegistry())
    if (r.type == layout) return &r;
  return nullptr;
}

std::vector<std::string> bankFilesOf(ProductType type) {
  std::vector<std::string> names;
  // A type the catalogue does not know yields a null pointer here, so the result is an empty list.
  if (const ProductInfo* p = productInfo(type))
    for (const char* n : p->bankFiles) names.emplace_back(n);
  return names;
}

}  // namespace tessaro
