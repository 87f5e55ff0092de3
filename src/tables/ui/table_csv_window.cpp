/*
 * Adds CSV export and import to a grid window. Export commits any open cell editor, turns the
 * dialog's current grid into CSV text and writes it to the chosen file, then reports the number of
 * rows written or the write error. Import reads the file up to a size cap and parses it into a
 * copy of the grid. Only when parsing succeeds are the differing cells copied into the dialog
 * through its own `setCell`, so the window's undo and its Cancel cover the whole import. The file
 * prompt goes through one shared chooser that `setCsvFileChooser` can replace; `attachCsv` wires
 * both buttons and widens the window to fit them.
 */
#include "tables/ui/table_csv_window.hpp"

#include <QFileDialog>
#include <QPushButton>
#include <algorithm>

#include "common/atomic_file.hpp"
#include "tables/table_csv.hpp"
#include "tables/ui/table_dialog.hpp"
#include "uikit/messages.hpp"
#include "uikit/screen_fit.hpp"

namespace tessaro {

namespace {

// A CSV larger than this is no table of ours.
constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t{32} << 20;

// A function-local static, so the chooser exists on first use; `setCsvFileChooser` and
// `chooseFile` read and write this one object.
CsvFileChooser& fileChooser() {
  static CsvFileChooser chooser;
  return chooser;
}

QString chooseFile(QWidget* parent, CsvFileRole role, const QString& suggested) {
  // A non-empty chooser answers for both roles; the role only matters here, choosing between Qt's
  // save and open dialogs.
  if (fileChooser()) return fileChooser()(parent, role, suggested);
  const QString filter = QStringLiteral("CSV files (*.csv *.CSV);;All files (*)");
  if (role == CsvFileRole::Export)
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export CSV"), suggested, filter);
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Import CSV"), suggested, filter);
}

// The grid of the dialog made equal to `target`, cell by cell through the
// dialog, so that the change is one the window can take back.
// The whole import is one step of the window's undo.
void applyCells(TableDialog& d, const TableGrid& target, const QString& step) {
  d.model()->beginEdit(step);
  // Row 0 and column 0 are never copied. Only cells that differ go through `setCell`, so unchanged
  // cells add nothing to the step.
  for (int row = 1; row < target.rows(); ++row)
    for (int col = 1; col < target.columns(); ++col)
      if (target.cell(row, col) != d.grid().cell(row, col)) d.setCell(row, col, qs(target.cell(row, col)));
  // Every `beginEdit` above reaches this `endEdit`: nothing in between returns early.
  d.model()->endEdit();
}

// Messages name only the file, not its folder.
QString fileName(const std::filesystem::path& file) { return qs(displayPath(file.filename())); }

}  // namespace

void setCsvFileChooser(CsvFileChooser chooser) { fileChooser() = std::move(chooser); }

bool exportTableCsv(TableDialog& d, const std::filesystem::path& file) {
  // Commits a cell still being typed, so the CSV holds what OK would save.
  d.view()->commitOpenEditor();
  const TableSchema& schema = d.schema();
  const IoResult io = writeFileAtomic(file, tableToCsv(schema, d.grid(), d.texts()));
  // On a failed write the grid and the file's old contents are untouched by this function; only
  // the error box appears.
  if (!io) {
    messages().error(&d, QStringLiteral("The table was not exported: %1").arg(qs(io.message)));
    return false;
  }
  // The count is of `tableRows`, not grid rows: 1 gives "Exported 1 row to …", 3 gives "3 rows".
  const auto rows = static_cast<int>(tableRows(schema, d.grid()).size());
  messages().information(
      &d, QStringLiteral("Exported %1 %2 to %3.").arg(rows).arg(rows == 1 ? "row" : "rows", qs(displayPath(file))));
  return true;
}

bool importTableCsv(TableDialog& d, const std::filesystem::path& file) {
  d.view()->commitOpenEditor();
  // Files above `kMaxCsvBytes` (32 << 20, that is 32 MiB) are not read in full.
  const ExistingFile raw = readExistingFile(file, kMaxCsvBytes);
  if (raw.status != ExistingFile::Status::Ok) {
    // A missing file gets its own wording; any other status shows the reader's error text.
    messages().error(&d, QStringLiteral("Nothing was imported from %1: %2")
                             .arg(fileName(file), raw.status == ExistingFile::Status::Missing
                                                      ? QStringLiteral("the file does not exist")
                                                      : qs(raw.error)));
    return false;
  }
  // Parsing into a copy means a refused file leaves the dialog's grid as it was.
  TableGrid grid = d.grid();
  const CsvImportResult r = tableFromCsv(d.rules(), d.texts(), d.productType(), raw.bytes, grid);
  if (!r.ok) {
    messages().error(&d, QStringLiteral("Nothing was imported from %1: %2").arg(fileName(file), qs(r.error)));
    return false;
  }
  applyCells(d, grid, QStringLiteral("Import from %1").arg(fileName(file)));
  // After an import the cursor goes to the first data cell.
  d.setCurrentCell(1, 1);
  messages().information(&d, QStringLiteral("Imported %1 %2 from %3; OK saves them, Cancel drops them.")
                                 .arg(r.rows)
                                 .arg(r.rows == 1 ? "row" : "rows", fileName(file)));
  return true;
}

void attachCsv(TableDialog& dialog) {
  TableDialog* d = &dialog;
  // The file a dialog starts on: the table's name beside the project.
  auto suggested = [d] {
    std::filesystem::path p = d->filePath();
    // `replace_extension` works on the local copy: a table at `x.tbl` suggests `x.csv` in the same
    // folder.
    return qs(displayPath(p.replace_extension(".csv")));
  };
  // A text index of -1 makes `addButton` use the fixed caption as given.
  QPushButton* exportButton = dialog.addButton(QStringLiteral("Btn_ExportCsv"), -1, QStringLiteral("Export CSV\u2026"));
  // The dialog is the connection's context, so the lambda is dropped with the dialog.
  QObject::connect(exportButton, &QPushButton::clicked, d, [d, suggested] {
    const QString chosen = chooseFile(d, CsvFileRole::Export, suggested());
    // An empty answer means the prompt was cancelled, and nothing happens.
    if (!chosen.isEmpty()) exportTableCsv(*d, chosen.toStdString());
  });
  QPushButton* importButton = dialog.addButton(QStringLiteral("Btn_ImportCsv"), -1, QStringLiteral("Import CSV\u2026"));
  QObject::connect(importButton, &QPushButton::clicked, d, [d, suggested] {
    const QString chosen = chooseFile(d, CsvFileRole::Import, suggested());
    if (!chosen.isEmpty()) importTableCsv(*d, chosen.toStdString());
  });
  // A narrow window would squeeze its buttons over each other: it takes the
  // width its button row needs, and keeps it as its least.
  const int needed = d->buttonPanel()->minimumSizeHint().width();
  // The minimum only ever grows: the larger of the current minimum and the button row's need.
  d->setMinimumWidth(std::max(d->minimumWidth(), needed));
  // The window is resized only when it is narrower than the button row.
  if (d->width() < needed) resizeWithinScreen(d, QSize(needed, d->height()));
}

}  // namespace tessaro
