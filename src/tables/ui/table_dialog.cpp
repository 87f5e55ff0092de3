/*
 * Provides the grid window for editing one table file, built from three parts: `TableGridView`, a
 * table view that shows tool tips for clipped cell and header texts, selects whole rows when
 * column 0 is clicked and can commit an open editor; `TableCellDelegate`, which gives schema
 * drop-down columns a combo box; and `TableDialog`. The dialog owns the schema and the grid, and
 * its `TableModel`, view and delegate hold the schema by reference, so `FormShow` changes it in
 * place. Each non-spontaneous show reloads the grid from the file, dropping edits left by a
 * Cancel. OK runs validation, asks about rows that would not be saved, backs up a partly loaded
 * original, saves, marks the model saved and accepts; Cancel asks before dropping changes.
 */
#include "tables/ui/table_dialog.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSizeGrip>
#include <QToolTip>
#include <QVBoxLayout>

#include "common/text.hpp"
#include "tables/ui/form_parts.hpp"
#include "tables/ui/grid_editing.hpp"
#include "uikit/messages.hpp"
#include "uikit/screen_fit.hpp"
#include "uikit/window_places.hpp"

namespace tessaro {

TableGridView::TableGridView(QWidget* parent) : QTableView(parent) {
  // Filtering the header's viewport routes header tool tips to `eventFilter`.
  horizontalHeader()->viewport()->installEventFilter(this);
}

namespace {

// Room the view's cell and header painting leaves around a text.
int textRoom(const QStyle* style, const QWidget* w) {
  // With a focus frame margin of 2 px, the room is 2 * (2 + 1) + 4 = 10 px.
  return 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1) + 4;
}

}  // namespace

QString TableGridView::clippedCellText(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  // The whole text: the display shows only the start of a long one.
  const QString text = index.data(Qt::DisplayRole).isValid() ? index.data(Qt::EditRole).toString() : QString();
  if (text.isEmpty()) return {};
  QFont font = this->font();
  // A per-cell font overrides the view's, so the width is measured in the font that is drawn.
  if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>()) font = f.value<QFont>();
  const int needed = QFontMetrics(font).horizontalAdvance(text) + textRoom(style(), this);
  // Example: 95 px of text plus 10 px of room is 105 > 100 px of cell, so the text is returned.
  return needed > visualRect(index).width() ? text : QString();
}

QString TableGridView::clippedHeaderText(int column) const {
  const QHeaderView* header = horizontalHeader();
  // `logicalIndexAt` gives -1 past the last section; that and a missing model yield no text.
  if (column < 0 || column >= header->count() || !model()) return {};
  const QString text = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  if (text.isEmpty()) return {};
  // The header text is clipped when its size hint is wider than the section as sized.
  return header->sectionSizeHint(column) > header->sectionSize(column) ? text : QString();
}

void TableGridView::fitColumnsToHeaders() {
  QHeaderView* header = horizontalHeader();
  int widened = 0, last = -1;
  for (int c = 0; c < header->count(); ++c) {
    // Hidden columns are neither widened nor picked as the last column.
    if (isColumnHidden(c)) continue;
    last = c;
    const int needed = header->sectionSizeHint(c);
    if (needed > columnWidth(c)) {
      widened += needed - columnWidth(c);
      setColumnWidth(c, needed);
    }
  }
  // The last column (free text in every table) gives back what the others
  // took, as far as its own header allows, so the grid keeps its width.
  if (last >= 0 && widened > 0) {
    // Example: widened 30 px, last column 200 px with hint 80 gives back 30 (now 170); at 90 px
    // with hint 80 it gives back only 10.
    const int give = std::min(widened, columnWidth(last) - header->sectionSizeHint(last));
    if (give > 0) setColumnWidth(last, columnWidth(last) - give);
  }
}

bool TableGridView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString clipped = clippedCellText(index);
    const QString note = index.data(Qt::ToolTipRole).toString();
    // A newline is added only when both the clipped text and the cell's own note are present.
    const QString text = clipped.isEmpty() || note.isEmpty() ? clipped + note : clipped + QLatin1Char('\n') + note;
    if (text.isEmpty()) {
      QToolTip::hideText();
      // Returning true below keeps the base view from showing a tool tip of its own.
      event->ignore();
    } else {
      // Tying the tip to the cell's rectangle hides it once the pointer leaves that cell.
      QToolTip::showText(help->globalPos(), text, viewport(), visualRect(indexAt(help->pos())));
    }
    return true;
  }
  return QTableView::viewportEvent(event);
}

bool TableGridView::eventFilter(QObject* watched, QEvent* event) {
  // Only tool tips over the header viewport are taken; other events go on to the base filter.
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = clippedHeaderText(horizontalHeader()->logicalIndexAt(help->pos()));
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, horizontalHeader()->viewport());
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

void TableGridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // Row selection is switched on before the base press handler runs, so a click in column 0
  // selects the whole row.
  if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 0)
    setSelectionBehavior(QAbstractItemView::SelectRows);
  QTableView::mousePressEvent(event);
}

void TableGridView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  // Set back after every release, whatever button, so later clicks select single cells.
  setSelectionBehavior(QAbstractItemView::SelectItems);
}

void TableGridView::commitOpenEditor() {
  QWidget* editor = indexWidget(currentIndex());
  // Does nothing unless an editor is open on the current cell and the view is editing.
  if (!editor || state() != QAbstractItemView::EditingState) return;
  commitData(editor);
  // `NoHint` closes the editor without moving to another cell.
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget* TableCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  const auto col = static_cast<std::size_t>(index.column());
  // Columns beyond the schema, and non-drop-down ones, get the default editor.
  if (col < schema_.columns.size() && schema_.columns[col].editor == CellEditor::DropDown) {
    auto* combo = new QComboBox(parent);
    for (const auto& item : schema_.columns[col].items) combo->addItem(qs(item));
    return combo;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void TableCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const QString current = index.data(Qt::EditRole).toString();
    int i = combo->findText(current);
    // An empty value that is no choice keeps index -1: the combo shows nothing selected.
    if (i < 0 && !current.isEmpty()) {
      // A value from the file that is not a choice stays as it is until the
      // user picks another one.
      combo->insertItem(0, current);
      i = 0;
    }
    combo->setCurrentIndex(i);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TableCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // With nothing selected (index -1) the cell keeps its value.
    if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

namespace {

QPushButton* panelButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  // Enter in the grid must never press OK.
  b->setAutoDefault(false);
  b->setDefault(false);
  // A common minimum of 90 px keeps the panel's buttons the same width.
  b->setMinimumWidth(90);
  return b;
}

}  // namespace

TableDialog::TableDialog(TableSchema schema, TableValidator validator, const TextTable& texts, ProductType type,
                         FilePath file, QWidget* parent)
    : QDialog(parent),
      schema_(std::move(schema)),
      validator_(std::move(validator)),
      texts_(texts),
      type_(type),
      file_(std::move(file)),
      grid_(schema_) {
  setObjectName(qs(schema_.window));
  // Resizable: the grid takes whatever room the user gives the window.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  setModal(true);

  const TitlePanel title = makeTitlePanel(this, type_);
  titlePanel_ = title.panel;
  swCode_ = title.swCode;
  swDesc_ = title.swDesc;

  model_ = new TableModel(schema_, grid_, this);
  view_ = new TableGridView(this);
  view_->setObjectName(qs(schema_.gridName));
  view_->setModel(model_);
  view_->setItemDelegate(new TableCellDelegate(schema_, view_));
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->horizontalHeader()->setHighlightSections(false);
  // The last column stretches, which `contentSize` allows for separately.
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  // Schema column c is view column c; width and hidden flag come from the schema.
  for (std::size_t c = 0; c < schema_.columns.size(); ++c) {
    const int col = static_cast<int>(c);
    view_->setColumnWidth(col, schema_.columns[c].width);
    view_->setColumnHidden(col, schema_.columns[c].hidden);
  }
  // The line under the grid names a cell; once that row changes so that the
  // cell passes, the line goes (it follows the cell while it still fails).
  connect(model_, &TableModel::cellChanged, this, [this](int row, int) {
    // `statusCell_` holds the failing cell as {row, column}. Only edits in that row, with the line
    // showing and a validator set, recheck.
    if (status_->isHidden() || row != statusCell_[0] || !validator_) return;
    const std::optional<ValidationError> e = validator_(grid_, texts_, type_);
    // Example: the line names (3,2); an edit in row 3 that moves the first failure to (5,1) clears
    // the line.
    const bool same = e && e->row == statusCell_[0] && e->column == statusCell_[1];
    showStatus(same ? qs(validationStatusLine(schema_, texts_, *e)) : QString());
  });
  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // `gridRow` turns the view index into the grid's row number before the signal goes out.
    if (index.isValid()) emit cellDoubleClicked(TableModel::gridRow(index), index.column());
  });
  editing_ = new GridEditing(this, view_, model_, texts_);
  // The title's change marker follows every flip of the model's modified state.
  connect(model_, &TableModel::modifiedChanged, this, &TableDialog::updateTitle);

  // What the last failed test wanted; shown only after a failure.
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("L_Status"));
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_->setContentsMargins(8, 3, 8, 3);
  status_->setAutoFillBackground(true);
  {
    // Dark red on a pale red: well above 4.5:1.
    QPalette p = status_->palette();
    p.setColor(QPalette::Window, QColor(0xFD, 0xEC, 0xEA));
    p.setColor(QPalette::WindowText, QColor(0x8B, 0x00, 0x00));
    status_->setPalette(p);
  }
  status_->hide();

  buttonPanel_ = new QFrame(this);
  buttonPanel_->setObjectName(QStringLiteral("P_Button"));
  auto* buttons = new QHBoxLayout(buttonPanel_);
  buttons->setContentsMargins(8, 4, 8, 4);
  delRowButton_ = panelButton(buttonPanel_, "Btn_DelRow");
  buttons->addWidget(delRowButton_);
  // Delete is always made but hidden without a text; Insert is made only with one, so
  // `insRowButton_` may stay null.
  delRowButton_->setVisible(schema_.deleteRowText >= 0);
  if (schema_.insertRowText >= 0) {
    insRowButton_ = panelButton(buttonPanel_, "Btn_InsRow");
    buttons->addWidget(insRowButton_);
    connect(insRowButton_, &QPushButton::clicked, this, &TableDialog::Btn_InsRowClick);
  }
  // Buttons from `addButton` sit after Delete and Insert, left of the stretch and of OK and
  // Cancel.
  extraButtons_ = new QHBoxLayout;
  buttons->addLayout(extraButtons_);
  buttons->addStretch(1);
  okButton_ = panelButton(buttonPanel_, "Btn_OK");
  cancelButton_ = panelButton(buttonPanel_, "Btn_Cancel");
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  connect(delRowButton_, &QPushButton::clicked, this, &TableDialog::Btn_DelRowClick);
  connect(okButton_, &QPushButton::clicked, this, &TableDialog::Btn_OKClick);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(titlePanel_);
  layout->addWidget(view_, 1);
  layout->addWidget(editing_->findBar()->widget());
  layout->addWidget(status_);
  layout->addWidget(buttonPanel_);

  setMinimumSize(320, 200);
  Set_Lang();
  // The first size is the schema's client size.
  resizeWithinScreen(this, QSize(schema_.clientWidth, schema_.clientHeight));
}

// The grid is a member and goes before the window's children: a window
// deleted while shown must not have its view read the grid on the way out.
TableDialog::~TableDialog() { view_->setModel(nullptr); }

// A negative index gives an empty text.
QString TableDialog::text(int index) const { return index >= 0 ? qs(texts_[index]) : QString(); }

bool TableDialog::showModal() { return exec() == QDialog::Accepted; }

void TableDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing starts from the file: edits left by a Cancel are gone.
  if (!event->spontaneous()) {
    // Spontaneous shows, such as a restore from minimised, neither reload nor move the window.
    placeWindow(this, contentSize());
    keepOnScreen(this);
    FormShow();
  }
}

void TableDialog::hideEvent(QHideEvent* event) {
  // The place is kept only for hides the program makes.
  if (!event->spontaneous()) keepWindowPlace(this);
  QDialog::hideEvent(event);
}

QSize TableDialog::contentSize() const {
  // Every column at its width (the last, which stretches, at what it asks
  // for) and every row: the screen decides how much of that is shown.
  int last = -1;
  // Finds the rightmost visible column; -1 when all are hidden.
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!view_->isColumnHidden(c)) last = c;
  // Both frame edges plus a vertical scroll bar's width.
  int width = 2 * view_->frameWidth() + view_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c <= last; ++c) {
    if (view_->isColumnHidden(c)) continue;
    width += c < last ? view_->columnWidth(c)
                      : std::max(schema_.columns[static_cast<std::size_t>(c)].width,
                                 view_->horizontalHeader()->sectionSizeHint(c));
  }
  width = std::max({width, buttonPanel_->sizeHint().width(), titlePanel_->sizeHint().width()});
  // Grid row 0 is not counted: a grid of 17 rows needs 16 × 22 = 352 px of rows.
  const int rows = std::max(0, grid_.rows() - 1);
  const int height = titlePanel_->sizeHint().height() + view_->horizontalHeader()->sizeHint().height() +
                     rows * view_->verticalHeader()->defaultSectionSize() + 2 * view_->frameWidth() +
                     buttonPanel_->sizeHint().height();
  // The result is never smaller than the schema's client size.
  return QSize(std::max(width, schema_.clientWidth), std::max(height, schema_.clientHeight));
}

void TableDialog::FormShow() {
  if (projectRules_) {
    TableRules rules = projectRules_();
    // The model, the view and the cell editors hold this schema by reference,
    // so it is updated in place.
    if (rules.schema.columns.size() == schema_.columns.size() && rules.schema.gridRows == schema_.gridRows)
      schema_ = std::move(rules.schema);
    validator_ = std::move(rules.validate);
  }
  // Drop-downs that list another table's frames follow that table as it is now.
  const std::filesystem::path file = filePath();
  // Drop-down choices taken from other tables come from the files in this table's folder.
  fillProjectItems(schema_, Set_Files(type_, file.parent_path()));
  const TableLoadResult r = loadTable(schema_, file, grid_);
  // Kept for `keepOriginalBeforeSave`, which backs up only a file that did not load fully.
  loadedComplete_ = r.complete;
  showStatus({});
  model_->reset();
  // The cursor starts at row 1, column 1, or column 0 for a one-column schema.
  setCurrentCell(1, schema_.columns.size() > 1 ? 1 : 0);
  view_->scrollToTop();
  emit loaded();
  // An empty message shows nothing; otherwise the load's outcome picks an information or an error
  // box.
  if (!r.message.empty()) {
    if (r.ok)
      messages().information(this, qs(r.message));
    else
      messages().error(this, qs(r.message));
  }
}

void TableDialog::updateTitle() { setWindowTitle(titleWithChanges(title_, model_->isModified())); }

void TableDialog::reject() {
  // Committing first makes a value still being typed count as a change.
  view_->commitOpenEditor();
  // When the user declines, the window stays open with its edits.
  if (!mayDiscardChanges(this, model_->isModified())) return;
  QDialog::reject();
}

void TableDialog::Set_Lang() {
  title_ = text(schema_.captionText);
  updateTitle();
  swDesc_->setText(text(schema_.descriptionText));
  QStringList headers;
  // A header text index wins; without one the fixed header is used.
  for (const auto& c : schema_.columns) headers << (c.headerText >= 0 ? text(c.headerText) : qs(c.fixedHeader));
  model_->setHeaders(headers);
  okButton_->setText(schema_.okText >= 0 ? text(schema_.okText) : QStringLiteral("OK"));
  cancelButton_->setText(schema_.cancelText >= 0 ? text(schema_.cancelText) : QStringLiteral("Cancel"));
  delRowButton_->setText(text(schema_.deleteRowText));
  if (insRowButton_) insRowButton_->setText(text(schema_.insertRowText));
  // Buttons added later are captioned again in the new language.
  for (const auto& e : extras_) e.button->setText(e.textIndex >= 0 ? text(e.textIndex) : e.fixedCaption);
  // A header in another language may be longer than its column.
  view_->fitColumnsToHeaders();
}

void TableDialog::showStatus(const QString& line) {
  status_->setText(line);
  status_->setVisible(!line.isEmpty());
}

bool TableDialog::Controllo_dati() {
  view_->commitOpenEditor();
  // Without a validator every grid passes.
  if (!validator_) {
    showStatus({});
    return true;
  }
  const std::optional<ValidationError> error = validator_(grid_, texts_, type_);
  if (!error) {
    showStatus({});
    return true;
  }
  // The line takes room from the grid: lay out first, so that the cell at
  // fault is current and in view before the box appears over it.
  showStatus(qs(validationStatusLine(schema_, texts_, *error)));
  // Remembered so the `cellChanged` handler can tell whether the same cell still fails.
  statusCell_ = {error->row, error->column};
  if (QLayout* l = layout()) l->activate();
  if (error->row >= 1 && error->row < grid_.rows()) {
    int column = error->column;
    // A column outside the grid or hidden falls back to the current column, never below 1.
    if (column < 1 || column >= grid_.columns() || view_->isColumnHidden(column)) column = std::max(1, currentColumn());
    setCurrentCell(error->row, column);
    view_->setFocus(Qt::OtherFocusReason);
  }
  // Some errors get an information box with a longer text; the rest an error box with the error's
  // message.
  if (error->informationBox)
    messages().information(this, qs(validationBoxText(schema_, texts_, *error)));
  else
    messages().error(this, qs(error->message));
  return false;
}

bool TableDialog::confirmUnsavedRows() {
  const UnsavedRows unsaved = unsavedRows(schema_, grid_);
  // No rows left out means no question.
  if (unsaved.rows.empty()) return true;
  const std::string key = columnHeader(schema_, texts_, schema_.keyColumn);
  const std::string rows = rowListText(unsaved.rows);
  // A gap row above 0 picks the gap question: rows "8, 9" below an empty key at row 7.
  const std::string question =
      unsaved.gapRow > 0 ? formatText(texts_[TextId::RowsBelowGapQuestion], {rows, std::to_string(unsaved.gapRow), key})
                         : formatText(texts_[TextId::RowsWithoutKeyQuestion], {rows, key});
  // The default answer is No; Yes saves without those rows.
  if (messages().question(this, qs(question), Answer::No)) return true;
  // Back to the table, at the key cell that ends it (or the first row left out).
  setCurrentCell(unsaved.gapRow > 0 ? unsaved.gapRow : unsaved.rows.front(), schema_.keyColumn);
  view_->setFocus(Qt::OtherFocusReason);
  return false;
}

bool TableDialog::keepOriginalBeforeSave() {
  if (loadedComplete_) return true;
  std::error_code ec;
  // With the error-code overload, a failing check counts as no file.
  if (!std::filesystem::exists(filePath(), ec)) return true;  // nothing left to lose
  const BackupResult b = backupTableFile(filePath());
  if (!b.io) {
    messages().error(this, qs(formatText(texts_[TextId::BackupFailed], {b.io.message})));
    return false;
  }
  messages().information(this, qs(formatText(texts_[TextId::BackupKept], {displayPath(b.backup)})));
  loadedComplete_ = true;  // the original is safe; a second OK needs no second copy
  return true;
}

void TableDialog::Btn_OKClick() {
  // Each check can stop OK; the file is written only after all three pass.
  if (!Controllo_dati()) return;
  if (!confirmUnsavedRows()) return;
  if (!keepOriginalBeforeSave()) return;
  const IoResult saved = saveTable(schema_, grid_, type_, filePath());
  if (!saved) {
    messages().error(this, qs(saved.message));
    return;
  }
  // Marked saved before `accept`, so the title and state no longer show changes.
  model_->markSaved();
  accept();
}

void TableDialog::Btn_DelRowClick() {
  view_->commitOpenEditor();
  const int row = currentRow();
  // The row number is appended to the question text: row 4 gives the text then "4", then the
  // suffix if there is one.
  QString question = text(schema_.deleteQuestionText) + QString::number(row);
  if (schema_.deleteQuestionSuffixText >= 0) question += text(schema_.deleteQuestionSuffixText);
  if (!messages().question(this, question)) return;
  const int col = currentColumn();
  // The cursor goes back to the same row and column, now holding the row below.
  model_->deleteRow(row);
  setCurrentCell(row, col);
}

void TableDialog::Btn_InsRowClick() {
  view_->commitOpenEditor();
  const int row = currentRow();
  const int col = currentColumn();
  // The last row moves out of the grid: ask before its data is lost.
  const int last = grid_.rows() - 1;
  // Asks only when that last row holds data; the default answer is No.
  if (rowHasData(schema_, grid_, last) &&
      !messages().question(this, qs(formatText(texts_[TextId::InsertLosesLastRowQuestion], {std::to_string(last)})),
                           Answer::No))
    return;
  model_->insertRow(row);
  setCurrentCell(row, col);
}

QPushButton* TableDialog::addButton(const QString& objectName, int textIndex, const QString& fixedCaption) {
  // Made with an empty name, then given `objectName`.
  auto* b = panelButton(buttonPanel_, "");
  b->setObjectName(objectName);
  extraButtons_->addWidget(b);
  extras_.push_back({b, textIndex, fixedCaption});
  b->setText(textIndex >= 0 ? text(textIndex) : fixedCaption);
  // A caption of its own is never cut: the window widens instead.
  if (textIndex < 0) b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width()));
  return b;
}

int TableDialog::currentRow() const {
  const QModelIndex i = view_->currentIndex();
  // Without a current cell both position getters answer 1.
  return i.isValid() ? TableModel::gridRow(i) : 1;
}

int TableDialog::currentColumn() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.column() : 1;
}

void TableDialog::setCurrentCell(int gridRow, int column) {
  const QModelIndex i = model_->indexOf(gridRow, column);
  // A position outside the model gives an invalid index and is ignored.
  if (!i.isValid()) return;
  view_->setCurrentIndex(i);
  view_->scrollTo(i);
}

}  // namespace tessaro
