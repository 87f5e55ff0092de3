#include "shell/version_check.hpp"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

TEST(VersionCheck, ConvVersion) {
  EXPECT_EQ(Conv_Version("1.402"), 1402);
  EXPECT_EQ(Conv_Version("VER. 1.500"), 1500);
  EXPECT_EQ(Conv_Version("VER.   2.001  "), 2001);
  EXPECT_EQ(Conv_Version("VER. 1.40"), -1);
  EXPECT_EQ(Conv_Version("VER. a.402"), -1);
  EXPECT_EQ(Conv_Version(""), -1);
}

TEST(VersionCheck, NewerVersion) {
  struct Case {
    const char* local;
    const char* reply;
    bool newer;
  } cases[] = {
      {"1.402", "VER. 1.500", true},  {"1.402", "ver. 1.500", true},  {"1.402", " VER. 1.500\r\n", true},
      {"1.402", "VER. 1.402", false}, {"1.402", "VER. 1.401", false}, {"1.402", "VER. 0.000", false},
      {"1.402", "ver. 0.000", false}, {"1.402", "", false},           {"1.402", "<html>error</html>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isNewerVersion(c.local, c.reply), c.newer) << c.reply;
}

// A failed request is not "no new version": the window says the check
// could not be made. An empty body of a request that succeeded is a reply.
TEST(VersionCheck, AFailedRequestIsNoResult) {
  EXPECT_EQ(versionCheckResult("1.402", std::nullopt), VersionCheckResult::Failed);
  EXPECT_EQ(versionCheckResult("1.402", std::string("VER. 1.500")), VersionCheckResult::NewVersion);
  EXPECT_EQ(versionCheckResult("1.402", std::string("VER. 0.000")), VersionCheckResult::NoNewVersion);
  EXPECT_EQ(versionCheckResult("1.402", std::string()), VersionCheckResult::NoNewVersion);
}

}  // namespace
