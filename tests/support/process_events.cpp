#include "process_events.hpp"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QObject>

namespace tessaro::test {
namespace {

// Counts the events delivered to objects of the application's thread.
class EventCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent*) override {
    ++count;
    return false;
  }
  int count = 0;
};

}  // namespace

void processPostedEvents() {
  EventCounter counter;
  QCoreApplication::instance()->installEventFilter(&counter);
  // Rounds until one delivers nothing; the bound only stops a handler that
  // posts itself again for ever.
  for (int round = 0; round < 1000; ++round) {
    counter.count = 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (counter.count == 0) break;
  }
  QCoreApplication::instance()->removeEventFilter(&counter);
}

void fireTimersNow(QObject* object) {
  if (auto* dispatcher = QAbstractEventDispatcher::instance(object->thread())) {
    for (const auto& timer : dispatcher->registeredTimers(object)) {
      QTimerEvent e(timer.timerId);
      QCoreApplication::sendEvent(object, &e);
    }
  }
  processPostedEvents();
}

}  // namespace tessaro::test
