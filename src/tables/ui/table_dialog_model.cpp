#include "tables/ui/table_dialog_model.hpp"

#include <QBrush>
#include <QPalette>
#include <QWidget>

#include "common/text.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

TableModel::TableModel(const TableSchema& schema, TableGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), schema_(schema), grid_(grid) {}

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
    case Qt::DisplayRole:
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
  grid_.setCell(gridRow, column, std::move(value));
  const QModelIndex i = indexOf(gridRow, column);
  emit dataChanged(i, i);
  emit cellChanged(gridRow, column);
  return true;
}

QString TableModel::cellText(int gridRow, int column) const {
  if (gridRow < 0 || gridRow >= grid_.rows() || column < 0 || column >= grid_.columns()) return {};
  return qs(grid_.cell(gridRow, column));
}

void TableModel::deleteRow(int gridRow) {
  beginResetModel();
  grid_.Delete_Row(gridRow);
  endResetModel();
}

void TableModel::insertRow(int gridRow) {
  beginResetModel();
  grid_.Insert_Row(gridRow);
  endResetModel();
}

void TableModel::reset() {
  beginResetModel();
  endResetModel();
}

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
