/*
 * Lists the device description writers and the steps around them: finding a record, fixing the
 * chosen file name, checking whether the project may be described, and writing the file. The
 * registry is built once. Both the main window and the command line look records up through
 * findDescriptor, check deviceFileStepRefusal before asking for a name, and pass withExtension's
 * result to writeDeviceFile.
 */
#include "descriptors/descriptor_registry.hpp"

#include <cctype>
#include <exception>
#include <system_error>

#include "compiler/build_error.hpp"
#include "descriptors/eds_canopen.hpp"
#include "descriptors/gsd_writer.hpp"
#include "shell/project_checks.hpp"
#include "shell/projects.hpp"

namespace tessaro {

namespace fs = std::filesystem;

const std::vector<DescriptorRecord>& descriptorRegistry() {
  // Type 4's EDS record has no refusal, so only its writer can turn a project away.
  static const std::vector<DescriptorRecord> records = {
      {4, DeviceFileKind::EDS, &canopen::writeEds, nullptr, "Electronic Data Sheet (*.eds)", ".eds"},
      {gsd::kProductType, DeviceFileKind::GSD, &gsd::writeGsd, &gsd::gsdRefusal, "Generic Station Description (*.gsd)",
       ".gsd"},
  };
  return records;
}

const DescriptorRecord* findDescriptor(ProductType type, DeviceFileKind kind) {
  // Linear search; the first record with the matching type and kind wins.
  for (const DescriptorRecord& r : descriptorRegistry())
    if (r.type == type && r.kind == kind) return &r;
  return nullptr;
}

fs::path withExtension(const DescriptorRecord& record, const fs::path& chosen) {
  const std::string extension = record.extension;
  if (extension.empty()) return chosen;
  // Only a file name is given an extension: not a folder ("out/", "..", an
  // existing folder), a device or pipe (/dev/null), or a link that leads
  // nowhere; the write then says what stands there.
  const std::string name = chosen.filename().string();
  if (name.empty() || name == "." || name == "..") return chosen;
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(chosen, ec);
  // A path that does not exist is given the extension. A dangling link exists as a link but has no
  // regular target, so it is returned unchanged, as is an existing folder. Errors in ec are not
  // reported here.
  if (!ec && fs::exists(link) && !fs::is_regular_file(fs::status(chosen, ec))) return chosen;
  std::string lower = name;
  // Lower-cases ASCII only; the cast to unsigned char keeps std::tolower defined for bytes above
  // 127.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t first = lower.find(extension);
  // "unit.GSD" stays, but "unit.gsd.old" becomes "unit.gsd.old.gsd".
  if (first != std::string::npos && first + extension.size() == lower.size()) return chosen;
  fs::path result = chosen;
  result.replace_filename(name + extension);
  return result;
}

std::string deviceFileStepRefusal(const DescriptorRecord& record, const fs::path& projectDir, const TextTable& texts) {
  const ProductInfo* info = productInfo(record.type);
  // The module check answers a text index; 0 means no objection, any other value picks the message
  // from texts.
  if (info && info->moduleCheck)
    if (const int text = Check_Modules_Creation(Set_Files(record.type, projectDir))) return texts[text];
  if (record.refusal) return record.refusal(ProjectFolder(projectDir), texts);
  return {};
}

IoResult writeDeviceFile(const DescriptorRecord& record, const fs::path& projectDir, const fs::path& target) {
  std::error_code ec;
  // Checked first, so a missing folder is reported before any writer runs.
  if (!fs::is_directory(projectDir, ec))
    return IoResult::failure("The project folder " + displayPath(projectDir) + " does not exist.");
  std::string text;
  try {
    text = record.write(ProjectFolder(projectDir));
  } catch (const BuildError& e) {
    // BuildError already names file, row and attribute, so its message is passed on unchanged.
    return IoResult::failure(e.what());
  } catch (const std::exception& e) {  // never expected; the program must not go down for it
    return IoResult::failure(std::string("The file could not be made: ") + e.what());
  }
  // Reached only once the whole text exists, so a failed description never touches target.
  return writeFileAtomic(target, text);
}

}  // namespace tessaro
