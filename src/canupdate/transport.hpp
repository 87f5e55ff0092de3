#pragma once
// What the boot session needs from a serial link and from a clock. The real
// program plugs in a serial port; tests plug in an in-process device model and
// a virtual clock.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro::canupdate {

class Transport {
 public:
  virtual ~Transport() = default;
  virtual bool setBaudRate(int baud) = 0;
  virtual void purge(bool receive, bool transmit) = 0;
  virtual bool write(std::string_view bytes) = 0;
  // Bytes waiting in the receive queue.
  virtual std::size_t bytesQueued() = 0;
  virtual std::string readAll() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits `ms` milliseconds of protocol time.
  virtual void sleepMs(int ms) = 0;
  // Milliseconds since an arbitrary start, in protocol time.
  virtual double nowMs() = 0;
};

// Wall-clock time. `scale` shrinks every wait; only test builds pass anything
// but 1 (the shipped programs always run the protocol's own timing).
class RealClock final : public Clock {
 public:
  explicit RealClock(double scale = 1.0);
  void sleepMs(int ms) override;
  double nowMs() override;
  double scale() const { return scale_; }

 private:
  double scale_;
  double startNs_;
};

// Virtual time for in-process tests: sleeping only advances a counter.
class VirtualClock final : public Clock {
 public:
  void sleepMs(int ms) override;
  double nowMs() override { return now_.load(); }

 private:
  std::atomic<double> now_{0};
};

// Serial settings of the converter link.
inline constexpr int kLinkBaud = 3000000;
inline constexpr int kSlowLinkBaud = 19200;

}  // namespace tessaro::canupdate
