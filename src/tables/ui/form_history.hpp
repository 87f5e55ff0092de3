#pragma once
// Undo and redo for the windows that are not one grid: the register mapping
// windows, the server SDO windows, the map window and the CANopen service
// forms. Their edits are whole operations on a core model (Create, Modify,
// Delete, a map cell, a frame field), so each step keeps the window's state
// before and after: a state is small (a table's mapping), and keeping it
// whole needs no inverse of any operation.
#include <QObject>
#include <QString>
#include <any>
#include <concepts>
#include <functional>

class QAction;
class QUndoStack;
class QWidget;

namespace tessaro {

struct UndoActions {
  QAction* undo = nullptr;
  QAction* redo = nullptr;
};
// Undo (Ctrl+Z) and Redo (Ctrl+Y and the platform's redo keys) on `host`,
// for its context menu and shortcuts; enabled and named after `stack`.
// `context` is where the shortcuts work.
UndoActions addUndoActions(QWidget* host, QUndoStack* stack, Qt::ShortcutContext context);

class FormHistory : public QObject {
  Q_OBJECT
 public:
  // `stack`: a stack the window already has (the node table's), so that one
  // Ctrl+Z walks all its edits in order; the stack's owner then has the
  // Undo and Redo actions. Null: a stack of its own, with Undo and Redo
  // actions on the window (its shortcuts, for menus to list). The title
  // mark and the question before discarding come with either.
  explicit FormHistory(QWidget* window, QUndoStack* stack = nullptr);

  // What a step keeps: `take` reads the window's state, `put` shows an
  // earlier one again (model and selection).
  template <std::equality_comparable State>
  void track(std::function<State()> take, std::function<void(const State&)> put) {
    take_ = [take = std::move(take)] { return std::any(take()); };
    put_ = [put = std::move(put)](const std::any& s) { put(std::any_cast<const State&>(s)); };
    same_ = [](const std::any& a, const std::any& b) {
      return std::any_cast<const State&>(a) == std::any_cast<const State&>(b);
    };
    reset();
  }

  // The state now is the one in the files: the history starts here.
  void reset();
  // Before an edit: the state now is what its undo shows again (the
  // selection of the moment included). Without it, the state after the
  // last step is.
  void begin();
  // Records the step from the last recorded state to the state now, named
  // `text`; nothing when the state did not change.
  void record(const QString& text);
  // Whether the window holds changes not in the files.
  bool isModified() const;

  // The window's title; shown with " *" while it holds unsaved changes.
  void setTitle(const QString& title);
  // Cancel, Escape and the window's X: true when the window may close
  // (nothing changed, or the user said to discard).
  bool mayClose();

  void undo();
  void redo();
  QUndoStack* stack() const { return stack_; }
  // Null when the stack is shared.
  QAction* undoAction() const { return actions_.undo; }
  QAction* redoAction() const { return actions_.redo; }

 private:
  friend class StateCommand;
  void put(const std::any& state);
  void updateTitle();

  QWidget* window_;
  QUndoStack* stack_;
  UndoActions actions_;
  QString title_;
  std::function<std::any()> take_;
  std::function<void(const std::any&)> put_;
  std::function<bool(const std::any&, const std::any&)> same_;
  std::any last_;  // the state after the last step, undo or redo
};

}  // namespace tessaro
