// Feeds arbitrary project files to the Modbus slave gateways. The first byte
// picks the product type: 0, 1 or 7 as it stands, any other value by its
// remainder modulo 3 (0, 1, 7 in turn); the rest is split at NUL bytes into the
// settings file, the two frame tables and the two register mappings. Checked
// besides "no crash":
// - a build stops with a BuildError, never otherwise, and a build that
//   succeeds gives banks of the catalogue's names that the dump, text and
//   JSON, finds consistent;
// - the mapping windows' model reads the same files, and what it saves reads
//   back to the very same document (nothing it holds is lost on save).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "fuzz_files.hpp"
#include "project_input.hpp"
#include "shell/projects.hpp"
#include "tables/modbus_slave_mapping.hpp"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const ProductType kTypes[] = {0, 1, 7};
  const bool named = std::find(std::begin(kTypes), std::end(kTypes), data[0]) != std::end(kTypes);
  const ProductType type = named ? data[0] : kTypes[data[0] % 3];
  static const ProjectFile kFiles[] = {ProjectFile::ParGen, ProjectFile::J1939Receive, ProjectFile::J1939Transmit,
                                       ProjectFile::DefineJ1939Rec, ProjectFile::DefineJ1939Tra};
  const std::vector<std::string> chunks = fuzz::splitAtNul(data + 1, size - 1, std::size(kFiles));
  std::vector<std::string> names, onDisk(kProjectFileCount);
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    names.push_back(projectFileName(type, kFiles[i]));
    if (i < chunks.size()) onDisk[static_cast<std::size_t>(kFiles[i])] = chunks[i];
  }
  const ProjectInMemory project = fuzz::inMemory(chunks, names);
  const std::filesystem::path dir = fuzz::scratchFolder() / "project";
  fuzz::writeProject(dir, type, onDisk);

  try {
    const BankSet banks = Build_Bank(project, type);
    std::vector<BankInput> inputs;
    for (const BankFile& b : banks) inputs.push_back({b.name, b.name, b.bytes});
    if (bankFilesOf(type).size() != banks.size()) std::abort();
    for (DumpFormat format : {DumpFormat::Text, DumpFormat::Json})
      if (!findImage(type)->dump(inputs, format).ok) std::abort();
  } catch (const BuildError&) {
  }

  const ProjectFiles files = Set_Files(type, dir);
  for (MappingDirection d : {MappingDirection::Receive, MappingDirection::Transmit}) {
    RegisterMapping m(d, type);
    const MappingLoadResult loaded = m.load(files);
    if (!loaded.ok) continue;  // a file it could not read whole; the window says so
    const std::string saved = m.document();
    const std::filesystem::path again = fuzz::scratchFile("again.xml", saved);
    RegisterMapping back(d, type);
    if (!back.load(fileOf(files, framesFileOf(d)), again).ok) std::abort();
    if (back.document() != saved) std::abort();
  }
  return 0;
}
