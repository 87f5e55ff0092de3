#pragma once
// Waits for something another thread or process does. The limit only guards
// against a hang: a test never depends on how long the wait takes.
#include <chrono>
#include <thread>

namespace tessaro::test {

inline constexpr std::chrono::milliseconds kHangGuard{60000};

// Polls `done` until it holds or the guard runs out; returns whether it holds.
template <class F>
bool pollUntil(F done, std::chrono::milliseconds guard = kHangGuard) {
  const auto end = std::chrono::steady_clock::now() + guard;
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

}  // namespace tessaro::test
