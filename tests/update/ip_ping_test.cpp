/*
 * These tests check how a typed IPv4 address is parsed into four fields, and how the address is
 * rebuilt from four separate edit texts. They also check how runPing decides whether a host
 * answers. runPing gets its echo function and millisecond clock passed in. FakeNet supplies both:
 * it replays a scripted list of echo results and advances a fake clock by a fixed step on each
 * echo, so attempt counts and verdicts are exact. The rule sets kPingCheckRules and kSendPingRules
 * differ only in how long runPing keeps trying.
 */
#include <gtest/gtest.h>

#include "update/ip_address.hpp"
#include "update/ping_check.hpp"

namespace tessaro {
namespace {

TEST(ValidIp, Cases) {
  struct {
    const char* text;
    std::optional<IpFields> fields;
  } cases[] = {
      {"192.168.2.205", IpFields{192, 168, 2, 205}},
      {"0.0.0.0", IpFields{0, 0, 0, 0}},
      {"255.255.255.255", IpFields{255, 255, 255, 255}},
      {" 10 . 0 .0 . 1 ", IpFields{10, 0, 0, 1}},  // each field trimmed
      {"010.001.2.3", IpFields{10, 1, 2, 3}},
      {"10.0.0", std::nullopt},  // three fields
      {"10.0.0.", std::nullopt},
      {"256.1.1.1", std::nullopt},
      {"1.1.1.256", std::nullopt},
      {"1.2.3.4.5", std::nullopt},  // the rest after the third dot is "4.5"
      {"1..2.3", std::nullopt},
      {"a.b.c.d", std::nullopt},
      {"1.2.3.-4", std::nullopt},
      {"1.2.3.$FF", std::nullopt},
      {"1 0.0.0.1", std::nullopt},
      {"1000.1.1.1", std::nullopt},
      {"", std::nullopt},
      {"localhost", std::nullopt},
  };
  // The text is quoted in the failure output so surrounding spaces show.
  for (const auto& c : cases) EXPECT_EQ(Valid_IP(c.text), c.fields) << '"' << c.text << '"';
}

TEST(ValidIp, AddressFromTheFourEdits) {
  // Each edit is trimmed and the four are joined with dots: " 168" and "2 " count as 168 and 2.
  EXPECT_EQ(addressFromFields({"192", " 168", "2 ", "5"}), "192.168.2.5");
  // A field that holds a dot, or an empty field, gives no address.
  EXPECT_EQ(addressFromFields({"1.2", "3", "4", "5"}), std::nullopt);
  EXPECT_EQ(addressFromFields({"1", "", "3", "4"}), std::nullopt);
}

// An address field is any decimal integer 0 to 255, however many leading
// zeros it is written with.
TEST(ValidIp, FieldsWithLeadingZeros) {
  struct {
    const char* text;
    std::optional<IpFields> fields;
  } cases[] = {
      {"0192.168.2.205", IpFields{192, 168, 2, 205}},
      {"192.168.0002.0205", IpFields{192, 168, 2, 205}},
      {"0000000000000000000010.0.0.1", IpFields{10, 0, 0, 1}},
      {" 0010 . 0 . 0 . 0001 ", IpFields{10, 0, 0, 1}},
      {"0256.1.1.1", std::nullopt},
      {"1.1.1.99999999999999999999", std::nullopt},  // far beyond 255, never wraps
      {"1000.1.1.1", std::nullopt},
      {"1.2.3.+4", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Valid_IP(c.text), c.fields) << '"' << c.text << '"';
  // The joined address drops leading zeros: "010" becomes "10" and "0002" becomes "2".
  EXPECT_EQ(addressFromFields({"010", "001", "0002", "5"}), "10.1.2.5");
}

// A fake network and clock: each echo takes `stepMs`.
struct FakeNet {
  // The fake clock in milliseconds; only echo() moves it.
  std::int64_t t = 0;
  int stepMs = 400;
  // Must not be empty, since echo() indexes size() - 1.
  std::vector<EchoResult> script;  // replayed, the last one repeated
  int calls = 0;
  std::string lastTarget;
  // Each call records the target, advances the clock by stepMs, and returns script[min(calls, size
  // - 1)]. With {silence, silence, reply, silence}, calls 0 to 3 return those four, and every
  // later call repeats silence.
  EchoFunction echo() {
    return [this](const std::string& ip) {
      lastTarget = ip;
      t += stepMs;
      const EchoResult& r = script[std::min<std::size_t>(calls, script.size() - 1)];
      ++calls;
      return r;
    };
  }
  MillisecondClock clock() {
    return [this] { return t; };
  }
};

// A reply carrying 1024 bytes. The third field is the error text, which is empty here.
const EchoResult kReply{EchoResult::Reply, 1024, {}};
const EchoResult kSilence{EchoResult::NoReply, 0, {}};

TEST(PingRules, AttemptsAndVerdicts) {
  struct Case {
    const char* name;
    std::vector<EchoResult> script;
    int stepMs;
    PingRules rules;
    PingVerdict verdict;
    int attempts;
  } cases[] = {
      {"answers at once", {kReply}, 1, kPingCheckRules, PingVerdict::Found, 2},
      {"nobody answers", {kSilence}, 400, kPingCheckRules, PingVerdict::NotFound, 26},  // 26 x 400 > 10001
      {"nobody answers, send ping", {kSilence}, 400, kSendPingRules, PingVerdict::NotFound, 13},
      {"one late reply", {kSilence, kSilence, kReply, kSilence}, 400, kPingCheckRules, PingVerdict::NotFound, 26},
      {"two replies apart", {kReply, kSilence, kSilence, kReply}, 400, kPingCheckRules, PingVerdict::Found, 4},
      {"reply without bytes", {{EchoResult::Reply, 0, {}}}, 400, kSendPingRules, PingVerdict::NotFound, 13},
  };
  for (const Case& c : cases) {
    FakeNet net;
    net.script = c.script;
    net.stepMs = c.stepMs;
    PingOutcome out = runPing("10.0.0.1", net.echo(), net.clock(), c.rules);
    EXPECT_EQ(out.verdict, c.verdict) << c.name;
    EXPECT_EQ(out.attempts, c.attempts) << c.name;
  }
}

TEST(PingRules, ErrorsEndAtOnce) {
  FakeNet net;
  // An echo error ends the run on its first attempt and carries its text into the outcome.
  net.script = {{EchoResult::Error, 0, "no ICMP socket"}};
  PingOutcome out = runPing("10.0.0.1", net.echo(), net.clock(), kPingCheckRules);
  EXPECT_EQ(out.verdict, PingVerdict::Error);
  EXPECT_EQ(out.attempts, 1);
  EXPECT_EQ(out.error, "no ICMP socket");

  for (const char* bad : {"10.0.0", "host.example", "", "300.1.1.1"}) {
    FakeNet n2;
    n2.script = {kReply};
    PingOutcome o = runPing(bad, n2.echo(), n2.clock(), kPingCheckRules);
    EXPECT_EQ(o.verdict, PingVerdict::Error) << bad;
    // An address Valid_IP refuses is never pinged: the echo function is not called at all.
    EXPECT_EQ(n2.calls, 0) << bad;
  }
}

TEST(PingRules, PingsThePlainAddress) {
  FakeNet net;
  net.script = {kReply};
  int between = 0;
  // The trimmed text with the leading zero dropped is what gets pinged. The callback ran twice in
  // this two-attempt run.
  runPing(" 127.0.0.01", net.echo(), net.clock(), kPingCheckRules, [&] { ++between; });
  EXPECT_EQ(net.lastTarget, "127.0.0.1");
  EXPECT_EQ(between, 2);
}

}  // namespace
}  // namespace tessaro
