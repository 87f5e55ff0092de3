#include "compiler/image_registry.hpp"

#include "compiler/can_gateway_dump.hpp"
#include "compiler/image_can_gateway.hpp"
#include "compiler/modbus_master_dump.hpp"
#include "compiler/image_modbus_master.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler/parameter_block_45.hpp"

namespace tessaro {

const std::vector<ImageRecord>& imageRegistry() {
  static const std::vector<ImageRecord> records = {
      {modbus_master::kProductType, &modbus_master::buildImage, &modbus_master::dumpBanks,
       modbus_master::kMaxBank2Size},
      {can_gateway::kCanType, &can_gateway::buildCanImage, &can_gateway::dumpCanBank, can_gateway::kMaxBankSize},
      {can_gateway::kCustomType, &can_gateway::buildCustomImage, &can_gateway::dumpCustomBank,
       parameter_block::kBlockSize},
      {can_gateway::kEthernetType, &can_gateway::buildEthernetImage, &can_gateway::dumpEthernetBank,
       can_gateway::kType10Size},
  };
  return records;
}

const ImageRecord* findImage(ProductType type) {
  for (const ImageRecord& r : imageRegistry())
    if (r.type == type) return &r;
  return nullptr;
}

std::vector<std::string> bankFilesOf(ProductType type) {
  std::vector<std::string> names;
  if (const ProductInfo* p = productInfo(type))
    for (const char* n : p->bankFiles) names.emplace_back(n);
  return names;
}

}  // namespace tessaro
