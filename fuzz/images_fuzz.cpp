// Feeds arbitrary projects and bank files to the image of every product type,
// its dumps and its device file. The first byte picks the product type
// (bits 0-6, over the catalogue's types) and the input's meaning (bit 7):
// - clear: the project's files in `Set_Files` order, split at NUL bytes. A
//   build stops with a BuildError, never otherwise; a build that succeeds
//   gives the catalogue's bank files, none larger than the image allows, and
//   both dumps (text and JSON) find them consistent. The type's device file
//   (EDS, GSD) is made from the same files: it stops with a BuildError or
//   is ASCII with CR LF line ends, and an EDS file written passes the EDS
//   check (but for the one thing the writer keeps as the project has it: an
//   object that a server SDO file names twice gives its section twice); the
//   module sizes of the GSD file are laid out alike;
// - set: the rest is a bank file of any content, given to the dump as each
//   of the type's bank files in turn and as all of them at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "descriptors/eds_check.hpp"
#include "descriptors/gsd_writer.hpp"
#include "project_input.hpp"

using namespace tessaro;

namespace {

// "the section [2001sub0] appears a second time": the objects of the server
// SDO files are the sub-indexes of 0x2000 and above.
bool repeatedApplicationObject(const EdsProblem& p) {
  static const std::regex kRepeat(R"(the section \[([2-9A-F][0-9A-F]{3})sub[0-9]+\] appears a second time.*)",
                                  std::regex::icase);
  return std::regex_match(p.message, kRepeat);
}

void checkDeviceFile(const DescriptorRecord& record, const ProjectSource& project) {
  if (record.refusal) (void)record.refusal(project, fuzz::texts());
  std::string text;
  try {
    text = record.write(project);
  } catch (const BuildError&) {
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) std::abort();
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) std::abort();
  }
  if (record.kind != DeviceFileKind::EDS) return;
  for (const EdsProblem& p : checkEds(text))
    if (!repeatedApplicationObject(p)) std::abort();
}

void buildProject(ProductType type, const std::vector<std::string>& chunks) {
  const ProjectInMemory project = fuzz::inMemory(chunks, fuzz::projectFileNames(type));
  const ImageRecord* image = findImage(type);
  try {
    const BankSet banks = Build_Bank(project, type);
    if (!image || banks.size() != bankFilesOf(type).size()) std::abort();
    std::vector<BankInput> inputs;
    for (const BankFile& b : banks) {
      if (b.bytes.size() > image->largestBank) std::abort();
      inputs.push_back({b.name, b.name, b.bytes});
    }
    for (DumpFormat format : {DumpFormat::Text, DumpFormat::Json})
      if (!image->dump(inputs, format).ok) std::abort();
  } catch (const BuildError&) {
  }
  for (const DescriptorRecord& record : descriptorRegistry())
    if (record.type == type) checkDeviceFile(record, project);
  if (type == gsd::kProductType) {
    try {
      (void)gsd::computeSizes(project);
    } catch (const BuildError&) {
    }
  }
}

void dumpBytes(ProductType type, const std::uint8_t* data, std::size_t size) {
  const ImageRecord* image = findImage(type);
  if (!image) return;
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::vector<BankInput> all;
  for (const std::string& file : bankFilesOf(type)) {
    (void)image->dump({{file, file, bytes}}, DumpFormat::Text);
    all.push_back({file, file, bytes});
  }
  (void)image->dump(all, DumpFormat::Json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const ProductType type = kProductTypes[(data[0] & 0x7F) % std::size(kProductTypes)];
  if (data[0] & 0x80)
    dumpBytes(type, data + 1, size - 1);
  else
    buildProject(type, fuzz::splitAtNul(data + 1, size - 1, kProjectFileCount));
  return 0;
}
