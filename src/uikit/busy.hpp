#pragma once
// Long work off the window thread: the windows keep painting and their timers
// keep running while it runs, and after a short while a small window says
// what is being done, so the program never looks frozen. The windows take no
// input until the work has ended, as under a modal window. The caller does
// not wait: it carries on in a slot when the work has ended.
#include <QString>
#include <functional>

#include "uikit/job_runner.hpp"

class QWidget;

namespace tessaro {

// How long work may run before the busy window appears.
inline constexpr int kBusyDelayMs = 400;

// Runs `work` on a thread of its own and returns at once; `done` runs in a
// slot once the work has ended, with what it threw (null when it ended
// normally). The busy window (object name "BusyWindow", busy bar, `label`, no
// buttons) shows after `delayMs` and goes before `done` runs. `work` must not
// touch widgets. When `parent` goes first, the work is waited for and `done`
// does not run.
void runBusy(QWidget* parent, const QString& label, std::function<void()> work, JobRunner::Done done,
             int delayMs = kBusyDelayMs);

// Whether busy work is running (the windows take no input meanwhile).
bool busyWorkRunning();

}  // namespace tessaro
