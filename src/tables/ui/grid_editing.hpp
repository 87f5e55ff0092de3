#pragma once
// What every editable grid of a table window offers beyond typing: undo and
// redo of the model's edits, copy and paste of cell blocks with spreadsheets
// (tab-separated text), and a find bar. Shortcuts work while the grid has the
// focus; the grid's context menu lists the same actions.
#include <QObject>
#include <QString>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QWidget;

namespace tessaro {

class TableGridView;
class TableModel;
class TextTable;

// The find bar under a grid: Enter finds the next cell holding the text,
// Shift+Enter the previous one; the search wraps, case does not matter, and
// the bar says which match of how many is shown. Escape closes it.
class FindBar : public QObject {
  Q_OBJECT
 public:
  FindBar(TableGridView* view, QWidget* parent);
  QWidget* widget() const { return bar_; }
  QLineEdit* field() const { return field_; }
  QLabel* countLabel() const { return count_; }

  void open();  // shows the bar with the field selected
  void close();
  // Makes the next (previous) matching cell current; false when none matches.
  bool findNext();
  bool findPrevious();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool find(int step);
  void showCount(int at, int total);

  TableGridView* view_;
  QWidget* bar_;
  QLineEdit* field_;
  QLabel* count_;
};

class GridEditing : public QObject {
  Q_OBJECT
 public:
  // `window` asks and is told (messages); the find bar's widget is for its layout.
  GridEditing(QWidget* window, TableGridView* view, TableModel* model, const TextTable& texts);

  // The selected cells (whole rows for rows picked by their number) as
  // tab-separated text on the clipboard and returned.
  QString copy();
  // Pastes `text` (the clipboard's when null) at the current cell as one
  // undo step; a block that does not fit or holds a cell that could not be
  // typed is refused whole: the cell at fault becomes current and a message
  // says why. True when pasted.
  bool paste(const QString& text = QString());
  void undo();
  void redo();

  FindBar* findBar() const { return find_; }
  QAction* undoAction() const { return undo_; }
  QAction* redoAction() const { return redo_; }
  QAction* copyAction() const { return copy_; }
  QAction* pasteAction() const { return paste_; }
  QAction* findAction() const { return findAction_; }

 private:
  // Makes the cell the last undo or redo changed current.
  void showChanged();

  QWidget* window_;
  TableGridView* view_;
  std::pair<int, int> shown_{0, 0};
  TableModel* model_;
  const TextTable& texts_;
  FindBar* find_;
  QAction* undo_;
  QAction* redo_;
  QAction* copy_;
  QAction* paste_;
  QAction* findAction_;
};

// The window title with the mark of unsaved changes.
QString titleWithChanges(const QString& title, bool modified);
// Whether a window with unsaved changes may be closed without saving: asks
// "Discard the changes?" (No by default); true without asking when nothing
// changed.
bool mayDiscardChanges(QWidget* window, bool modified);

}  // namespace tessaro
