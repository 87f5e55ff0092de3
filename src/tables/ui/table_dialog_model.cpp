#include "tables/ui/table_dialog_model.hpp"

#include <QBrush>
#include <QPalette>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

#include "common/text.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

namespace {

constexpr qsizetype kShownCharacters = 256;

// The first redo is the edit itself, already shown where the user made it;
// later undos and redos show the cell they change.
class GridCommand : public QUndoCommand {
 public:
  GridCommand(TableModel& model, const QString& text) : QUndoCommand(text), model_(model) {}

 protected:
  void show(int gridRow, int column) {
    if (!first_) model_.showChange(gridRow, column);
    first_ = false;
  }
  TableModel& model_;

 private:
  bool first_ = true;
};

class CellCommand : public GridCommand {
 public:
  CellCommand(TableModel& model, int row, int column, std::string before, std::string after)
      : GridCommand(model, QStringLiteral("Edit row %1").arg(row)),
        row_(row),
        column_(column),
        before_(std::move(before)),
        after_(std::move(after)) {}
  void redo() override {
    model_.applyCell(row_, column_, after_);
    show(row_, column_);
  }
  void undo() override {
    model_.applyCell(row_, column_, before_);
    show(row_, column_);
  }

 private:
  int row_, column_;
  std::string before_, after_;
};

// Delete Row takes the row out and puts a blank one at the end; Insert Row
// takes the last row out and puts a blank one in. Undo takes the blank row
// out again and puts back the row it replaced.
class RowCommand : public GridCommand {
 public:
  RowCommand(TableModel& model, const QString& text, int takeAt, int putAt, int shownRow)
      : GridCommand(model, text), takeAt_(takeAt), putAt_(putAt), shownRow_(shownRow) {}
  void redo() override {
    taken_ = model_.moveRow(takeAt_, putAt_, {});
    show(shownRow_, 0);
  }
  void undo() override {
    model_.moveRow(putAt_, takeAt_, std::move(taken_));
    taken_.clear();
    show(shownRow_, 0);
  }

 private:
  int takeAt_, putAt_, shownRow_;
  std::vector<std::string> taken_;
};

}  // namespace

TableModel::TableModel(const TableSchema& schema, TableGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), schema_(schema), grid_(grid), undo_(new QUndoStack(this)) {
  connect(undo_, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(0, grid_.rows() - 1);
}

int TableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.columns(); }

bool TableModel::isCheckBox(int column) const {
  return column > 0 && column < static_cast<int>(schema_.columns.size()) &&
         schema_.columns[static_cast<std::size_t>(column)].editor == CellEditor::CheckBox;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = gridRow(index), col = index.column();
  if (role == Qt::ToolTipRole) return note_ ? note_(row, col) : QString();
  const QString text = cellText(row, col);
  if (isCheckBox(col)) {
    // A cell never touched is empty and counts as not ticked.
    if (role == Qt::CheckStateRole) return text.trimmed().toUpper() == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::EditRole) return text;
    return {};
  }
  switch (role) {
    // No cell is wide enough to show more than the start of a long text (a
    // register map of 125 pairs); laying out the rest would only slow the
    // painting. The tool tip and the editor have it whole.
    case Qt::DisplayRole: return text.size() > kShownCharacters ? text.left(kShownCharacters) : text;
    case Qt::EditRole: return text;
    case Qt::BackgroundRole:
      if (col == 0) return QPalette().brush(QPalette::Button);
      return {};
    case Qt::TextAlignmentRole:
      if (col == 0) return int(Qt::AlignCenter);
      return {};
    default: return {};
  }
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const int col = index.column();
  if (isCheckBox(col)) {
    if (role == Qt::CheckStateRole)
      return setCellText(gridRow(index), col, value.toInt() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N"));
    if (role == Qt::EditRole) return setCellText(gridRow(index), col, value.toString());
    return false;
  }
  if (role != Qt::EditRole) return false;
  return setCellText(gridRow(index), col, value.toString());
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const int col = index.column();
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (col == 0 || readOnly_.count(col)) return f;
  if (isCheckBox(col)) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_[section] : QString();
  return section + 1;
}

bool TableModel::setCellText(int gridRow, int column, const QString& text) {
  if (gridRow < 1 || gridRow >= grid_.rows() || column < 1 || column >= grid_.columns()) return false;
  std::string value = text.toStdString();
  if (grid_.cell(gridRow, column) == value) return true;
  // What the file could not hold never enters the grid: the table would be
  // saved into a file that no longer reads back.
  if (const auto problem = xmlCharacterProblem(value)) {
    const QString header = column < headers_.size() ? headers_[column] : QString::number(column);
    messages().error(qobject_cast<QWidget*>(QObject::parent()),
                     QStringLiteral("Row %1, %2: %3, cannot be entered; the cell keeps its value.")
                         .arg(gridRow)
                         .arg(header, qs(problem->what)));
    return false;
  }
  undo_->push(new CellCommand(*this, gridRow, column, grid_.cell(gridRow, column), std::move(value)));
  return true;
}

void TableModel::applyCell(int gridRow, int column, const std::string& text) {
  grid_.setCell(gridRow, column, text);
  const QModelIndex i = indexOf(gridRow, column);
  emit dataChanged(i, i);
  emit cellChanged(gridRow, column);
}

std::vector<std::string> TableModel::moveRow(int takeAt, int putAt, std::vector<std::string> cells) {
  beginRemoveRows({}, takeAt - 1, takeAt - 1);
  std::vector<std::string> taken = grid_.takeRow(takeAt);
  endRemoveRows();
  beginInsertRows({}, putAt - 1, putAt - 1);
  grid_.putRow(putAt, std::move(cells));
  endInsertRows();
  grid_.renumber();
  // The rows between the two places show other numbers now.
  const int first = std::min(takeAt, putAt), last = std::max(takeAt, putAt);
  emit dataChanged(indexOf(first, 0), indexOf(last, 0));
  return taken;
}

QString TableModel::cellText(int gridRow, int column) const {
  if (gridRow < 0 || gridRow >= grid_.rows() || column < 0 || column >= grid_.columns()) return {};
  return qs(grid_.cell(gridRow, column));
}

void TableModel::deleteRow(int gridRow) {
  const int last = grid_.rows() - 1;
  if (gridRow < 1 || gridRow > last) return;
  undo_->push(new RowCommand(*this, QStringLiteral("Delete row %1").arg(gridRow), gridRow, last, gridRow));
}

void TableModel::insertRow(int gridRow) {
  const int last = grid_.rows() - 1;
  if (gridRow < 1 || gridRow > last) return;
  undo_->push(new RowCommand(*this, QStringLiteral("Insert row %1").arg(gridRow), last, gridRow, gridRow));
}

void TableModel::reset() {
  beginResetModel();
  endResetModel();
  undo_->clear();
  undo_->setClean();
}

void TableModel::beginEdit(const QString& text) {
  ++editDepth_;
  undo_->beginMacro(text);
}

void TableModel::endEdit() {
  if (editDepth_ == 0) return;
  undo_->endMacro();
  // An edit that changed nothing leaves no step to undo.
  if (--editDepth_ > 0 || undo_->index() == 0) return;
  auto* top = const_cast<QUndoCommand*>(undo_->command(undo_->index() - 1));
  if (top && top->childCount() == 0 && dynamic_cast<GridCommand*>(top) == nullptr) {
    top->setObsolete(true);
    undo_->undo();
  }
}

bool TableModel::isModified() const { return !undo_->isClean(); }

void TableModel::markSaved() { undo_->setClean(); }

void TableModel::setHeaders(const QStringList& headers) {
  headers_ = headers;
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TableModel::setColumnReadOnly(int column, bool readOnly) {
  if (readOnly)
    readOnly_.insert(column);
  else
    readOnly_.erase(column);
}

}  // namespace tessaro
