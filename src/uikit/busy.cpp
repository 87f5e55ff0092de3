#include "uikit/busy.hpp"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace tessaro {

void runBusy(QWidget* parent, const QString& label, const std::function<void()>& work, int delayMs) {
  QEventLoop loop;
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });

  QProgressDialog* busy = nullptr;
  QTimer::singleShot(delayMs, &loop, [&] {
    if (done) return;
    busy = new QProgressDialog(label, QString(), 0, 0, parent);
    busy->setObjectName(QStringLiteral("BusyWindow"));
    busy->setWindowModality(Qt::ApplicationModal);
    busy->setCancelButton(nullptr);
    busy->setMinimumDuration(0);
    busy->setAutoClose(false);
    busy->setAutoReset(false);
    busy->show();
  });
  if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  delete busy;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tessaro
