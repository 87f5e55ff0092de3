// Converter lines, frame character order and reply decoding checked against
// texts worked out by hand, so that the builders and the decoders are not
// only checked against each other.
#include <gtest/gtest.h>

#include "canupdate/auto_sequence.hpp"
#include "canupdate/boot_protocol.hpp"

namespace tessaro::canupdate {
namespace {

TEST(HandFrames, CommandTextsSplitIntoDataFramesAndClosingFrame) {
  struct Case {
    const char* name;
    std::string command;
    std::vector<std::string> frames;   // data texts of 0x22055000, 0x22055008, ...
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

TEST(HandFrames, ConverterLinesWithTerminatorlessText) {
  EXPECT_EQ(lineSendPacket(kWakeUpId, kZeroData), "SEND_PACKET=2FFFFFFF000000000000000008");
  EXPECT_EQ(lineSendPacket(0x22055088, "3030303030303030"), "SEND_PACKET=220550883030303030303030" "08");
  const std::pair<std::uint32_t, const char*> rates[] = {
      {5000, "BAUDRATE_CAN=00001388"},  {62500, "BAUDRATE_CAN=0000F424"},  {125000, "BAUDRATE_CAN=0001E848"},
      {800000, "BAUDRATE_CAN=000C3500"}, {1000000, "BAUDRATE_CAN=000F4240"}};
  for (const auto& [rate, line] : rates) EXPECT_EQ(lineBaudrateCan(rate), line);
  std::string m29 = "MAPPA29=01000000", m11 = "MAPPA11=";
  for (int i = 0; i < 252; ++i) m29 += "FF";
  for (int i = 0; i < 256; ++i) m11 += "00";
  EXPECT_EQ(lineMappa29(), m29);
  EXPECT_EQ(lineMappa11(), m11);
}

TEST(HandReplies, ReadReplyFromConverterText) {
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
      {"fewer bytes than frames", deadbeef + bytes1234, 6,
       std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 1, 2}},
      {"frames run out", deadbeef, 8, std::nullopt},
      {"short frame ends the reply", "PR=220559FF:44414544464545\r\n" + bytes1234, 4, std::nullopt},
      {"only another identifier", "PR=18FEF100:4441454446454542\r\n", 4, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = decodeReadReply(c.text, c.count);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(HandReplies, WriteAndStatusRepliesFromConverterText) {
  // "O.K.    ": c3 c2 c1 c0 = . K . O
  EXPECT_TRUE(decodeWriteReply("PR=220559FF:2E4B2E4F20202020\r\n"));
  // "    O.K.": the text sits in c4..c7 -> sent as . K . O in the second half
  EXPECT_TRUE(decodeWriteReply("PR=220559FF:202020202E4B2E4F\r\n"));
  // the same bytes in sending order would read "O.K." only if decoded wrongly
  EXPECT_FALSE(decodeWriteReply("PR=220559FF:4F2E4B2E20202020\r\n"));
  EXPECT_FALSE(decodeWriteReply("PR=18FEF100:2E4B2E4F20202020\r\n"));
  // "  O.K.  " spread over c2..c5, inside one frame: c3 c2 c1 c0 = . O sp sp, c7 c6 c5 c4 = sp sp . K
  EXPECT_TRUE(decodeWriteReply("PR=220559FF:2E4F202020202E4B\r\n"));

  EXPECT_TRUE(decodeStatusReply("PR=18FEF100:0102030405060708\r\nPR=220559FF:3030303030303030\r\n"));
  EXPECT_TRUE(decodeStatusReply("PR=220559FF:3030303030303030PR=220559FF"));
  EXPECT_FALSE(decodeStatusReply("PR=220559FF:3030303030303030\r\nPR=18FEF100:0102030405060708\r\n"));
  EXPECT_FALSE(decodeStatusReply("PR=220559FF:3030303030303030\r\n"));
}

// Every value of the three status labels. Colours as 0xRRGGBB (the system
// colour values hold red in the low byte: red 0x0000FF is 0xFF0000 here).
TEST(StatusDisplay, EveryValueTextAndColour) {
  struct Row {
    int value;
    const char *init, *firm, *proj;
    std::uint32_t initRgb, firmRgb, projRgb;
  };
  constexpr std::uint32_t black = 0x000000, lime = 0x00FF00, red = 0xFF0000, grey = 0x808080,
                          green = 0x008000, blue = 0x0000FF, yellow = 0xFFFF00;
  const Row rows[] = {
      {0, "Waiting...", "Not Used", "Not Used", black, grey, grey},
      {1, "OK", "Waiting...", "Waiting...", lime, black, black},
      {2, "Device Not Found", "OK", "OK", red, lime, lime},
      {3, "", "Write in Progress...", "Write in Progress...", 0, green, green},
      {4, "Error", "Read in Progress...", "Read in Progress...", grey, blue, blue},
      {5, "Error", "Error", "Error", grey, red, red},
      {6, "Error", "Error After Read", "Error After Read", grey, red, red},
      {7, "Error", "File Firmware not found", "File Project not found", grey, red, red},
      {8, "Error", "", "Erase Memory", grey, 0, yellow},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(initLook(r.value).text, r.init) << r.value;
    EXPECT_EQ(firmLook(r.value).text, r.firm) << r.value;
    EXPECT_EQ(projLook(r.value).text, r.proj) << r.value;
    if (*r.init) {
      EXPECT_EQ(rgbOf(initLook(r.value).colour), r.initRgb) << r.value;
    }
    if (*r.firm) {
      EXPECT_EQ(rgbOf(firmLook(r.value).colour), r.firmRgb) << r.value;
    }
    if (*r.proj) {
      EXPECT_EQ(rgbOf(projLook(r.value).colour), r.projRgb) << r.value;
    }
  }
}

}  // namespace
}  // namespace tessaro::canupdate
