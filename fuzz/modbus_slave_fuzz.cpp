// Feeds arbitrary project files to the Modbus slave gateways. The first byte
// picks the product type (0, 1 or 7); the rest is split at NUL bytes into the
// settings file, the two frame tables and the two register mappings. Checked
// besides "no crash":
// - a build stops with a BuildError, never otherwise, and a build that
//   succeeds gives banks of the catalogue's names that the dump finds consistent;
// - the mapping windows' model reads the same files, and what it saves reads
//   back to the very same document (nothing it holds is lost on save).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "fuzz_files.hpp"
#include "shell/projects.hpp"
#include "tables/modbus_slave_mapping.hpp"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const ProductType kTypes[] = {0, 1, 7};
  const ProductType type = kTypes[data[0] % 3];
  static const ProjectFile kFiles[] = {ProjectFile::ParGen, ProjectFile::J1939Receive, ProjectFile::J1939Transmit,
                                       ProjectFile::DefineJ1939Rec, ProjectFile::DefineJ1939Tra};
  ProjectInMemory project;
  const std::filesystem::path dir = fuzz::scratchFolder() / "project";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string chunk;
  std::size_t file = 0;
  for (std::size_t i = 1; i <= size && file < 5; ++i) {
    if (i == size || data[i] == 0) {
      if (!chunk.empty()) {
        const char* name = projectFileName(type, kFiles[file]);
        project.set(name, chunk);
        std::ofstream(dir / name, std::ios::binary) << chunk;
      }
      chunk.clear();
      ++file;
    } else {
      chunk += static_cast<char>(data[i]);
    }
  }

  try {
    const BankSet banks = Build_Bank(project, type);
    std::vector<BankInput> inputs;
    for (const BankFile& b : banks) inputs.push_back({b.name, b.name, b.bytes});
    if (bankFilesOf(type).size() != banks.size()) std::abort();
    const DumpReport dump = findImage(type)->dump(inputs, DumpFormat::Json);
    if (!dump.ok) std::abort();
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
