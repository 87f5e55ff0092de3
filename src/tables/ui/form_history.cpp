/*
 * Snapshot undo for forms: track gives FormHistory a take function that reads the window's whole
 * state and a put function that shows one again. Each record pushes a StateCommand with the states
 * before and after onto a QUndoStack, its own or a shared one, and undo or redo puts a saved state
 * back, which also becomes the baseline for the next record. The stack's clean flag drives the "
 * *" title mark and the discard question. Until track is called, begin and record do nothing.
 */
#include "tables/ui/form_history.hpp"

#include <QAction>
#include <QKeySequence>
#include <QUndoStack>
#include <QWidget>
#include <utility>

#include "tables/ui/grid_editing.hpp"

namespace tessaro {

namespace {

// The action belongs to host and is added to its actions, so its shortcuts work in `context` and
// menus can list it.
QAction* makeAction(QWidget* host, const QString& text, const QList<QKeySequence>& keys, const char* name,
                    Qt::ShortcutContext context) {
  auto* a = new QAction(text, host);
  a->setObjectName(QLatin1String(name));
  a->setShortcuts(keys);
  a->setShortcutContext(context);
  host->addAction(a);
  return a;
}

}  // namespace

// The actions start enabled as the stack allows and follow its canUndo and canRedo signals; their
// text is "Undo" plus the step's text, or plain "Undo" when that text is empty.
UndoActions addUndoActions(QWidget* host, QUndoStack* stack, Qt::ShortcutContext context) {
  // Ctrl+Y, and the platform's own redo keys where they differ.
  QList<QKeySequence> redoKeys = {QKeySequence(Qt::CTRL | Qt::Key_Y)};
  // Adds the platform's redo bindings after Ctrl+Y, skipping any already listed.
  for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo))
    if (!redoKeys.contains(k)) redoKeys << k;
  UndoActions a;
  a.undo = makeAction(host, QStringLiteral("Undo"), QKeySequence::keyBindings(QKeySequence::Undo), "A_Undo", context);
  a.redo = makeAction(host, QStringLiteral("Redo"), redoKeys, "A_Redo", context);
  a.undo->setEnabled(stack->canUndo());
  a.redo->setEnabled(stack->canRedo());
  QObject::connect(stack, &QUndoStack::canUndoChanged, a.undo, &QAction::setEnabled);
  QObject::connect(stack, &QUndoStack::canRedoChanged, a.redo, &QAction::setEnabled);
  QObject::connect(stack, &QUndoStack::undoTextChanged, a.undo, [u = a.undo](const QString& t) {
    u->setText(t.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + t);
  });
  QObject::connect(stack, &QUndoStack::redoTextChanged, a.redo, [r = a.redo](const QString& t) {
    r->setText(t.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + t);
  });
  return a;
}

// One step: the state before and after. The first redo is the edit itself,
// already done when the step is pushed.
class StateCommand : public QUndoCommand {
 public:
  StateCommand(FormHistory& history, const QString& text, std::any before, std::any after)
      : QUndoCommand(text), history_(history), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { history_.put(before_); }
  // QUndoStack::push calls redo at once; that first call only sets done_, since the after state is
  // already shown, and later redos put it back.
  void redo() override {
    if (done_) history_.put(after_);
    done_ = true;
  }

 private:
  FormHistory& history_;
  std::any before_, after_;
  bool done_ = false;
};

// Without a stack, a new one owned by this object with Undo and Redo wired to the window's
// shortcuts; with a shared stack, actions_ stays null.
FormHistory::FormHistory(QWidget* window, QUndoStack* stack)
    : QObject(window), window_(window), stack_(stack ? stack : new QUndoStack(this)) {
  if (!stack) {
    actions_ = addUndoActions(window, stack_, Qt::WindowShortcut);
    connect(actions_.undo, &QAction::triggered, this, &FormHistory::undo);
    connect(actions_.redo, &QAction::triggered, this, &FormHistory::redo);
  }
  connect(stack_, &QUndoStack::cleanChanged, this, &FormHistory::updateTitle);
}

// Clearing the stack makes it clean, so isModified turns false and the state now is the baseline.
void FormHistory::reset() {
  stack_->clear();
  if (take_) last_ = take_();
  updateTitle();
}

void FormHistory::begin() {
  if (take_) last_ = take_();
}

// An edit that leaves the state equal to last_ pushes no step; std::exchange makes now the new
// baseline and hands the old one over as before.
void FormHistory::record(const QString& text) {
  if (!take_) return;
  std::any now = take_();
  if (last_.has_value() && same_(last_, now)) return;
  std::any before = std::exchange(last_, now);
  stack_->push(new StateCommand(*this, text, std::move(before), std::move(now)));
}

// After undo or redo the put state becomes last_, so the next record measures from what is shown.
void FormHistory::put(const std::any& state) {
  last_ = state;
  put_(state);
}

bool FormHistory::isModified() const { return !stack_->isClean(); }

void FormHistory::setTitle(const QString& title) {
  title_ = title;
  updateTitle();
}

// Until setTitle is called the title is null and the window title is left as it is.
void FormHistory::updateTitle() {
  if (!title_.isNull()) window_->setWindowTitle(titleWithChanges(title_, isModified()));
}

bool FormHistory::mayClose() { return mayDiscardChanges(window_, isModified()); }

void FormHistory::undo() { stack_->undo(); }
void FormHistory::redo() { stack_->redo(); }

}  // namespace tessaro
