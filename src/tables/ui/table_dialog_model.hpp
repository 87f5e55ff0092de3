#pragma once
// The grid of a table dialog as a Qt model over the core TableGrid. Model row
// r is grid row r + 1 (grid row 0 is the header, shown by the view's header).
// Every change of a cell, by the user or by code, goes through setCellText,
// and the row operations through deleteRow/insertRow, so an undo stack can be
// put in front of these few methods later.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <set>

#include "tables/table.hpp"

namespace tessaro {

class TableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TableModel(const TableSchema& schema, TableGrid& grid, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  static int gridRow(const QModelIndex& index) { return index.row() + 1; }
  QModelIndex indexOf(int gridRow, int column) const { return index(gridRow - 1, column); }

  // The one place where a cell changes. Column 0 (row numbers) never does.
  bool setCellText(int gridRow, int column, const QString& text);
  QString cellText(int gridRow, int column) const;
  void deleteRow(int gridRow);
  void insertRow(int gridRow);
  // After the grid was reloaded or cleared from outside.
  void reset();

  void setHeaders(const QStringList& headers);
  void setColumnReadOnly(int column, bool readOnly = true);
  // What a cell stands for beyond its text (the message behind a PGN), shown
  // as its tool tip; empty for none.
  using CellNote = std::function<QString(int gridRow, int column)>;
  void setCellNote(CellNote note) { note_ = std::move(note); }

  const TableSchema& schema() const { return schema_; }
  TableGrid& grid() { return grid_; }

 signals:
  void cellChanged(int gridRow, int column);

 private:
  bool isCheckBox(int column) const;

  const TableSchema& schema_;
  TableGrid& grid_;
  QStringList headers_;
  std::set<int> readOnly_;
  CellNote note_;
};

}  // namespace tessaro
