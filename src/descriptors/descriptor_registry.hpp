#pragma once
// The device description files some models need (the CANopen EDS file, the
// PROFIBUS GSD file): one record per product type and kind, read by the main
// window's EDS/GSD steps and by tessaro-cli alike.
#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file.hpp"
#include "compiler/project_source.hpp"
#include "shell/catalogue.hpp"

namespace tessaro {

enum class DeviceFileKind { EDS, GSD };

struct DescriptorRecord {
  ProductType type;
  DeviceFileKind kind;
  // The whole file text, line ends included, from the project's files.
  // Throws BuildError (naming file, row and attribute) when the project
  // cannot be described; nothing is written then.
  std::string (*write)(const ProjectSource& project);
};

const std::vector<DescriptorRecord>& descriptorRegistry();
// nullptr when the type has no such file (or its writer is not there yet).
const DescriptorRecord* findDescriptor(ProductType type, DeviceFileKind kind);

// Writes the file of `record` for the project into `target`, atomically.
// A project that cannot be described, or a write that fails, is reported
// and leaves `target` as it was.
IoResult writeDeviceFile(const DescriptorRecord& record, const std::filesystem::path& projectDir,
                         const std::filesystem::path& target);

}  // namespace tessaro
