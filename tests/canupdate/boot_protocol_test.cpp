// Converter lines, boot command framing and reply decoding.
#include <gtest/gtest.h>

#include "canupdate/boot_protocol.hpp"

namespace tessaro::canupdate {
namespace {

TEST(ConverterLines, CommandLinesAreExact) {
  EXPECT_EQ(lineBaudrateCan(250000), "BAUDRATE_CAN=0003D090");
  EXPECT_EQ(lineBaudrateCan(1000000), "BAUDRATE_CAN=000F4240");
  EXPECT_EQ(lineDisableBinMode(), "DISABLE BIN MODE");
  EXPECT_EQ(lineDisableInfoMessage(), "DISABLE INFO MESSAGE");
  EXPECT_EQ(lineEnableCanRxTx(), "ENABLE CAN RXTX");
  const std::string m29 = lineMappa29(), m11 = lineMappa11();
  EXPECT_EQ(m29.substr(0, 16), "MAPPA29=01000000");
  EXPECT_EQ(m29.size(), 16u + 252 * 2);
  EXPECT_EQ(m29.find_first_not_of('F', 16), std::string::npos);
  EXPECT_EQ(m11.size(), 8u + 256 * 2);
  EXPECT_EQ(m11.find_first_not_of('0', 8), std::string::npos);
  EXPECT_EQ(lineSendPacket(kBootRequestId, kBootRequestData), "SEND_PACKET=220559FF424F4F54424F4F5408");
}

TEST(ConverterLines, BitRateOfEveryIndex) {
  const std::uint32_t expected[] = {250000, 5000,   10000,  20000,  50000, 62500,
                                    100000, 125000, 250000, 500000, 800000, 1000000};
  for (int i = 0; i <= 11; ++i) EXPECT_EQ(bitRateOfIndex(i), expected[i]) << i;
  EXPECT_EQ(bitRateOfIndex(-1), 250000u);
  EXPECT_EQ(bitRateOfIndex(12), 250000u);
}

TEST(BootCommand, TextLayout) {
  EXPECT_EQ(commandText(0, 0, kCmdStatus, 0), "00000000500000");
  EXPECT_EQ(commandText(0, 0, kCmdGoToApp, 0), "00000000410000");
  EXPECT_EQ(commandText(0, 0x68000, kCmdRead, 16), "00068000030010");
  const std::uint8_t data[3] = {0x12, 0xA0, 0x05};
  // XOR 0x12 ^ 0xA0 ^ 0x05 = 0xB7
  EXPECT_EQ(writeCommandText(0, 0x078100, kCmdWriteInternal, data, 3), "000781000B000312A005B7");
  std::uint8_t block[64] = {};
  EXPECT_EQ(writeCommandText(0, 0x8000, kCmdWrite, block, 64).size(), 144u);
}

TEST(BootCommand, FourteenCharactersGoOutAsTwoFramesAndAClosingFrame) {
  const std::string cmd = "00000000500000";
  auto frames = dataFrames(cmd);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].id, 0x22055000u);
  EXPECT_EQ(frames[1].id, 0x22055008u);
  // characters "00000000": each group of four reversed
  EXPECT_EQ(frames[0].data, "3030303030303030");
  // characters 9-14 "500000" and two fill characters "0": c3 c2 c1 c0 = 0 0 0 5
  EXPECT_EQ(frames[1].data, "3030303530303030");
  Frame closing = closingFrame(14);
  EXPECT_EQ(closing.id, 0x220559FEu);
  EXPECT_EQ(closing.data, "3034313030303030");
}

TEST(BootCommand, SixtyFourByteWriteIsEighteenFrames) {
  std::uint8_t block[64];
  for (int i = 0; i < 64; ++i) block[i] = static_cast<std::uint8_t>(i);
  const std::string cmd = writeCommandText(0, 0x8000, kCmdWrite, block, 64);
  auto frames = dataFrames(cmd);
  ASSERT_EQ(frames.size(), 18u);
  for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(frames[k].id, 0x22055000u + 8 * k);
  EXPECT_EQ(frames.back().id, 0x22055088u);
  EXPECT_EQ(closingFrame(144).data, packChars("14400000"));
  // the characters come back in order
  std::string rebuilt;
  for (const Frame& f : frames) rebuilt += *unpackChars(f.data);
  EXPECT_EQ(rebuilt, cmd);
}

TEST(BootCommand, CharacterOrderRoundTrip) {
  EXPECT_EQ(packChars("ABCDEFGH"), "4443424148474645");
  EXPECT_EQ(*unpackChars("4443424148474645"), "ABCDEFGH");
  EXPECT_FALSE(unpackChars("44434241484746"));    // short
  EXPECT_FALSE(unpackChars("44434241484746ZZ"));  // not hex
}

std::string reply(const std::vector<Frame>& frames) {
  std::string s;
  for (const Frame& f : frames) s += reportText(f);
  return s;
}

TEST(Reports, SeveralPerReadOtherIdentifiersKept) {
  auto r = parseReports("xxPR=18FEF100:0102030405060708\r\nPR=220559FF:3030303030303030PR=220559FF:12");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FALSE(r[0].fromBootLoader());
  EXPECT_TRUE(r[1].fromBootLoader());
  EXPECT_TRUE(r[1].complete());
  EXPECT_TRUE(r[2].fromBootLoader());
  EXPECT_EQ(r[2].data, "12");
}

TEST(ReadReply, DecodesBytesAndSkipsOtherIdentifiers) {
  const std::uint8_t bytes[8] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04};
  auto frames = readReplyFrames(bytes, 8);
  std::string text = reportText({0x18FEF100, "FFFFFFFFFFFFFFFF"}) + reportText(frames[0]) +
                     reportText({0x0CF00400, "0011223344556677"}) + reportText(frames[1]);
  auto got = decodeReadReply(text, 8);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::vector<std::uint8_t>(bytes, bytes + 8));
  // extra frames after the requested count are ignored
  EXPECT_EQ(decodeReadReply(text, 4)->size(), 4u);
}

TEST(ReadReply, Failures) {
  const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto frames = readReplyFrames(bytes, 8);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"runs out", reply({frames[0]})},
      {"short frame", reportText(frames[0]) + "PR=220559FF:3031323334"},
      {"not hex characters", reply({frames[0], textFrame("GHIJKLMN")})},
      {"only other identifiers", reportText({0x18FEF100, frames[0].data}) + reportText({0x18FEF100, frames[1].data})},
      {"nothing", ""},
  };
  for (const Case& c : cases) EXPECT_FALSE(decodeReadReply(c.text, 8)) << c.name;
}

TEST(WriteReply, OkOnlyWithinOneBootLoaderFrame) {
  EXPECT_TRUE(decodeWriteReply(reply({textFrame("O.K.    ")})));
  EXPECT_TRUE(decodeWriteReply(reportText({0x18FEF100, "0102030405060708"}) + reply({textFrame("  O.K.  ")})));
  // split over two frames: not an acknowledgement
  EXPECT_FALSE(decodeWriteReply(reply({textFrame("      O."), textFrame("K.      ")})));
  EXPECT_FALSE(decodeWriteReply(reply({textFrame("ERR.    ")})));
  // "O.K." from another identifier does not count
  EXPECT_FALSE(decodeWriteReply(reportText({0x18FEF100, packChars("O.K.    ")})));
}

TEST(StatusReply, SecondReportMustComeFromTheBootLoader) {
  EXPECT_TRUE(decodeStatusReply(reply({textFrame("BOOTLOAD"), textFrame("ER READY")})));
  EXPECT_TRUE(decodeStatusReply(reportText({0x18FEF100, "0102030405060708"}) + reply({textFrame("BOOT")})));
  EXPECT_FALSE(decodeStatusReply(reply({textFrame("BOOTLOAD")})));
  EXPECT_FALSE(decodeStatusReply(reply({textFrame("BOOTLOAD")}) + reportText({0x18FEF100, "0102030405060708"})));
  EXPECT_FALSE(decodeStatusReply(""));
}

}  // namespace
}  // namespace tessaro::canupdate
