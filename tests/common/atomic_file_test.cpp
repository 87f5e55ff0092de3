#include "common/atomic_file.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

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
