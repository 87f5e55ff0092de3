#pragma once
// The one grid dialog that serves every project table: a title panel, the
// grid `sga` and a button panel, driven by a TableSchema and a validator.
// Dialogs that need more (a map button, a double-click on a cell, another
// widget) use this class as it is: add buttons with addButton, connect to
// cellDoubleClicked, and read or write cells through cell/setCell.
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "tables/table.hpp"
#include "tables/ui/table_dialog_model.hpp"

class QLabel;
class QPushButton;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace tessaro {

class GridEditing;

// The grid view; it can close an open cell editor keeping what was typed, as
// the OK button expects. A cell or column header whose text does not fit
// shows the whole text as a tool tip.
class TableGridView : public QTableView {
  Q_OBJECT
 public:
  explicit TableGridView(QWidget* parent = nullptr);
  void commitOpenEditor();

  // The whole text of a cell or header that is cut off; empty when it fits.
  QString clippedCellText(const QModelIndex& index) const;
  QString clippedHeaderText(int column) const;
  // Widens every column whose header text does not fit.
  void fitColumnsToHeaders();

 protected:
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A press on a row number picks whole rows (drag or Shift for more).
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Drop-down editor for the schema's DropDown columns; plain text elsewhere.
class TableCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TableCellDelegate(const TableSchema& schema, QObject* parent) : QStyledItemDelegate(parent), schema_(schema) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  const TableSchema& schema_;
};

class TableDialog : public QDialog {
  Q_OBJECT
 public:
  using FilePath = std::function<std::filesystem::path()>;

  // `file` gives the table file of the active project each time the dialog
  // loads or saves, so a project change needs no new dialog.
  TableDialog(TableSchema schema, TableValidator validator, const TextTable& texts, ProductType type, FilePath file,
              QWidget* parent = nullptr);
  ~TableDialog() override;

  // Shows the dialog modally; true when it closed with OK (the file saved).
  bool showModal();

  // For a table whose choices and limits follow the project's settings: the
  // schema and validator are asked for again at every showing, before the
  // file is loaded. The columns stay those the dialog was made with.
  void setProjectRules(std::function<TableRules()> rules) { projectRules_ = std::move(rules); }

  // Window operations under their usual names.
  void FormShow();         // clears the grid and loads the file (runs on every show)
  void Set_Lang();         // caption, description, headers and buttons from the text table
  bool Controllo_dati();   // validation; on failure selects the cell, says what it wanted, shows the message
  void Btn_OKClick();      // validate, save, close with OK; a write failure keeps it open
  void Btn_DelRowClick();  // asks, then deletes the current row
  void Btn_InsRowClick();  // inserts a blank row at the current row (asks when the last row would be lost)

  // Extensions for dialogs built on this one.
  // A further button in the button panel, left of OK; its caption is text
  // `textIndex` (or `fixedCaption` when the index is -1) and follows Set_Lang.
  QPushButton* addButton(const QString& objectName, int textIndex, const QString& fixedCaption = {});
  QFrame* titlePanel() const { return titlePanel_; }
  QFrame* buttonPanel() const { return buttonPanel_; }
  // The line under the grid that says what a failed test wanted.
  QLabel* statusLine() const { return status_; }

  TableGridView* view() const { return view_; }
  TableModel* model() const { return model_; }
  // Undo, copy and paste, find.
  GridEditing* editing() const { return editing_; }
  // Cancel, Escape and the window's X: asks before unsaved changes are dropped.
  void reject() override;
  // What the window would take to show every column and every row; it opens
  // at that size where the screen allows, unless the user left it elsewhere.
  QSize contentSize() const;
  const TableGrid& grid() const { return grid_; }
  const TableSchema& schema() const { return schema_; }
  // The schema and check the OK button runs, as they apply to the project now.
  TableRules rules() const { return {schema_, validator_}; }
  ProductType productType() const { return type_; }
  const TextTable& texts() const { return texts_; }
  std::filesystem::path filePath() const { return file_ ? file_() : std::filesystem::path(); }

  // Current grid row (1-based; 1 when the grid has no current cell) and column.
  int currentRow() const;
  int currentColumn() const;
  void setCurrentCell(int gridRow, int column);
  QString cell(int gridRow, int column) const { return model_->cellText(gridRow, column); }
  bool setCell(int gridRow, int column, const QString& text) { return model_->setCellText(gridRow, column, text); }

 signals:
  // A double-click on a data cell, in grid coordinates (row 1 = first table row).
  void cellDoubleClicked(int gridRow, int column);
  // After every load of the file (each showing).
  void loaded();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QString text(int index) const;
  void updateTitle();
  void showStatus(const QString& line);
  // Asks before OK drops rows that hold data; false: back to the table.
  bool confirmUnsavedRows();
  // Keeps the original of a file that did not load completely; false when
  // that failed (then nothing may be saved).
  bool keepOriginalBeforeSave();

  TableSchema schema_;
  TableValidator validator_;
  std::function<TableRules()> projectRules_;
  const TextTable& texts_;
  ProductType type_;
  FilePath file_;
  TableGrid grid_;

  bool loadedComplete_ = true;       // the last load showed all the file holds
  std::array<int, 2> statusCell_{};  // row and column the status line names

  QFrame* titlePanel_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* swCode_ = nullptr;
  QLabel* swDesc_ = nullptr;
  TableGridView* view_ = nullptr;
  TableModel* model_ = nullptr;
  GridEditing* editing_ = nullptr;
  QString title_;
  QFrame* buttonPanel_ = nullptr;
  QHBoxLayout* extraButtons_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* delRowButton_ = nullptr;
  QPushButton* insRowButton_ = nullptr;
  struct Extra {
    QPushButton* button;
    int textIndex;
    QString fixedCaption;
  };
  std::vector<Extra> extras_;
};

}  // namespace tessaro
