#pragma once
// How the fuzz targets read one input as several files: the bytes are split
// at NUL bytes (a table file never holds one), chunk k standing for file k.
// A project input names the files of a project in `Set_Files` order; an
// empty chunk is a file the project does not have.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/project_source.hpp"
#include "shell/projects.hpp"
#include "shell/texts.hpp"

namespace tessaro::fuzz {

// The program's own (English) texts, made once.
inline const TextTable& texts() {
  static const TextTable t;
  return t;
}

// At most `count` chunks; the last one ends at the input's end.
inline std::vector<std::string> splitAtNul(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string> chunks;
  std::string chunk;
  for (std::size_t i = 0; i <= size && chunks.size() < count; ++i) {
    if (i == size || data[i] == 0) {
      chunks.push_back(std::move(chunk));
      chunk.clear();
    } else {
      chunk += static_cast<char>(data[i]);
    }
  }
  return chunks;
}

// The chunks as the files named in `names`, in memory.
inline ProjectInMemory inMemory(const std::vector<std::string>& chunks, const std::vector<std::string>& names) {
  ProjectInMemory project;
  for (std::size_t i = 0; i < chunks.size() && i < names.size(); ++i)
    if (!chunks[i].empty()) project.set(names[i], chunks[i]);
  return project;
}

// The names of a project's files in `Set_Files` order.
inline std::vector<std::string> projectFileNames(ProductType type) {
  std::vector<std::string> names;
  for (std::size_t f = 0; f < kProjectFileCount; ++f)
    names.push_back(projectFileName(type, static_cast<ProjectFile>(f)));
  return names;
}

// The project files of `chunks` written into `dir`, which is emptied first.
inline void writeProject(const std::filesystem::path& dir, ProductType type, const std::vector<std::string>& chunks) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::vector<std::string> names = projectFileNames(type);
  for (std::size_t i = 0; i < chunks.size() && i < names.size(); ++i)
    if (!chunks[i].empty()) std::ofstream(dir / names[i], std::ios::binary) << chunks[i];
}

}  // namespace tessaro::fuzz
