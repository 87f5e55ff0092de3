#include "uikit/busy.hpp"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace tessaro {

namespace {

int busyJobs = 0;

// What a user does to a window; the window system's close request included.
bool isUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close: return true;
    default: return false;
  }
}

// One piece of busy work: its job, the input block and the busy window. It
// deletes itself once `done` has run.
class BusyJob : public QObject {
 public:
  BusyJob(QWidget* parent, QString label) : QObject(parent), parent_(parent), label_(std::move(label)) {
    ++busyJobs;
    qApp->installEventFilter(this);
  }
  ~BusyJob() override {
    runner_.waitAndForget();
    release();
  }

  void start(std::function<void()> work, JobRunner::Done done, int delayMs) {
    runner_.start(std::move(work), [this, done = std::move(done)](std::exception_ptr failure) {
      release();
      deleteLater();
      if (done) done(std::move(failure));
    });
    QTimer::singleShot(delayMs, this, [this] {
      if (runner_.running()) showBusyWindow();
    });
  }

 protected:
  // Only what the user does is dropped (the window system marks it
  // spontaneous; a key's shortcut is the shortcut map's own event, sent for a
  // key); painting, timers and the program's own calls go on.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Shortcut) return true;
    return e->spontaneous() && isUserInput(e->type());
  }

 private:
  void showBusyWindow() {
    busy_ = new QProgressDialog(label_, QString(), 0, 0, parent_);
    busy_->setObjectName(QStringLiteral("BusyWindow"));
    busy_->setWindowModality(Qt::ApplicationModal);
    busy_->setCancelButton(nullptr);
    busy_->setMinimumDuration(0);
    busy_->setAutoClose(false);
    busy_->setAutoReset(false);
    busy_->show();
  }
  // The windows take input again and the busy window goes.
  void release() {
    if (released_) return;
    released_ = true;
    --busyJobs;
    qApp->removeEventFilter(this);
    delete busy_.data();
  }

  QPointer<QWidget> parent_;
  QString label_;
  JobRunner runner_;
  QPointer<QProgressDialog> busy_;
  bool released_ = false;
};

}  // namespace

void runBusy(QWidget* parent, const QString& label, std::function<void()> work, JobRunner::Done done, int delayMs) {
  (new BusyJob(parent, label))->start(std::move(work), std::move(done), delayMs);
}

bool busyWorkRunning() { return busyJobs > 0; }

}  // namespace tessaro
