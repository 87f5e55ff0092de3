// The 45-word parameter block shared by the CANopen and CAN gateway images.
#include "compiler/parameter_block_45.hpp"

#include <gtest/gtest.h>

#include "compiler_test_util.hpp"

namespace tessaro::parameter_block {
namespace {

using testing::Bytes;

// Prefills a block-sized buffer with 0xEE and writes at offset 0, so any byte that write() leaves
// alone shows as 0xEE and differs from the expected image.
Bytes written(const Words& w) {
  ByteWriter out(kBlockSize, 0xEE);
  write(w, out, 0);
  return out.take();
}

// The size is asserted first, so a reference file of the wrong length stops the test before the
// byte-by-byte comparison of the reset words.
TEST(ParameterBlock45, ResetBlockMatchesTheHandWrittenImage) {
  const Bytes expected = testing::readExpectedImage(testing::dataDir() / "parameter_block_45_reset.txt");
  ASSERT_EQ(expected.size(), kBlockSize);
  EXPECT_EQ(written(resetWords()), expected);
}

// The checksums the three images give for a project without any file:
// the CANopen gateway turns all seven table positions into device addresses,
// the CAN gateway (type 6) only the two J1939 ones, type 1006 none.
TEST(ParameterBlock45, ChecksumsOfTheEmptyProjectsOfTheThreeImages) {
  // addressWords lists the word indices that get the device address; every other word keeps its
  // reset value, and checksum is the value expected for that result.
  struct Case {
    const char* image;
    std::vector<Word> addressWords;
    std::uint32_t checksum;
  };
  // One address word per table pair, which makes up the CANopen case where every table position is
  // turned into a device address.
  std::vector<Word> all;
  for (const TablePair& p : kTablePairs) all.push_back(p.address);
  const Case cases[] = {
      {"CANopen (4)", all, 4431},
      {"CAN (6)", {kReceiveAddress, kTransmitAddress}, 3761},
      {"CAN (1006)", {}, 3493},
  };
  for (const Case& c : cases) {
    Words w = resetWords();
    // Each listed word becomes kDeviceAddress + kResetTablePosition, the same value for all of
    // them.
    for (Word a : c.addressWords) w[a] = kDeviceAddress + kResetTablePosition;
    EXPECT_EQ(checksum(w), c.checksum) << c.image;
    // The checksum is checked twice, from the words and as stored at kChecksumOffset in the
    // written bytes, so computing and writing must agree.
    EXPECT_EQ(testing::u32At(written(w), kChecksumOffset), c.checksum) << c.image;
  }
}

TEST(ParameterBlock45, WritesAtAnOffsetAndTouchesNothingElse) {
  Words w{};
  // Word i is 0x01020304 * (i + 1), so every word is different and nonzero and every byte in it
  // differs, which exposes swapped words or a wrong byte order.
  for (std::size_t i = 0; i < kWordCount; ++i) w[i] = 0x01020304u * static_cast<std::uint32_t>(i + 1);
  constexpr std::size_t at = 16384;
  // The buffer is 16 bytes longer than offset plus block, so writing past the block's end would
  // change a 0xAA byte.
  ByteWriter out(at + kBlockSize + 16, 0xAA);
  write(w, out, at);
  const Bytes& b = out.bytes();
  for (std::size_t i = 0; i < at; ++i) ASSERT_EQ(b[i], 0xAA) << "before the block, byte " << i;
  for (std::size_t i = at + kBlockSize; i < b.size(); ++i) ASSERT_EQ(b[i], 0xAA) << "after, byte " << i;
  for (std::size_t i = 0; i < kWordCount; ++i) EXPECT_EQ(testing::u32At(b, at + 4 * i), w[i]) << "word " << i;
  // The words fill the first 180 bytes (45 * 4), and every byte from there up to the checksum must
  // be written as zero.
  for (std::size_t i = at + 180; i < at + kChecksumOffset; ++i) ASSERT_EQ(b[i], 0) << "gap byte " << i;
  std::uint32_t sum = 0;
  // The expected checksum is the plain sum of every byte before kChecksumOffset, including the
  // zero gap, held in 32 bits.
  for (std::size_t i = at; i < at + kChecksumOffset; ++i) sum += b[i];
  EXPECT_EQ(testing::u32At(b, at + kChecksumOffset), sum);
  // Little-endian, low byte first: word 1 = 0x01020304 * 2.
  EXPECT_EQ(b[at + 4], 0x08);
  // The high byte of that word, 0x02, lands three bytes later at at + 7.
  EXPECT_EQ(b[at + 7], 0x02);
}

TEST(ParameterBlock45, ABlockThatDoesNotFitIsRefusedAndNothingIsWritten) {
  // The three sizes are empty, one byte short, and 100 bytes over but written at offset 101, which
  // leaves kBlockSize - 1 bytes after the offset.
  for (std::size_t size : {std::size_t{0}, kBlockSize - 1, kBlockSize + 100}) {
    ByteWriter out(size, 0x55);
    const std::size_t at = size > kBlockSize ? 101 : 0;
    EXPECT_THROW(write(resetWords(), out, at), std::out_of_range) << size;
    // Every byte still holds 0x55, so the size check runs before anything is written.
    for (std::uint8_t v : out.bytes()) ASSERT_EQ(v, 0x55);
  }
}

TEST(ParameterBlock45, ReadsBackWhatWasWrittenAndFindsDamage) {
  Words w = resetWords();
  // One word is set away from its reset value, so the round trip proves that read() takes the
  // words from the bytes.
  w[kSdoClientIds + 2] = 0xDEADBEEF;
  // Eight leading zero bytes put the block at offset 8, so read() must honour its offset argument.
  Bytes b(8, 0);
  const Bytes block = written(w);
  b.insert(b.end(), block.begin(), block.end());

  auto d = read(b, 8);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->words, w);
  EXPECT_TRUE(d->consistent());

  Bytes stray = b;
  // Byte 1000 lies beyond the 180 bytes of words; read() reports its position relative to the
  // block start (1000, not 1008).
  stray[8 + 1000] = 1;
  d = read(stray, 8);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->strayByte, std::optional<std::size_t>(1000));
  EXPECT_FALSE(d->consistent());

  Bytes badSum = b;
  // Flipping a bit in word 0 leaves the stored checksum unchanged, so it no longer matches the one
  // read() computes from the bytes.
  badSum[8 + 3] ^= 0x10;
  d = read(badSum, 8);
  ASSERT_TRUE(d);
  EXPECT_NE(d->storedChecksum, d->computedChecksum);
  EXPECT_FALSE(d->consistent());

  EXPECT_FALSE(read(b, 9));             // one byte short
  // An offset beyond the end gives no result rather than an exception.
  EXPECT_FALSE(read(b, b.size() + 1));  // offset past the end
}

}  // namespace
}  // namespace tessaro::parameter_block
