#pragma once
// The attempt rules of the ping checks of the Ethernet update dialogs, over
// any ICMP echo facility.
#include <cstdint>
#include <functional>
#include <string>

namespace tessaro {

// The outcome of one echo request.
struct EchoResult {
  enum Kind { Reply, NoReply, Error } kind = NoReply;
  int bytes = 0;      // bytes received with the reply
  std::string error;  // for Error: why nothing could be sent or received
};

// Sends one echo request to an IPv4 address and waits for its reply up to the
// receive time-out (400 ms in the dialogs).
using EchoFunction = std::function<EchoResult(const std::string& ipv4)>;
// Milliseconds from any fixed point.
using MillisecondClock = std::function<std::int64_t()>;

struct PingRules {
  int repliesNeeded;  // attempts that must have counted
  int overallMs;      // stop once this much time has passed since the start
};
// `TFBootTCP`'s Ping button: two good attempts or 10 001 ms.
inline constexpr PingRules kPingCheckRules{2, 10001};
// `Send_Ping` of `TFBoot`: more than one good attempt or 5001 ms.
inline constexpr PingRules kSendPingRules{2, 5001};

enum class PingVerdict { Found, NotFound, Error };
struct PingOutcome {
  PingVerdict verdict = PingVerdict::NotFound;
  int attempts = 0;
  std::string error;
};

// Repeats echo requests until enough replies counted or the overall time has
// passed; found when the last recorded result was a reply. An address that is
// not an IPv4 address, or an echo that fails, ends with Error at once.
// `between` runs after each attempt (the dialogs process their events there).
PingOutcome runPing(const std::string& address, const EchoFunction& echo, const MillisecondClock& now,
                    const PingRules& rules, const std::function<void()>& between = {});

// The steady clock of the machine.
std::int64_t steadyMilliseconds();

}  // namespace tessaro
