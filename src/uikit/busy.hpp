#pragma once
// Long work off the window thread: the windows keep painting while it runs,
// and after a short while a small window says what is being done, so the
// program never looks frozen. User input waits until the work has ended, as
// it would while the work ran on the window thread.
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tessaro {

// How long work may run before the busy window appears.
inline constexpr int kBusyDelayMs = 400;

// Runs `work` on a thread of its own and returns when it has ended; the busy
// window (object name "BusyWindow", busy bar, `label`, no buttons) shows after
// `delayMs` and goes when the work ends. `work` must not touch widgets.
void runBusy(QWidget* parent, const QString& label, const std::function<void()>& work, int delayMs = kBusyDelayMs);

template <class R>
R runBusyFor(QWidget* parent, const QString& label, const std::function<R()>& work, int delayMs = kBusyDelayMs) {
  std::optional<R> result;
  runBusy(
      parent, label, [&] { result = work(); }, delayMs);
  return std::move(*result);
}

}  // namespace tessaro
