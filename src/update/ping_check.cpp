#include "update/ping_check.hpp"

#include <chrono>

#include "update/ip_address.hpp"

namespace tessaro {

PingOutcome runPing(const std::string& address, const EchoFunction& echo, const MillisecondClock& now,
                    const PingRules& rules, const std::function<void()>& between) {
  PingOutcome out;
  auto ip = Valid_IP(address);
  if (!ip) {
    out.verdict = PingVerdict::Error;
    out.error = "\"" + address + "\" is not an IPv4 address";
    return out;
  }
  const std::string target = formatIp(*ip);
  const std::int64_t start = now();
  // 0 nothing recorded yet, 1 a reply with bytes, 2 a reply without bytes;
  // cleared only here, so an attempt without a result keeps the last one.
  int result = 0;
  int counted = 0;
  do {
    EchoResult r = echo(target);
    ++out.attempts;
    if (r.kind == EchoResult::Error) {
      out.verdict = PingVerdict::Error;
      out.error = r.error;
      return out;
    }
    result = (r.kind == EchoResult::Reply && r.bytes > 0) ? 1 : 2;
    if (result == 1) ++counted;
    if (between) between();
  } while (counted < rules.repliesNeeded && now() - start < rules.overallMs);
  out.verdict = result == 1 ? PingVerdict::Found : PingVerdict::NotFound;
  return out;
}

std::int64_t steadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tessaro
