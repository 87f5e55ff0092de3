// The fuzz targets' scratch folder is removed when the program ends (its
// exit handler must not outlive the path that names it).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace {

TEST(FuzzScratchFolder, IsRemovedWhenTheProgramEnds) {
  const std::string probe = std::string(TESSARO_BIN_DIR) + "/fuzz_scratch_probe";
  FILE* pipe = ::popen(probe.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 512> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  ASSERT_FALSE(out.empty());
  const std::filesystem::path folder = out.substr(0, out.find('\n'));
  EXPECT_NE(folder.filename().string().find("tessaro-fuzz-"), std::string::npos) << folder;
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
}

}  // namespace
