#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/com_ports.hpp"
#include "platform/ping_icmp.hpp"
#include "temp_dir.hpp"

namespace tessaro {
namespace {

// Echo requests go to the loopback address only, never out of this machine.
TEST(IcmpEcho, LoopbackAnswers) {
  EchoResult r = icmpEcho("127.0.0.1");
  if (r.kind == EchoResult::Error) GTEST_SKIP() << "no ICMP facility for this user: " << r.error;
  EXPECT_EQ(r.kind, EchoResult::Reply);
  EXPECT_GT(r.bytes, 0);

  PingOutcome out = runPing(
      "127.0.0.1", [](const std::string& ip) { return icmpEcho(ip); }, steadyMilliseconds, kPingCheckRules);
  EXPECT_EQ(out.verdict, PingVerdict::Found);
  EXPECT_EQ(out.attempts, 2);
}

TEST(IcmpEcho, NotAnAddressIsAnError) {
  for (const char* bad : {"", "10.0.0", "host.example", "1.2.3.999"}) {
    EchoResult r = icmpEcho(bad);
    EXPECT_EQ(r.kind, EchoResult::Error) << bad;
    EXPECT_FALSE(r.error.empty());
  }
}

TEST(ComPorts, SerialDevicesSortedByKindAndNumber) {
  TempDir dev;
  for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "ttyS", "null", "tty1", "ttyUSB1"})
    std::ofstream(dev.path() / name) << "";
  // A port that cannot be opened by us is still listed (held by someone else).
  ::chmod((dev.path() / "ttyUSB1").c_str(), 0);
  const std::string d = dev.path().string() + "/";
  EXPECT_EQ(listSerialDevices(dev.path()), (std::vector<std::string>{d + "ttyACM1", d + "ttyS", d + "ttyS2",
                                                                     d + "ttyS10", d + "ttyUSB0", d + "ttyUSB1"}));
  EXPECT_TRUE(listSerialDevices(dev.path() / "missing").empty());
}

}  // namespace
}  // namespace tessaro
