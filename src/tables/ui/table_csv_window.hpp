#pragma once
// The extra of every grid window: "Export CSV…" writes the grid's table as
// CSV, "Import CSV…" replaces its rows by a CSV file's, as one step that OK
// saves and Cancel drops.
#include <QString>
#include <filesystem>
#include <functional>

class QWidget;

namespace tessaro {

class TableDialog;

// How the window asks for the file; tests replace it (an empty function
// restores the file dialogs). `suggested` is the file the dialog starts on.
enum class CsvFileRole { Export, Import };
using CsvFileChooser = std::function<QString(QWidget* parent, CsvFileRole role, const QString& suggested)>;
void setCsvFileChooser(CsvFileChooser chooser);

// Adds `Btn_ExportCsv` and `Btn_ImportCsv` to a grid window.
void attachCsv(TableDialog& dialog);

// The rows OK would save now (unsaved edits included) to `file`; a failure is
// shown. True when written.
bool exportTableCsv(TableDialog& dialog, const std::filesystem::path& file);
// The rows of `file` in place of the grid's, through the window's cell
// checks and its OK check; a refusal is shown and changes nothing. True
// when the grid took the file's rows.
bool importTableCsv(TableDialog& dialog, const std::filesystem::path& file);

}  // namespace tessaro
