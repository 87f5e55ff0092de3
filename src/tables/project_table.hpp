#pragma once
// A grid table of one project, named as a user would name it on a command
// line: by its file ("J1939_Receive.xml") or by its window
// ("TFReceive_J1939_803"). Only the windows the project's steps open count,
// so a file two windows can write (types 7 and 9) resolves to the one the
// project's device kind uses.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tables/table_registry.hpp"

namespace tessaro {

struct ProjectTable {
  const TableRecord* record = nullptr;
  TableRules rules;
  std::filesystem::path file;
  std::string fileName;  // "J1939_Receive.xml"
};

struct ProjectTableLookup {
  std::optional<ProjectTable> table;
  std::string error;  // names what was asked and what the project has
};

ProjectTableLookup findProjectTable(ProductType type, const std::filesystem::path& projectDir, const std::string& name);

// Loads the table as its window would. Refuses (error set) a file the window
// could not show whole: writing it back would lose what was not shown.
struct LoadedProjectTable {
  std::optional<TableGrid> grid;
  std::string error;
};
LoadedProjectTable loadProjectTable(const ProjectTable& table);

}  // namespace tessaro
