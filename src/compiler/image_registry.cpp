#include "compiler/image_registry.hpp"

#include "compiler/canopen_dump.hpp"
#include "compiler/canopen_layout.hpp"
#include "compiler/image_canopen.hpp"
#include "compiler/modbus_master_dump.hpp"
#include "compiler/image_modbus_master.hpp"
#include "compiler/modbus_master_layout.hpp"

namespace tessaro {

const std::vector<ImageRecord>& imageRegistry() {
  static const std::vector<ImageRecord> records = {
      {modbus_master::kProductType, &modbus_master::buildImage, &modbus_master::dumpBanks,
       modbus_master::kMaxBank2Size},
      {canopen::kProductType, &canopen::buildImage, &canopen::dumpBanks, canopen::kMaxBankSize},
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
