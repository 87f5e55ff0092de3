/*
 * Adds editing tools to a table grid view. FindBar builds a hidden row of find widgets and moves
 * the view's current index between cells that match. GridEditing puts undo, redo, copy, paste and
 * find actions on the view and in its context menu. Undo and redo run the model's undo stack, then
 * jump to the cell the model last reported through changeShown, which is kept in shown_ until it
 * is used. Copy and paste first commit any open cell editor and turn selections into tab-separated
 * cell blocks and back through copyCells, formatCellBlock, parseCellBlock and planPaste. Each
 * paste is one beginEdit/endEdit step.
 */
#include "tables/ui/grid_editing.hpp"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <set>
#include <vector>

#include "tables/cell_block.hpp"
#include "tables/ui/form_history.hpp"
#include "tables/ui/table_dialog.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

FindBar::FindBar(TableGridView* view, QWidget* parent) : QObject(parent), view_(view) {
  bar_ = new QWidget(parent);
  bar_->setObjectName(QStringLiteral("P_Find"));
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(8, 3, 8, 3);
  auto* label = new QLabel(QStringLiteral("Find:"), bar_);
  field_ = new QLineEdit(bar_);
  field_->setObjectName(QStringLiteral("E_Find"));
  field_->setClearButtonEnabled(true);
  label->setBuddy(field_);
  auto* previous = new QPushButton(QStringLiteral("Previous"), bar_);
  previous->setObjectName(QStringLiteral("Btn_FindPrevious"));
  auto* next = new QPushButton(QStringLiteral("Next"), bar_);
  next->setObjectName(QStringLiteral("Btn_FindNext"));
  // Enter in the field is taken by the event filter, so neither button may react to it as a
  // default button.
  for (QPushButton* b : {previous, next}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  count_ = new QLabel(bar_);
  count_->setObjectName(QStringLiteral("L_FindCount"));
  // Room for the longest count, so that the bar does not jump or cut it.
  count_->setMinimumWidth(std::max(count_->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 0000")),
                                   count_->fontMetrics().horizontalAdvance(QStringLiteral("No match"))) +
                          4);
  auto* closeButton = new QToolButton(bar_);
  closeButton->setObjectName(QStringLiteral("Btn_FindClose"));
  closeButton->setText(QStringLiteral("\u00D7"));
  closeButton->setToolTip(QStringLiteral("Close the find bar (Escape)"));
  row->addWidget(label);
  row->addWidget(field_, 1);
  row->addWidget(previous);
  row->addWidget(next);
  row->addWidget(count_);
  row->addWidget(closeButton);
  bar_->hide();
  // The filter sees Enter and Escape before the line edit or the window behind it does.
  field_->installEventFilter(this);
  connect(next, &QPushButton::clicked, this, &FindBar::findNext);
  connect(previous, &QPushButton::clicked, this, &FindBar::findPrevious);
  connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
  // Any edit of the text makes the old "n of m" stale, so the count is blanked until the next
  // search.
  connect(field_, &QLineEdit::textChanged, this, [this] { count_->clear(); });
}

void FindBar::open() {
  bar_->show();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

void FindBar::close() {
  bar_->hide();
  view_->setFocus(Qt::OtherFocusReason);
}

bool FindBar::findNext() { return find(+1); }
bool FindBar::findPrevious() { return find(-1); }

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The event is consumed, so Enter never reaches the line edit or the dialog's default
      // button.
      find(key->modifiers() & Qt::ShiftModifier ? -1 : +1);
      return true;
    }
    // Escape closes the bar, never the window behind it.
    if (key->key() == Qt::Key_Escape) {
      close();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// The match list is rebuilt from the whole model on every call, so edits made since the last
// search are always taken into account. Only visible columns from 1 onward are searched, and each
// cell's EditRole text is tested case-insensitively.
bool FindBar::find(int step) {
  const QString needle = field_->text();
  QAbstractItemModel* model = view_->model();
  if (needle.isEmpty() || !model) {
    count_->clear();
    return false;
  }
  // Every matching cell in reading order; column 0 holds the row numbers.
  std::vector<QModelIndex> matches;
  for (int r = 0; r < model->rowCount(); ++r)
    for (int c = 1; c < model->columnCount(); ++c) {
      if (view_->isColumnHidden(c)) continue;
      const QModelIndex i = model->index(r, c);
      if (i.data(Qt::EditRole).toString().contains(needle, Qt::CaseInsensitive)) matches.push_back(i);
    }
  if (matches.empty()) {
    count_->setText(QStringLiteral("No match"));
    return false;
  }
  const QModelIndex current = view_->currentIndex();
  auto before = [](const QModelIndex& a, const QModelIndex& b) {
    return a.row() < b.row() || (a.row() == b.row() && a.column() < b.column());
  };
  const int total = static_cast<int>(matches.size());
  // Example: matches at (2,1), (2,3) and (5,2), with the current cell at (2,3). A step of +1 picks
  // the first match strictly after it, (5,2), and shows "3 of 3". A step of -1 from (2,1) finds
  // nothing before it, so at stays total-1 and the search wraps to (5,2).
  int at = step > 0 ? 0 : total - 1;  // wraps round when nothing lies that way
  // The comparison is strict, so a current cell that itself matches is skipped and the search
  // moves on.
  if (current.isValid()) {
    if (step > 0) {
      for (int k = 0; k < total; ++k)
        if (before(current, matches[static_cast<std::size_t>(k)])) {
          at = k;
          break;
        }
    } else {
      for (int k = total - 1; k >= 0; --k)
        if (before(matches[static_cast<std::size_t>(k)], current)) {
          at = k;
          break;
        }
    }
  }
  const QModelIndex found = matches[static_cast<std::size_t>(at)];
  view_->setCurrentIndex(found);
  view_->scrollTo(found);
  showCount(at + 1, total);
  return true;
}

void FindBar::showCount(int at, int total) { count_->setText(QStringLiteral("%1 of %2").arg(at).arg(total)); }

namespace {

QAction* gridAction(QWidget* view, const QString& text, const QKeySequence& keys, const char* name) {
  auto* a = new QAction(text, view);
  a->setObjectName(QLatin1String(name));
  a->setShortcut(keys);
  // WidgetWithChildrenShortcut lets the keys work while the view or its open cell editor has the
  // focus. Adding the action to the view also lists it in the view's ActionsContextMenu.
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  view->addAction(a);
  return a;
}

}  // namespace

GridEditing::GridEditing(QWidget* window, TableGridView* view, TableModel* model, const TextTable& texts)
    : QObject(window), window_(window), view_(view), model_(model), texts_(texts) {
  find_ = new FindBar(view, window);
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QUndoStack* stack = model_->undoStack();
  const UndoActions undoActions = addUndoActions(view_, stack, Qt::WidgetWithChildrenShortcut);
  undo_ = undoActions.undo;
  redo_ = undoActions.redo;
  // The separator splits undo and redo from copy, paste and find in the context menu.
  auto* separator = new QAction(view_);
  separator->setSeparator(true);
  view_->addAction(separator);
  copy_ = gridAction(view_, QStringLiteral("Copy"), QKeySequence::Copy, "A_Copy");
  paste_ = gridAction(view_, QStringLiteral("Paste"), QKeySequence::Paste, "A_Paste");
  findAction_ = gridAction(view_, QStringLiteral("Find\u2026"), QKeySequence::Find, "A_Find");
  // Ctrl+F from anywhere in the window, the find bar included.
  findAction_->setShortcutContext(Qt::WindowShortcut);
  connect(undo_, &QAction::triggered, this, &GridEditing::undo);
  connect(redo_, &QAction::triggered, this, &GridEditing::redo);
  connect(copy_, &QAction::triggered, this, [this] { copy(); });
  connect(paste_, &QAction::triggered, this, [this] { paste(); });
  connect(findAction_, &QAction::triggered, find_, &FindBar::open);
  // A step of many cells reports each; the last one is shown, once.
  connect(model_, &TableModel::changeShown, this, [this](int gridRow, int column) { shown_ = {gridRow, column}; });
}

// shown_.first at 0 or below means no change was reported since the last use. The pair is cleared
// before it is used, so a later undo that reports nothing does not jump back to an old cell. A
// column of 0 or less falls back to the current column, but never below 1. For example, a report
// of (5, 0) with the current cell in column 3 selects (5, 3).
void GridEditing::showChanged() {
  if (shown_.first <= 0) return;
  const auto [gridRow, column] = shown_;
  shown_ = {0, 0};
  const QModelIndex i = model_->indexOf(gridRow, column > 0 ? column : std::max(1, view_->currentIndex().column()));
  if (!i.isValid()) return;
  view_->setCurrentIndex(i);
  view_->scrollTo(i);
}

void GridEditing::undo() {
  // The open editor is committed first, so a half-typed cell becomes its own step before the stack
  // moves.
  view_->commitOpenEditor();
  model_->undoStack()->undo();
  showChanged();
}

void GridEditing::redo() {
  view_->commitOpenEditor();
  model_->undoStack()->redo();
  showChanged();
}

QString GridEditing::copy() {
  view_->commitOpenEditor();
  // Rows and columns go into ordered sets, so the block keeps grid order whatever order the
  // selection was made in. Only columns that editableColumns lists for the schema are ever copied.
  const std::vector<int> visible = editableColumns(model_->schema());
  std::set<int> rows, columns;
  QModelIndexList selected = view_->selectionModel()->selectedIndexes();
  // With no selection, the current cell alone is copied. With neither, the rows are empty.
  if (selected.isEmpty() && view_->currentIndex().isValid()) selected << view_->currentIndex();
  bool wholeRow = false;
  for (const QModelIndex& i : selected) {
    rows.insert(TableModel::gridRow(i));
    // A single selected cell in column 0, the row numbers, is enough to copy every editable column
    // for every selected row.
    if (i.column() == 0) wholeRow = true;
    columns.insert(i.column());
  }
  std::vector<int> copied;
  for (int c : visible)
    if (wholeRow || columns.count(c)) copied.push_back(c);
  const QString text =
      QString::fromStdString(formatCellBlock(copyCells(model_->grid(), {rows.begin(), rows.end()}, copied)));
  QApplication::clipboard()->setText(text);
  return text;
}

bool GridEditing::paste(const QString& text) {
  view_->commitOpenEditor();
  // Only a null string means "use the clipboard"; an empty but non-null string is pasted as given.
  const QString source = text.isNull() ? QApplication::clipboard()->text() : text;
  const QModelIndex current = view_->currentIndex();
  // Without a current cell the block lands at grid row 1, column 1. A current cell in column 0
  // passes column 0 to planPaste.
  const int row = current.isValid() ? TableModel::gridRow(current) : 1;
  const int column = current.isValid() ? current.column() : 1;
  const PastePlan plan =
      planPaste(model_->schema(), texts_, model_->grid(), row, column, parseCellBlock(source.toStdString()));
  // A refused plan changes nothing. It only selects the cell it names, with the column held to at
  // least 1, and shows the refusal.
  if (plan.refusal) {
    const QModelIndex at = model_->indexOf(plan.row, std::max(1, plan.column));
    if (at.isValid()) {
      view_->setCurrentIndex(at);
      view_->scrollTo(at);
    }
    messages().error(window_, qs(*plan.refusal));
    return false;
  }
  if (plan.cells.empty()) return true;
  // Every cell written between beginEdit and endEdit forms one undo step, labelled with the
  // starting row.
  model_->beginEdit(QStringLiteral("Paste at row %1").arg(row));
  bool ok = true;
  for (const PasteCell& c : plan.cells)
    if (!model_->setCellText(c.row, c.column, qs(c.text))) {
      ok = false;
      break;
    }
  // endEdit has to close the step before the undo below, so that the undo takes back the whole
  // partly written block.
  model_->endEdit();
  // The checks above make this rare; a cell the model still refused (it said
  // why) takes the whole block back.
  if (!ok) {
    model_->undoStack()->undo();
    return false;
  }
  view_->setCurrentIndex(model_->indexOf(plan.cells.front().row, plan.cells.front().column));
  return true;
}

QString titleWithChanges(const QString& title, bool modified) {
  // For example, "Inputs" becomes "Inputs *".
  return modified ? title + QStringLiteral(" *") : title;
}

bool mayDiscardChanges(QWidget* window, bool modified) {
  // The question is asked only when there are changes, because || stops at !modified.
  return !modified || messages().question(window, QStringLiteral("Discard the changes?"), Answer::No);
}

}  // namespace tessaro
