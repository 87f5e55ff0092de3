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
using ValidateTableInProject = std::optional<ValidationError> (*)(const TableGrid&, const TextTable&, ProductType,
                                                                  const ProjectFiles&);

struct TableRecord {
  const char* window = "";
  // Windows that are one grid (the generic table dialog): the schema names
  // the file, the validator is the dialog's `Controllo_dati`.
  TableSchema (*schema)(ProductType) = nullptr;
  ValidateTable validate = nullptr;
  // Tables whose choices and limits follow the project's settings (the
  // positions a TCP read request may use follow J1939_Send_DM1): the schema
  // and validator as they apply to one project. Where a project is at hand
  // (the dialog at each showing, the checks) these are used; `schema` and
  // `validate` give the table as a project without settings has it.
  TableSchema (*projectSchema)(ProductType, const ProjectFiles&) = nullptr;
  ValidateTableInProject validateInProject = nullptr;
  // Request tables: their rules; the map dialog edits the map column of
  // those that have one.
  const RequestTableRules& (*requestRules)() = nullptr;
  // Windows that are not one grid (a frame list with a grid per frame): the
  // files they write and the check of what they saved, as their OK would run it.
  std::vector<ProjectFile> files;
  std::vector<TableIssue> (*check)(ProductType, const ProjectFiles&) = nullptr;

  bool isGrid() const { return schema != nullptr; }
};

const std::vector<TableRecord>& tableRegistry();
// nullptr for a window that is not a registered table.
const TableRecord* findTableRecord(const std::string& window);
// The project files the window writes in the product type.
std::vector<ProjectFile> filesOf(const TableRecord& record, ProductType type);

// A grid window's schema and validator for the project whose files are given.
TableRules tableRulesFor(const TableRecord& record, ProductType type, const ProjectFiles& files);

}  // namespace tessaro
