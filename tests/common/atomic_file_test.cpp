#include "common/atomic_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "common/byte_writer.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using namespace tessaro;

namespace {

TEST(AtomicFile, ReplacesTheOldFileWhole) {
  TempDir dir;
  const fs::path p = dir.path() / "bank1.bin";
  ASSERT_TRUE(writeFileAtomic(p, std::string(4096, 'a')));
  ASSERT_TRUE(writeFileAtomic(p, std::string("bc")));
  EXPECT_EQ(*readFileBytes(p), "bc");
  EXPECT_EQ(std::distance(dir.begin(), dir.end()), 1);
}

TEST(AtomicFile, FailureIsReportedAndTheOldFileStays) {
  TempDir dir;
  const fs::path p = dir.path() / "ParGen.xml";
  ASSERT_TRUE(writeFileAtomic(p, std::string("old")));

  IoResult missingFolder = writeFileAtomic(dir.path() / "gone" / "x.xml", std::string("new"));
  EXPECT_FALSE(missingFolder);
  EXPECT_NE(missingFolder.message.find("x.xml"), std::string::npos) << missingFolder.message;

  if (::geteuid() != 0) {  // root writes into read-only folders anyway
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(writeFileAtomic(p, std::string("new")));
    fs::permissions(dir.path(), fs::perms::owner_all);
  }
  // A folder standing where the file should go cannot be replaced.
  fs::create_directory(dir.path() / "taken");
  fs::create_directory(dir.path() / "taken" / "sub");
  EXPECT_FALSE(writeFileAtomic(dir.path() / "taken", std::string("new")));
  EXPECT_EQ(*readFileBytes(p), "old");
}

// --- sets of files that belong together ---

std::vector<std::string> entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `write` in a child process under another user (root can write
// anywhere, so only another user meets the protections of the file system).
// The result's message comes back through a pipe.
IoResult asUser(uid_t uid, gid_t gid, const std::function<IoResult()>& write) {
  int fds[2];
  if (::pipe(fds) != 0) return IoResult::failure("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
    IoResult r = write();
    (void)!::write(fds[1], r.message.data(), r.message.size());
    ::_exit(r.ok ? 0 : 1);
  }
  ::close(fds[1]);
  std::string message;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) message.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 3) return IoResult::failure("(could not change user)");
  return {code == 0, message};
}

// A set is replaced all or nothing: when one target cannot be replaced, the
// files before it in the set keep their old content too.
TEST(AtomicFileSet, TargetThatCannotBeReplacedStopsTheWholeSet) {
  auto set = [](const fs::path& dir) {
    return writeFilesAtomic({{dir / "bank1.bin", "new bank 1"}, {dir / "bank2.bin", "new bank 2"}});
  };
  {  // a folder stands where bank2.bin should go
    TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir.path() / "bank1.bin", std::string("old bank 1")));
    fs::create_directories(dir.path() / "bank2.bin" / "sub");
    IoResult r = set(dir.path());
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("bank2.bin: a folder stands there"), std::string::npos) << r.message;
    EXPECT_EQ(*readFileBytes(dir.path() / "bank1.bin"), "old bank 1");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  }
  // A sticky folder (like /tmp) in which bank2.bin belongs to someone else:
  // the writer may create files there and replace its own bank1.bin, but not
  // bank2.bin. Needs root to set the scene.
  if (::geteuid() == 0) {
    TempDir dir;
    const fs::path bin = dir.path() / "bin";
    fs::create_directory(bin);
    fs::permissions(dir.path(), fs::perms::all ^ fs::perms::group_write ^ fs::perms::others_write);
    ASSERT_EQ(::chmod(bin.c_str(), 01777), 0);
    ASSERT_TRUE(writeFileAtomic(bin / "bank1.bin", std::string("old bank 1")));
    ASSERT_TRUE(writeFileAtomic(bin / "bank2.bin", std::string("old bank 2")));
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown((bin / "bank1.bin").c_str(), nobody, nobody), 0);
    IoResult r = asUser(nobody, nobody, [&] { return set(bin); });
    ASSERT_NE(r.message, "(could not change user)");
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("bank2.bin"), std::string::npos) << r.message;
    EXPECT_EQ(*readFileBytes(bin / "bank1.bin"), "old bank 1");
    EXPECT_EQ(*readFileBytes(bin / "bank2.bin"), "old bank 2");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(bin)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  }
}

// A rename that fails after others succeeded (what a check beforehand cannot
// foresee): the files already replaced are put back, a file that did not
// exist before is removed again, and no temporary or kept copy is left.
TEST(AtomicFileSet, RenameThatFailsHalfwayPutsTheReplacedFilesBack) {
  static const auto failOnBank3 = [](const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (to.filename() == "bank3.bin")
      ec = std::make_error_code(std::errc::operation_not_permitted);
    else
      fs::rename(from, to, ec);
  };
  TempDir dir;
  ASSERT_TRUE(writeFileAtomic(dir.path() / "bank1.bin", std::string("old bank 1")));
  ASSERT_TRUE(writeFileAtomic(dir.path() / "bank3.bin", std::string("old bank 3")));
  IoResult r = writeFilesAtomic({{dir.path() / "bank1.bin", "new bank 1"},
                                 {dir.path() / "bank2.bin", "new bank 2"},
                                 {dir.path() / "bank3.bin", "new bank 3"}},
                                failOnBank3);
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("bank3.bin"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("put back"), std::string::npos) << r.message;
  EXPECT_EQ(*readFileBytes(dir.path() / "bank1.bin"), "old bank 1");
  EXPECT_EQ(*readFileBytes(dir.path() / "bank3.bin"), "old bank 3");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"bank1.bin", "bank3.bin"}));

  // The same set without the failure replaces all three and keeps nothing else.
  ASSERT_TRUE(writeFilesAtomic({{dir.path() / "bank1.bin", "new bank 1"},
                                {dir.path() / "bank2.bin", "new bank 2"},
                                {dir.path() / "bank3.bin", "new bank 3"}}));
  EXPECT_EQ(*readFileBytes(dir.path() / "bank3.bin"), "new bank 3");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"bank1.bin", "bank2.bin", "bank3.bin"}));
}

TEST(ByteWriter, PacksLittleEndianAndRefusesWritesOutside) {
  ByteWriter w(8, 0xFF);
  w.u32(0, 0x00050040);
  w.u16(4, 0x1234);
  EXPECT_EQ(w.bytes(), (std::vector<std::uint8_t>{0x40, 0x00, 0x05, 0x00, 0x34, 0x12, 0xFF, 0xFF}));
  EXPECT_EQ(w.readU32(0), 0x00050040u);
  EXPECT_EQ(w.byteSum(0, 4), 0x45u);
  EXPECT_THROW(w.u32(5, 1), std::out_of_range);
  EXPECT_THROW(w.u8(8, 1), std::out_of_range);
}

}  // namespace
