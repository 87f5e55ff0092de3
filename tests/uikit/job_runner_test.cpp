// Long work off the window thread: the caller returns at once, the work's end
// arrives in a slot of its own, and nothing of the window runs inside the
// caller meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <stdexcept>

#include "process_events.hpp"
#include "uikit/busy.hpp"
#include "uikit/job_runner.hpp"

namespace tessaro {
namespace {

// What a job's continuation saw when it ran.
struct Ending {
  bool called = false;
  bool insideCaller = false;
  bool onWindowThread = false;
  std::string failure;  // empty: the work ended normally
};

// Each run of the work and of its end, seen from the window thread.
class Jobs : public ::testing::Test {
 protected:
  JobRunner::Done record(Ending& e) {
    return [this, &e](std::exception_ptr failure) {
      e.called = true;
      e.insideCaller = insideCaller;
      e.onWindowThread = QThread::currentThread() == qApp->thread();
      if (failure) e.failure = failureText(failure);
    };
  }
  bool insideCaller = false;
  std::atomic<bool> release{false};
  std::function<void()> held = [this] { test::pollUntil([this] { return release.load(); }); };
};

TEST_F(Jobs, TheEndArrivesInASlotAfterTheCallerReturned) {
  struct Case {
    const char* name;
    std::function<void()> work;
    std::string failure;
  } cases[] = {
      {"ends normally", [] {}, ""},
      {"throws", [] { throw std::runtime_error("the disk is full"); }, "the disk is full"},
      {"throws something else", [] { throw 42; }, "unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobRunner runner;
    Ending e;
    insideCaller = true;
    EXPECT_TRUE(runner.start(c.work, record(e)));
    insideCaller = false;
    EXPECT_TRUE(runner.running());
    ASSERT_TRUE(test::processEventsUntil([&] { return e.called; }));
    EXPECT_FALSE(e.insideCaller);
    EXPECT_TRUE(e.onWindowThread);
    EXPECT_EQ(e.failure, c.failure);
    EXPECT_FALSE(runner.running());
  }
}

TEST_F(Jobs, OneJobAtATimeAndAForgottenJobHasNoEnd) {
  JobRunner runner;
  Ending first, second;
  ASSERT_TRUE(runner.start(held, record(first)));
  EXPECT_FALSE(runner.start([] {}, record(second)));  // refused, never run
  release = true;
  runner.waitAndForget();
  EXPECT_FALSE(runner.running());
  // The next job's end is its own; the forgotten one's never comes.
  Ending third;
  ASSERT_TRUE(runner.start([] {}, record(third)));
  ASSERT_TRUE(test::processEventsUntil([&] { return third.called; }));
  test::processPostedEvents();
  EXPECT_FALSE(first.called);
  EXPECT_FALSE(second.called);
}

// The window's own timer fires while the work runs, but in the window's
// event loop: never inside the code that started the work, which has
// returned by then.
TEST_F(Jobs, AWindowTimerDoesNotFireInsideTheCaller) {
  QWidget window;
  window.show();
  bool firedInsideCaller = false;
  std::atomic<bool> fired{false};
  QTimer timer(&window);
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    firedInsideCaller = insideCaller;
    fired = true;
  });
  timer.start(0);
  Ending e;
  insideCaller = true;
  // The work ends only once the timer has fired.
  runBusy(
      &window, "Working...", [&] { test::pollUntil([&] { return fired.load(); }); }, record(e));
  insideCaller = false;
  ASSERT_TRUE(test::processEventsUntil([&] { return e.called; }));
  EXPECT_TRUE(fired);
  EXPECT_FALSE(firedInsideCaller);
  EXPECT_FALSE(e.insideCaller);
  EXPECT_EQ(e.failure, "");
}

// While busy work runs the busy window shows and the windows take no input;
// afterwards they do again, whether the work ended or failed.
TEST_F(Jobs, BusyWorkBlocksInputAndShowsTheBusyWindow) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "fails" : "ends");
    release = false;
    QWidget window;
    auto* button = new QPushButton("&Update Device", &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();  // the shortcut works in the active window
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isActiveWindow(); }));
    Ending e;
    runBusy(
        &window, "Building the configuration...",
        [&] {
          held();
          if (fails) throw std::runtime_error("the bank could not be written");
        },
        record(e));
    EXPECT_TRUE(busyWorkRunning());
    // Before the busy window is up (its timer fires in the event loop only)...
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);  // the button's shortcut
    EXPECT_FALSE(button->isDown());                        // a shortcut's click is shown first
    // ...and once it is.
    QWidget* busy = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] {
      busy = QApplication::activeModalWidget();
      return busy && busy->isVisible();
    }));
    EXPECT_EQ(busy->objectName(), "BusyWindow");
    EXPECT_EQ(busy->findChild<QLabel*>()->text(), "Building the configuration...");
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);  // the button's shortcut
    EXPECT_FALSE(button->isDown());                        // a shortcut's click is shown first
    EXPECT_EQ(clicks, 0);
    release = true;
    ASSERT_TRUE(test::processEventsUntil([&] { return e.called; }));
    EXPECT_EQ(e.failure, fails ? "the bank could not be written" : "");
    EXPECT_FALSE(busyWorkRunning());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.activateWindow();
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isActiveWindow(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(button->isDown());
    EXPECT_TRUE(test::processEventsUntil([&] { return clicks == 2; }));
  }
}

// The window that started the work closes first: the work is waited for and
// its end, which would reach into the window, never runs.
TEST_F(Jobs, BusyWorkOfAClosedWindowHasNoEnd) {
  auto window = std::make_unique<QWidget>();
  window->show();
  Ending e;
  runBusy(window.get(), "Working...", held, record(e), 0);
  release = true;
  window.reset();
  test::processPostedEvents();
  EXPECT_FALSE(e.called);
  EXPECT_FALSE(busyWorkRunning());
}

}  // namespace
}  // namespace tessaro
