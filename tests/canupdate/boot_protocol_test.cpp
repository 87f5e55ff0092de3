// Converter lines, boot command framing and reply decoding. Besides round
// trips, texts worked out by hand, so that the builders and the decoders are
// not only checked against each other.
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
  const std::uint32_t expected[] = {250000, 5000,   10000,  20000,  50000,  62500,
                                    100000, 125000, 250000, 500000, 800000, 1000000};
  for (int i = 0; i <= 11; ++i) EXPECT_EQ(bitRateOfIndex(i), expected[i]) << i;
  EXPECT_EQ(bitRateOfIndex(-1), 250000u);
  EXPECT_EQ(bitRateOfIndex(12), 250000u);
}

TEST(ConverterLines, HandWorkedLinesWithoutTerminator) {
  EXPECT_EQ(lineSendPacket(kWakeUpId, kZeroData), "SEND_PACKET=2FFFFFFF000000000000000008");
  EXPECT_EQ(lineSendPacket(0x22055088, "3030303030303030"),
            "SEND_PACKET=220550883030303030303030"
            "08");
  const std::pair<std::uint32_t, const char*> rates[] = {{5000, "BAUDRATE_CAN=00001388"},
                                                         {62500, "BAUDRATE_CAN=0000F424"},
                                                         {125000, "BAUDRATE_CAN=0001E848"},
                                                         {800000, "BAUDRATE_CAN=000C3500"},
                                                         {1000000, "BAUDRATE_CAN=000F4240"}};
  for (const auto& [rate, line] : rates) EXPECT_EQ(lineBaudrateCan(rate), line);
  std::string m29 = "MAPPA29=01000000", m11 = "MAPPA11=";
  for (int i = 0; i < 252; ++i) m29 += "FF";
  for (int i = 0; i < 256; ++i) m11 += "00";
  EXPECT_EQ(lineMappa29(), m29);
  EXPECT_EQ(lineMappa11(), m11);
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

TEST(BootCommand, HandWorkedTextsSplitIntoDataFramesAndClosingFrame) {
  struct Case {
    const char* name;
    std::string command;
    std::vector<std::string> frames;  // data texts of 0x22055000, 0x22055008, ...
    std::string closing;
  } cases[] = {
      // 14 characters: the second frame carries "410000" and two "0" fill characters
      {"go to application", "00000000410000", {"3030303030303030", "3030313430303030"}, "3034313030303030"},
      // read 16 bytes at 0x068000: "00068000" -> c3 c2 c1 c0 = 6 0 0 0, c7 c6 c5 c4 = 0 0 0 8
      {"read project record", "00068000030010", {"3630303030303038", "3030333030303031"}, "3034313030303030"},
      // write 01 02 03 04 at 0x050000, XOR 04: 24 characters, closing "024" + "00000"
      {"write four bytes",
       "000500000200040102030404",
       {"3530303030303030", "3030323031303430", "3330323034303430"},
       "3034323030303030"},
  };
  for (const Case& c : cases) {
    auto frames = dataFrames(c.command);
    ASSERT_EQ(frames.size(), c.frames.size()) << c.name;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      EXPECT_EQ(frames[k].id, 0x22055000u + 8 * k) << c.name;
      EXPECT_EQ(frames[k].data, c.frames[k]) << c.name << " frame " << k;
    }
    Frame closing = closingFrame(static_cast<int>(c.command.size()));
    EXPECT_EQ(closing.id, 0x220559FEu) << c.name;
    EXPECT_EQ(closing.data, c.closing) << c.name;
  }
  // 144 characters: "144" + "00000" -> c3 c2 c1 c0 = 0 4 4 1
  EXPECT_EQ(closingFrame(144).data, "3034343130303030");
  EXPECT_EQ(writeCommandText(0, 0x050000, kCmdWrite, std::vector<std::uint8_t>{1, 2, 3, 4}.data(), 4),
            "000500000200040102030404");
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
  // a frame more than the count needs is a late frame of another reply: the reply fails
  EXPECT_FALSE(decodeReadReply(text, 4));
}

TEST(ReadReply, HandWorkedConverterTexts) {
  // DE AD BE EF: characters "DEADBEEF"; sent as c3 c2 c1 c0 c7 c6 c5 c4 = D A E D F E E B
  const std::string deadbeef = "PR=220559FF:4441454446454542\r\n";
  // 01 02 03 04: characters "01020304" -> 2 0 1 0 4 0 3 0
  const std::string bytes1234 = "PR=220559FF:3230313034303330\r\n";
  struct Case {
    const char* name;
    std::string text;
    int count;
    std::optional<std::vector<std::uint8_t>> expected;
  } cases[] = {
      {"one frame", deadbeef, 4, std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}},
      {"two frames in one read", deadbeef + bytes1234, 8,
       std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4}},
      {"other identifier between", deadbeef + "PR=18FEF100:3230313034303330\r\n" + bytes1234, 8,
       std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4}},
      {"fewer bytes than frames", deadbeef + bytes1234, 6, std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 1, 2}},
      {"frames run out", deadbeef, 8, std::nullopt},
      {"a late frame in front", bytes1234 + deadbeef + bytes1234, 8, std::nullopt},
      {"short frame ends the reply", "PR=220559FF:44414544464545\r\n" + bytes1234, 4, std::nullopt},
      {"only another identifier", "PR=18FEF100:4441454446454542\r\n", 4, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = decodeReadReply(c.text, c.count);
    EXPECT_EQ(got, c.expected) << c.name;
  }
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
  // a late acknowledgement of the command before, with this one's refusal or acknowledgement
  EXPECT_FALSE(decodeWriteReply(reply({textFrame("O.K.    "), textFrame("ERR.    ")})));
  EXPECT_FALSE(decodeWriteReply(reply({textFrame("O.K.    "), textFrame("O.K.    ")})));
  // "O.K." from another identifier does not count
  EXPECT_FALSE(decodeWriteReply(reportText({0x18FEF100, packChars("O.K.    ")})));
}

TEST(WriteReply, HandWorkedConverterTexts) {
  // "O.K.    ": c3 c2 c1 c0 = . K . O
  EXPECT_TRUE(decodeWriteReply("PR=220559FF:2E4B2E4F20202020\r\n"));
  // "    O.K.": the text sits in c4..c7 -> sent as . K . O in the second half
  EXPECT_TRUE(decodeWriteReply("PR=220559FF:202020202E4B2E4F\r\n"));
  // the same bytes in sending order would read "O.K." only if decoded wrongly
  EXPECT_FALSE(decodeWriteReply("PR=220559FF:4F2E4B2E20202020\r\n"));
  EXPECT_FALSE(decodeWriteReply("PR=18FEF100:2E4B2E4F20202020\r\n"));
  // "  O.K.  " spread over c2..c5, inside one frame: c3 c2 c1 c0 = . O sp sp, c7 c6 c5 c4 = sp sp . K
  EXPECT_TRUE(decodeWriteReply("PR=220559FF:2E4F202020202E4B\r\n"));
}

TEST(StatusReply, SecondReportMustComeFromTheBootLoader) {
  EXPECT_TRUE(decodeStatusReply(reply({textFrame("BOOTLOAD"), textFrame("ER READY")})));
  EXPECT_TRUE(decodeStatusReply(reportText({0x18FEF100, "0102030405060708"}) + reply({textFrame("BOOT")})));
  EXPECT_FALSE(decodeStatusReply(reply({textFrame("BOOTLOAD")})));
  EXPECT_FALSE(decodeStatusReply(reply({textFrame("BOOTLOAD")}) + reportText({0x18FEF100, "0102030405060708"})));
  EXPECT_FALSE(decodeStatusReply(""));
}

TEST(StatusReply, HandWorkedConverterTexts) {
  EXPECT_TRUE(decodeStatusReply("PR=18FEF100:0102030405060708\r\nPR=220559FF:3030303030303030\r\n"));
  EXPECT_TRUE(decodeStatusReply("PR=220559FF:3030303030303030PR=220559FF"));
  EXPECT_FALSE(decodeStatusReply("PR=220559FF:3030303030303030\r\nPR=18FEF100:0102030405060708\r\n"));
  EXPECT_FALSE(decodeStatusReply("PR=220559FF:3030303030303030\r\n"));
}

}  // namespace
}  // namespace tessaro::canupdate
