#pragma once
// The project table windows, made from the table registry: a grid window is
// the generic TableDialog with its schema and validator, plus the extras its
// record asks for (the map window of the request tables); a window that is
// not one grid comes from its own form, found by its window name.
#include <functional>
#include <memory>
#include <string>

#include "shell/projects.hpp"
#include "tables/table_registry.hpp"

class QDialog;
class QWidget;

namespace tessaro {

class TableDialog;
class TextTable;

using ProjectFilesSource = std::function<ProjectFiles()>;

struct TableWindowEnv {
  ProductType type = 5;
  const TextTable* texts = nullptr;
  ProjectFilesSource files;  // the active project's files, asked for each time a window is shown
  QWidget* parent = nullptr;
};

// A table window as the main window keeps it: shown modally (true when it
// closed with OK and saved), and its Set_Lang.
struct TableWindow {
  QDialog* dialog = nullptr;  // owned by env.parent (or by the caller when there is none)
  std::function<bool()> show;
  std::function<void()> setLang;
};

// Every registered window; an empty TableWindow (no dialog) when the record
// names a form that is not there.
TableWindow createTableWindow(const TableRecord& record, const TableWindowEnv& env);

// The grid window of `window` with its extras; nullptr when the window is
// not a registered grid table.
std::unique_ptr<TableDialog> createTableDialog(const std::string& window, const TableWindowEnv& env);

}  // namespace tessaro
