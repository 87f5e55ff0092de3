/*
 * Adds DBC import to a J1939 frame table window. A button asks for a file, reads it and lists its
 * messages in a dialog with check boxes, then appends the ticked messages to the window's grid as
 * one undoable edit and copies the file into the project's database folder. A cell note on the PGN
 * and mnemonic columns looks up the row's data page, PGN and source address in the project's
 * databases and describes the matching message. The databases are reloaded on each `loaded` signal
 * and after each successful import, and the file chooser and message picker are replaceable
 * process-wide functions.
 */
#include "tables/ui/dbc_import.hpp"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "common/atomic_file.hpp"
#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"
#include "tables/dbc_import.hpp"
#include "tables/ui/table_dialog.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

namespace {

// Function-local static, so the replaceable chooser exists on first use; while it is empty the
// file dialog is used.
DbcFileChooser& fileChooser() {
  static DbcFileChooser chooser;
  return chooser;
}
DbcMessagePicker& messagePicker() {
  static DbcMessagePicker picker;
  return picker;
}

// An installed chooser takes over entirely; an empty string, from either path, means the user
// cancelled.
QString chooseFile(QWidget* parent) {
  if (fileChooser()) return fileChooser()(parent);
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Import from DBC"), QString(),
                                      QStringLiteral("CAN databases (*.dbc *.DBC);;All files (*)"));
}

// nullopt means cancelled; with no picker installed, the list runs modally and its ticked messages
// are returned only on accept.
std::optional<std::vector<const DbcMessage*>> pickMessages(DbcImportDialog& list) {
  if (messagePicker()) return messagePicker()(list);
  if (list.exec() != QDialog::Accepted) return std::nullopt;
  return list.chosen();
}

// Columns of the message list, in the order of the header labels; ColumnCount is the count, not a
// column.
enum ListColumn { Name, Pgn, Source, Length, Cycle, Signals, Note, ColumnCount };

// The J1939 identity a row of the table holds: data page, PGN, source address.
std::optional<std::array<int, 3>> rowIdentity(const TableDialog& d, int row) {
  // The data page comes from DataPage, else DP; the source address from SourceAddress, else
  // ID_DEV. Any of the three cells that does not parse strictly as an integer gives nullopt, and
  // the cell note stays empty.
  const TableSchema& s = d.schema();
  const int page = s.columnOf(attr::DataPage) >= 0 ? s.columnOf(attr::DataPage) : s.columnOf(attr::DP);
  const int pgn = s.columnOf(attr::PGN);
  const int sa = s.columnOf(attr::SourceAddress) >= 0 ? s.columnOf(attr::SourceAddress) : s.columnOf(attr::ID_DEV);
  const auto value = [&](int col) { return textToIntStrict(d.grid().cell(row, col)); };
  const auto p = value(page), g = value(pgn), a = value(sa);
  if (!p || !g || !a) return std::nullopt;
  return std::array<int, 3>{*p, *g, *a};
}

// For a message named ABC with a comment, 8 bytes, 4 signals and a 100 ms cycle: "ABC — comment"
// then a new line with "8 bytes, 4 signals, every 100 ms"; the comment and cycle parts appear only
// when present.
QString messageNote(const DbcMessage& m) {
  QString note = qs(m.name);
  if (!m.comment.empty()) note += QStringLiteral(" \u2014 ") + qs(m.comment);
  note += QStringLiteral("\n%1 bytes, %2 signals").arg(m.length).arg(m.signalList.size());
  if (m.cycleTime) note += QStringLiteral(", every %1 ms").arg(*m.cycleTime);
  return note;
}

}  // namespace

// Moving an empty function in restores the default, since chooseFile and pickMessages test the
// function before calling it.
void setDbcFileChooser(DbcFileChooser chooser) { fileChooser() = std::move(chooser); }
void setDbcMessagePicker(DbcMessagePicker picker) { messagePicker() = std::move(picker); }

DbcImportDialog::DbcImportDialog(const DbcFile& database, const QString& fileName, QWidget* parent)
    : QDialog(parent), database_(database) {
  setObjectName(QStringLiteral("TFImportDbc"));
  setWindowTitle(QStringLiteral("Import from DBC"));
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel(QStringLiteral("Messages of %1 to add as rows:").arg(fileName), this);
  caption->setObjectName(QStringLiteral("L_DbcFile"));
  layout->addWidget(caption);

  // One row per database message in database order, so row r stands for messages[r] in chosen and
  // setChosen.
  list_ = new QTableWidget(static_cast<int>(database.messages.size()), ColumnCount, this);
  list_->setObjectName(QStringLiteral("LB_DbcMessages"));
  list_->setHorizontalHeaderLabels({QStringLiteral("Message"), QStringLiteral("PGN"), QStringLiteral("Source Address"),
                                    QStringLiteral("Length"), QStringLiteral("Cycle (ms)"), QStringLiteral("Signals"),
                                    QStringLiteral("Note")});
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int r = 0; r < list_->rowCount(); ++r) {
    const DbcMessage& m = database.messages[static_cast<std::size_t>(r)];
    // A non-empty reason disables every cell of the row, so it cannot be ticked, and shows in the
    // Note column in place of PGN and source address.
    const std::string why = j1939Refusal(m);
    auto set = [&](int col, const QString& text) {
      auto* item = new QTableWidgetItem(text);
      // Only the Name column keeps a check box.
      if (col != Name) item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      if (!why.empty()) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
      list_->setItem(r, col, item);
      return item;
    };
    QTableWidgetItem* name = set(Name, qs(m.name));
    name->setCheckState(Qt::Unchecked);
    if (!m.comment.empty()) name->setToolTip(qs(m.comment));
    if (why.empty()) {
      // The PGN is shown as hex with at least four digits, upper-cased and then given back a lower
      // "0x": PGN 0xf004 becomes "0xF004".
      const J1939Id j = splitJ1939Id(m.id());
      set(Pgn, QStringLiteral("0x%1")
                   .arg(j.pgn(), 4, 16, QLatin1Char('0'))
                   .toUpper()
                   .replace(QLatin1String("0X"), QLatin1String("0x")));
      set(Source, QString::number(j.sourceAddress));
      set(Note, j.destination() ? QStringLiteral("to address %1").arg(*j.destination()) : QString());
    } else {
      set(Pgn, QString());
      set(Source, QString());
      set(Note, qs(why));
    }
    set(Length, QString::number(m.length));
    set(Cycle, m.cycleTime ? QString::number(*m.cycleTime) : QString());
    set(Signals, QString::number(m.signalList.size()));
  }
  list_->resizeColumnsToContents();
  list_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(list_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
  add->setObjectName(QStringLiteral("Btn_OK"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Nothing to add until a message is ticked.
  add->setEnabled(false);
  // Connected after the rows are filled, so only user ticks and setChosen drive it; Add is enabled
  // while at least one message is ticked.
  connect(list_, &QTableWidget::itemChanged, this, [this, add] { add->setEnabled(!chosen().empty()); });
  layout->addWidget(buttons);

  // The window is as wide as all columns plus a 60-pixel margin, capped at 900 pixels, and 420
  // pixels high.
  int width = 0;
  for (int c = 0; c < ColumnCount; ++c) width += list_->columnWidth(c);
  resize(std::min(width + 60, 900), 420);
}

// Pointers into database_, valid only while the DbcFile given to the constructor lives.
std::vector<const DbcMessage*> DbcImportDialog::chosen() const {
  std::vector<const DbcMessage*> out;
  for (int r = 0; r < list_->rowCount(); ++r)
    if (list_->item(r, Name)->checkState() == Qt::Checked)
      out.push_back(&database_.messages[static_cast<std::size_t>(r)]);
  return out;
}

// Ticks or unticks every enabled row with that name; refused rows and unknown names are left as
// they are.
void DbcImportDialog::setChosen(const std::string& name, bool on) {
  for (int r = 0; r < list_->rowCount(); ++r)
    if (database_.messages[static_cast<std::size_t>(r)].name == name &&
        (list_->item(r, Name)->flags() & Qt::ItemIsEnabled))
      list_->item(r, Name)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool importDbcMessages(TableDialog& d, const std::filesystem::path& file,
                       const std::vector<const DbcMessage*>& chosen) {
  // Commits an open cell editor first, so its text is in the grid copied next.
  d.view()->commitOpenEditor();
  // Works on a copy, so a refusal or a failed file copy leaves the window's grid untouched.
  TableGrid grid = d.grid();
  // r.firstRow and r.rowsAdded locate the new rows in the copy.
  const DbcImportResult r = appendDbcMessages(d.rules(), d.texts(), d.productType(), chosen, grid);
  if (!r.ok) {
    messages().error(
        &d, QStringLiteral("Nothing was added from %1: %2").arg(qs(displayPath(file.filename())), qs(r.error)));
    return false;
  }
  // The project keeps the database so its windows can name what the numbers stand for.
  const std::filesystem::path project = d.filePath().parent_path();
  const std::filesystem::path copy = projectDatabaseFolder(project) / file.filename();
  std::error_code ec;
  std::filesystem::create_directories(copy.parent_path(), ec);
  const std::optional<std::string> bytes = readFileBytes(file);
  // Checked in order: folder creation, reading the source, then writing the copy, skipped when the
  // source already is the copy.
  IoResult io =
      ec       ? IoResult::failure("Cannot create the folder " + displayPath(copy.parent_path()) + ": " + ec.message())
      : !bytes ? IoResult::failure("Cannot read " + displayPath(file))
               : (std::filesystem::equivalent(file, copy, ec) ? IoResult{} : writeFileAtomic(copy, *bytes));
  // A failed copy also aborts before any row reaches the window.
  if (!io) {
    messages().error(&d, QStringLiteral("Nothing was added: %1").arg(qs(io.message)));
    return false;
  }
  // The rows come in as one step: one undo takes them all back.
  d.model()->beginEdit(QStringLiteral("Import from %1").arg(qs(displayPath(file.filename()))));
  // Only new rows and columns from 1 on, and only cells that differ, are set through the dialog,
  // so the edit step holds just those changes.
  for (int row = r.firstRow; row < r.firstRow + r.rowsAdded; ++row)
    for (int col = 1; col < grid.columns(); ++col)
      if (grid.cell(row, col) != d.grid().cell(row, col)) d.setCell(row, col, qs(grid.cell(row, col)));
  d.model()->endEdit();
  // Moves to the first new row, column 1.
  d.setCurrentCell(r.firstRow, 1);
  // With firstRow 12 and rowsAdded 3 this reads "rows 12-14".
  messages().information(&d, QStringLiteral("Added %1 rows from %2 (rows %3-%4); OK saves them, Cancel drops them.")
                                 .arg(r.rowsAdded)
                                 .arg(qs(displayPath(file.filename())))
                                 .arg(r.firstRow)
                                 .arg(r.firstRow + r.rowsAdded - 1));
  return true;
}

void attachDbcImport(TableDialog& dialog) {
  TableDialog* d = &dialog;
  // Shared by the reload, the cell note and the button handler, so all see the same list.
  auto databases = std::make_shared<std::vector<DbcFile>>();
  auto reload = [d, databases] { *databases = projectDatabases(d->filePath().parent_path()); };
  // Until the first `loaded`, the list is empty and no cell has a note.
  QObject::connect(d, &TableDialog::loaded, d, reload);

  // Column indices are taken once, when the import is attached.
  const int pgn = d->schema().columnOf(attr::PGN);
  const int mnemonic = d->schema().columnOf(attr::Mnemonic);
  d->model()->setCellNote([d, databases, pgn, mnemonic](int row, int col) -> QString {
    // Notes only on the PGN or mnemonic column, and only once some database is loaded.
    if ((col != pgn && col != mnemonic) || databases->empty()) return {};
    const auto id = rowIdentity(*d, row);
    if (!id) return {};
    const DbcMessage* m = findJ1939Message(*databases, (*id)[0], (*id)[1], (*id)[2]);
    return m ? messageNote(*m) : QString();
  });

  QPushButton* button = dialog.addButton(QStringLiteral("Btn_ImportDbc"), -1, QStringLiteral("Import from DBC\u2026"));
  QObject::connect(button, &QPushButton::clicked, d, [d, reload] {
    const QString chosen = chooseFile(d);
    if (chosen.isEmpty()) return;
    const std::filesystem::path file = chosen.toStdString();
    const DbcReadResult read = readDbcFile(file);
    if (!read.file) {
      messages().error(d, qs(read.error));
      return;
    }
    DbcImportDialog list(*read.file, qs(displayPath(file.filename())), d);
    const auto picked = pickMessages(list);
    // Cancel, or accepting with nothing ticked, does nothing.
    if (!picked || picked->empty()) return;
    // Reloads so the copied database names the new rows in their notes.
    if (importDbcMessages(*d, file, *picked)) reload();
  });
}

}  // namespace tessaro
