#include "descriptors/descriptor_registry.hpp"

#include <exception>
#include <system_error>

#include "compiler/build_error.hpp"
#include "descriptors/eds_canopen.hpp"

namespace tessaro {

namespace fs = std::filesystem;

const std::vector<DescriptorRecord>& descriptorRegistry() {
  static const std::vector<DescriptorRecord> records = {
      {4, DeviceFileKind::EDS, &canopen::writeEds},
  };
  return records;
}

const DescriptorRecord* findDescriptor(ProductType type, DeviceFileKind kind) {
  for (const DescriptorRecord& r : descriptorRegistry())
    if (r.type == type && r.kind == kind) return &r;
  return nullptr;
}

IoResult writeDeviceFile(const DescriptorRecord& record, const fs::path& projectDir, const fs::path& target) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec))
    return IoResult::failure("The project folder " + displayPath(projectDir) + " does not exist.");
  std::string text;
  try {
    text = record.write(ProjectFolder(projectDir));
  } catch (const BuildError& e) {
    return IoResult::failure(e.what());
  } catch (const std::exception& e) {  // never expected; the program must not go down for it
    return IoResult::failure(std::string("The file could not be made: ") + e.what());
  }
  return writeFileAtomic(target, text);
}

}  // namespace tessaro
