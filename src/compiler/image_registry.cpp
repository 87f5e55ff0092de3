#include "compiler/image_registry.hpp"

#include "compiler/ethernet_layout.hpp"
#include "compiler/image_ethernet.hpp"
#include "compiler/image_profibus.hpp"
#include "compiler/profibus_layout.hpp"
#include "compiler/modbus_master_dump.hpp"
#include "compiler/image_modbus_master.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler/image_tcp_master.hpp"
#include "compiler/tcp_master_dump.hpp"
#include "compiler/tcp_master_layout.hpp"

namespace tessaro {

const std::vector<ImageRecord>& imageRegistry() {
  static const std::vector<ImageRecord> records = {
      {modbus_master::kProductType, &modbus_master::buildImage, &modbus_master::dumpBanks,
       modbus_master::kBank2BufferSize},
      {tcp_master::kProductType, &tcp_master::buildImage, &tcp_master::dumpBanks, tcp_master::kBank2Size},
      {3, &ethernet::buildType3, &ethernet::dumpType3, ethernet::kLargestImageA},
      {8, &profibus::buildImage, &profibus::dumpBanks, profibus::kBankSize},
      {9, &ethernet::buildType9, &ethernet::dumpType9, ethernet::kLargestImageA},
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
