// The fuzz targets' scratch folder is removed when the program ends (its
// exit handler must not outlive the path that names it), and a run that
// could not remove its own (a finding aborts it) has it removed by the next.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs the probe; the scratch folder it used.
std::filesystem::path runProbe() {
  const std::string probe = std::string(TESSARO_BIN_DIR) + "/fuzz_scratch_probe";
  FILE* pipe = ::popen(probe.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot start " << probe;
    return {};
  }
  std::string out;
  std::array<char, 512> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_FALSE(out.empty());
  return out.substr(0, out.find('\n'));
}

TEST(FuzzScratchFolder, IsRemovedWhenTheProgramEnds) {
  const std::filesystem::path folder = runProbe();
  EXPECT_NE(folder.filename().string().find("tessaro-fuzz-"), std::string::npos) << folder;
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " was left behind";
}

TEST(FuzzScratchFolder, FoldersOfEndedProcessesAreRemovedAtStart) {
  // A process that has ended: its pid names no process until it is reused.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::filesystem::path base = runProbe().parent_path();
  const std::filesystem::path stale = base / ("tessaro-fuzz-" + std::to_string(child));
  const std::filesystem::path alive = base / ("tessaro-fuzz-" + std::to_string(::getpid()));
  const std::filesystem::path other = base / "tessaro-fuzz-notes";
  for (const auto& p : {stale, alive, other}) {
    std::filesystem::create_directories(p / "sub");
    std::ofstream(p / "sub" / "left.xml") << "<r/>";
  }
  runProbe();
  EXPECT_FALSE(std::filesystem::exists(stale)) << stale;
  EXPECT_TRUE(std::filesystem::exists(alive)) << "the folder of a running process was removed";
  EXPECT_TRUE(std::filesystem::exists(other)) << "a folder not named by a pid was removed";
  std::filesystem::remove_all(alive);
  std::filesystem::remove_all(other);
}

}  // namespace
