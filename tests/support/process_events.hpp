#pragma once
// Waiting on the Qt event loop without depending on time: either until a
// condition holds (the limit only guards against a hang), or until every
// event already posted has been handled.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include "poll_until.hpp"

namespace tessaro::test {

// Handles the events that are posted, and those they post in turn, until
// none is left.
void processPostedEvents();

// Delivers now every timer event `object` waits for, as if its time had
// come, then handles what that posts: what a timer would show later is
// there at once.
void fireTimersNow(QObject* object);

// Handles events until `done` holds or the guard runs out; returns whether it holds.
template <class F>
bool processEventsUntil(F done, std::chrono::milliseconds guard = kHangGuard) {
  QDeadlineTimer end(guard);
  while (!done() && !end.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  processPostedEvents();
  return done();
}

}  // namespace tessaro::test
