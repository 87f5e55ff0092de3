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
#include "shell/texts.hpp"

namespace tessaro {

enum class DeviceFileKind { EDS, GSD };

struct DescriptorRecord {
  ProductType type;
  DeviceFileKind kind;
  // The whole file text, line ends included, from the project's files.
  // Throws BuildError (naming file, row and attribute) when the project
  // cannot be described; nothing is written then.
  std::string (*write)(const ProjectSource& project);
  // Checked before the file name is asked for: the message that refuses the
  // project (from `texts` where it is one of the table's), empty when the
  // project can be described.
  std::string (*refusal)(const ProjectSource& project, const TextTable& texts) = nullptr;
  // The save dialog: its filter, and the extension a chosen name is given
  // when it does not end with it.
  const char* filter = "";
  const char* extension = "";
};

const std::vector<DescriptorRecord>& descriptorRegistry();
// nullptr when the type has no such file (or its writer is not there yet).
const DescriptorRecord* findDescriptor(ProductType type, DeviceFileKind kind);

// The name the file is written under: `chosen` with the record's extension
// appended unless the file name, lower-cased, ends with the first place the
// extension occurs in it ("unit.GSD" stays, "unit" becomes "unit.gsd").
// A path that names no regular file (a folder, /dev/null, a link that leads
// nowhere) is returned as it is.
std::filesystem::path withExtension(const DescriptorRecord& record, const std::filesystem::path& chosen);

// What the step of the main window refuses before it asks for a file name:
// the module check of the type (PROFIBUS), then the record's refusal. Empty
// when the file may be made.
std::string deviceFileStepRefusal(const DescriptorRecord& record, const std::filesystem::path& projectDir,
                                  const TextTable& texts);

// Writes the file of `record` for the project into `target`, atomically.
// A project that cannot be described, or a write that fails, is reported
// and leaves `target` as it was.
IoResult writeDeviceFile(const DescriptorRecord& record, const std::filesystem::path& projectDir,
                         const std::filesystem::path& target);

}  // namespace tessaro
