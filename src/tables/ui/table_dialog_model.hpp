#pragma once
// The grid of a table dialog as a Qt model over the core TableGrid. Model row
// r is grid row r + 1 (grid row 0 is the header, shown by the view's header).
// Every change of a cell, by the user or by code, goes through setCellText,
// and the row operations through deleteRow/insertRow: each is a command on
// the model's undo stack, so whatever edits the grid (typing, a delegate, a
// dialog's extra, an import) can be undone without knowing of it.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tables/table.hpp"

class QUndoStack;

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

  // The one place where a cell changes (one undo step). Column 0 (row
  // numbers) never does.
  bool setCellText(int gridRow, int column, const QString& text);
  QString cellText(int gridRow, int column) const;
  // Delete_Row / Insert_Row of the grid as undo steps; the grid keeps its
  // size (a removed row is followed by a blank last row, an inserted one
  // pushes the last row out, and undo brings that row back).
  void deleteRow(int gridRow);
  void insertRow(int gridRow);
  // After the grid was reloaded or cleared from outside: nothing to undo,
  // and the grid is what the file holds.
  void reset();

  // Edits between beginEdit and endEdit are one undo step named `text`
  // (a paste, an import of several rows). Pairs may nest.
  void beginEdit(const QString& text);
  void endEdit();
  QUndoStack* undoStack() const { return undo_; }
  // Whether the grid holds changes that were not saved.
  bool isModified() const;
  // The grid now is what the file holds.
  void markSaved();

  void setHeaders(const QStringList& headers);
  void setColumnReadOnly(int column, bool readOnly = true);
  // What a cell stands for beyond its text (the message behind a PGN), shown
  // as its tool tip; empty for none.
  using CellNote = std::function<QString(int gridRow, int column)>;
  void setCellNote(CellNote note) { note_ = std::move(note); }

  const TableSchema& schema() const { return schema_; }
  TableGrid& grid() { return grid_; }

  // For the undo commands: the changes themselves, reported to the views.
  void applyCell(int gridRow, int column, const std::string& text);
  // Takes grid row `takeAt` out and puts `cells` in at `putAt` (both in the
  // grid as it is at that moment); returns the cells taken.
  std::vector<std::string> moveRow(int takeAt, int putAt, std::vector<std::string> cells);
  // An undo or redo changed this cell or row; the dialog shows it.
  void showChange(int gridRow, int column) { emit changeShown(gridRow, column); }

 signals:
  void cellChanged(int gridRow, int column);
  // After an undo or redo, the cell it changed (column 0 for a whole row).
  void changeShown(int gridRow, int column);
  void modifiedChanged(bool modified);

 private:
  bool isCheckBox(int column) const;

  const TableSchema& schema_;
  TableGrid& grid_;
  QStringList headers_;
  std::set<int> readOnly_;
  CellNote note_;
  QUndoStack* undo_ = nullptr;
  int editDepth_ = 0;
};

}  // namespace tessaro
