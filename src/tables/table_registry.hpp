#pragma once
// One record per project table window: its name (as the catalogue's dialog
// table names it), the project files it writes per product type, its schema
// and validator per product type, and what else it needs. The configurator's
// wiring, tessaro-cli check and the tests read only this registry. Adding a
// table is its schema, its validator and one record.
#include <optional>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"
#include "shell/projects.hpp"
#include "tables/table.hpp"

namespace tessaro {

struct RequestTableRules;
struct TableIssue;

using ValidateTable = std::optional<ValidationError> (*)(const TableGrid&, const TextTable&, ProductType);

struct TableRecord {
  const char* window = "";
  // Windows that are one grid (the generic table dialog): the schema names
  // the file, the validator is the dialog's `Controllo_dati`.
  TableSchema (*schema)(ProductType) = nullptr;
  ValidateTable validate = nullptr;
  // Request tables: the map dialog edits their map column.
  const RequestTableRules& (*requestRules)() = nullptr;
  // Windows that are not one grid (a frame list with a grid per frame): the
  // files they write and the check of what they saved, as their OK would run it.
  std::vector<ProjectFile> files;
  std::optional<TableIssue> (*check)(ProductType, const ProjectFiles&) = nullptr;

  bool isGrid() const { return schema != nullptr; }
};

const std::vector<TableRecord>& tableRegistry();
// nullptr for a window that is not a registered table.
const TableRecord* findTableRecord(const std::string& window);
// The project files the window writes in the product type.
std::vector<ProjectFile> filesOf(const TableRecord& record, ProductType type);

}  // namespace tessaro
