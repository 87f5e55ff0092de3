/*
 * Implements the wall clock over steady_clock, measured from construction and scaled, and the
 * virtual clock whose sleeping only advances a counter.
 */
#include "canupdate/transport.hpp"

#include <chrono>
#include <thread>

namespace tessaro::canupdate {

namespace {
double steadyNs() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
}  // namespace

// A scale of zero or below falls back to 1, so nowMs never divides by zero.
RealClock::RealClock(double scale) : scale_(scale > 0 ? scale : 1.0), startNs_(steadyNs()) {}

void RealClock::sleepMs(int ms) {
  if (ms <= 0) {
    std::this_thread::yield();
    return;
  }
  // With scale 0.1, a 100 ms wait sleeps 10 ms, and nowMs divides by the same scale to report
  // protocol time.
  std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<long long>(ms * scale_ * 1e6)));
}

double RealClock::nowMs() { return (steadyNs() - startNs_) / 1e6 / scale_; }

}  // namespace tessaro::canupdate

namespace tessaro::canupdate {
// Other threads poll while one sleeps; yielding keeps the spinning cheap.
void VirtualClock::sleepMs(int ms) {
  now_ = now_.load() + ms;
  std::this_thread::yield();
}
}  // namespace tessaro::canupdate
