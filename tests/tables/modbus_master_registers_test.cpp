/*
 * Checks the model behind the register and status map dialog, and the loading of J1939 frame
 * tables that the dialog uses to pick byte positions. ConfRegs806Model::show takes a MapRequest
 * and decodes its map text into rows of point address plus a pair of values. mapString turns those
 * rows back into map text. loadJ1939Frames reads a receive or transmit XML table into a
 * J1939FrameList that numbers the bytes of all frames with one 1-based position. The model's
 * importPosition and locateCell write and read those positions through the list.
 */
#include "tables/modbus_master_registers.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

// Always a read request for slave "1", so each case differs only in type, address, point count and
// map text.
MapRequest request(const std::string& type, const std::string& address, const std::string& nPoint,
                   const std::string& map) {
  return {MapOrientation::Read, "1", type, address, nPoint, map};
}

// Data rows are numbered from 1 up to rowCount(). Each row yields the point address and the two
// halves of its map pair.
std::vector<std::vector<std::string>> rowsOf(const ConfRegs806Model& m) {
  std::vector<std::vector<std::string>> out;
  for (int r = 1; r <= m.rowCount(); ++r) out.push_back({m.cell(r, 0), m.cell(r, 1), m.cell(r, 2)});
  return out;
}

using RegisterRows = std::vector<std::vector<std::string>>;

}  // namespace

// As the first case traces, a 0 in a pair shows as "<None>" and is written back as 0, and a point
// with no pair is padded with [0,0]. In a status map a pair with bit 0 is dropped whole. Decoding
// stops at the first pair it cannot read, so [5,6] after [x,4] is lost. A zero or empty point
// count leaves one blank row that rebuilds as [0,0], and an unreadable address numbers the points
// from 0.
TEST(ConfRegs806, DecodeStringSetting) {
  struct {
    const char* name;
    MapRequest req;
    RegisterRows rows;
    std::string rebuilt;
  } const cases[] = {
      {"registers",
       request("Holding Register", "100", "3", "[5,6][0,7]"),
       {{"100", "5", "6"}, {"101", "<None>", "7"}, {"102", "<None>", "<None>"}},
       "[5,6][0,7][0,0]"},
      {"status pair out of range",
       request("Coil Status", "0", "2", "[3,0]"),
       {{"0", "<None>", "<None>"}, {"1", "<None>", "<None>"}},
       "[0,0][0,0]"},
      {"status", request("input status", "10", "2", "[3,1][3,8]"), {{"10", "3", "1"}, {"11", "3", "8"}}, "[3,1][3,8]"},
      {"more pairs than points", request("Input Register", "1", "1", "[1,2][3,4]"), {{"1", "1", "2"}}, "[1,2]"},
      {"decoded up to a faulty pair",
       request("Holding Register", "0", "3", "[1,2][x,4][5,6]"),
       {{"0", "1", "2"}, {"1", "<None>", "<None>"}, {"2", "<None>", "<None>"}},
       "[1,2][0,0][0,0]"},
      {"NPoint 0", request("Holding Register", "0", "0", "[1,2]"), {{"", "", ""}}, "[0,0]"},
      {"NPoint empty", request("Holding Register", "0", "", ""), {{"", "", ""}}, "[0,0]"},
      {"address not a number",
       request("Holding Register", "abc", "2", ""),
       {{"0", "<None>", "<None>"}, {"1", "<None>", "<None>"}},
       "[0,0][0,0]"},
  };
  for (const auto& c : cases) {
    ConfRegs806Model m;
    m.show(c.req);
    EXPECT_EQ(rowsOf(m), c.rows) << c.name;
    EXPECT_EQ(m.mapString(), c.rebuilt) << c.name;
  }
}

// The type text picks the map kind, and each kind carries its own caption, description and header
// text ids and its own drop-down items. A register map's value column has 2001 items ending at
// "2000", while a status map's bit column offers only "<None>" and 1 to 8.
TEST(ConfRegs806, KindSelectsHeadersCaptionAndItems) {
  ConfRegs806Model m;
  m.show(request("Holding Register", "0", "1", ""));
  EXPECT_EQ(m.Type_Points, RegisterMap);
  EXPECT_EQ(m.captionText(), 572);
  EXPECT_EQ(m.descriptionText(), 574);
  EXPECT_EQ((std::vector<int>{m.headerText(0), m.headerText(1), m.headerText(2)}), (std::vector<int>{580, 582, 583}));
  EXPECT_EQ(m.columnItems(2).size(), 2001u);
  EXPECT_EQ(m.columnItems(2).back(), "2000");

  // The leading blank in the type text does not stop it from being read as a status map, and show
  // on the same model replaces the earlier content.
  m.show(request(" Coil Status", "0", "1", ""));
  EXPECT_EQ(m.Type_Points, StatusMap);
  EXPECT_EQ(m.captionText(), 573);
  EXPECT_EQ(m.descriptionText(), 575);
  EXPECT_EQ((std::vector<int>{m.headerText(0), m.headerText(1), m.headerText(2)}), (std::vector<int>{581, 584, 585}));
  EXPECT_EQ(m.columnItems(1).size(), 2001u);
  EXPECT_EQ(m.columnItems(2), (std::vector<std::string>{"<None>", "1", "2", "3", "4", "5", "6", "7", "8"}));

  const TextTable t;
  // The labels keep the request text as typed, but the point column parses "0x10" as hex, so row 1
  // shows 16.
  m.show({MapOrientation::Write, "7", "Coil Status", "0x10", "4", ""});
  EXPECT_EQ(m.slaveLabel(t), "Slave ID : 7");
  EXPECT_EQ(m.addressLabel(t), "Address : 0x10");
  EXPECT_EQ(m.typeLabel(t), "Type : Coil Status");
  EXPECT_EQ(m.nPointLabel(t), "Num Point : 4");
  EXPECT_EQ(m.cell(1, 0), "16");
  EXPECT_EQ(m.Show_Type, 0);
}

// A point count of INT_MAX yields only kMaxMapPoints rows, and the first pair of the map is still
// decoded into row 1.
TEST(ConfRegs806, HugePointCountIsCapped) {
  ConfRegs806Model m;
  m.show(request("Holding Register", "0", "2147483647", "[1,2]"));
  EXPECT_EQ(m.rowCount(), kMaxMapPoints);
  EXPECT_EQ(m.cell(1, 1), "1");
}

class ConfRegs806Frames : public ::testing::Test {
 protected:
  TempDir dir;
  // Receive frames of 8 (empty NumBytes), 4 and 8 bytes.
  std::filesystem::path receive() {
    // The blank NumBytes of the first row counts as 8 bytes. The XML comment between rows yields
    // no frame, and the comment after the root element is ignored.
    auto f = dir.path() / "J1939_Receive.xml";
    EXPECT_TRUE(writeFileAtomic(
        f, std::string("<ReceiveJ1939>"
                       "<row DataPage=\"0\" PGN=\"0xF004\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" "
                       "NumBytes=\" \" CancelData=\"N\" Mnemonic=\"\"/>"
                       "<!-- a comment is no frame -->"
                       "<row DataPage=\"0\" PGN=\"65262\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"2\" "
                       "NumBytes=\"4\" CancelData=\"N\" Mnemonic=\"\"/>"
                       "<row DataPage=\"1\" PGN=\"65263\" SourceAddress=\"3\" TransportProtocol=\"Y\" StartByte=\"0\" "
                       "NumBytes=\"8\" CancelData=\"N\" Mnemonic=\"\"/>"
                       "</ReceiveJ1939><!--SW_VERSION = 1.402-->")));
    return f;
  }
};

// Offset_Start is the number of bytes before a frame: 0, 8 and 12 here, with 20 bytes in all.
// position(frame, byte) is Offset_Start + byte + 1, so frame 1, byte 1 gives 8 + 1 + 1 = 10.
// locate inverts it, so 13 gives 13 − 12 − 1, which is byte 0 of frame 2. 0 and 21 lie outside
// 1..20. The description keeps the PGN as written, hex or decimal.
TEST_F(ConfRegs806Frames, ReceiveFramesGivePositionsAndDescriptions) {
  const J1939FrameList frames = loadJ1939Frames(MapOrientation::Write, receive());
  ASSERT_EQ(frames.Def_J1939.size(), 3u);
  EXPECT_EQ(frames.Def_J1939[0].Description, "DP: 0; PGN: 0xF004; SA: 0; (8)");
  EXPECT_EQ(frames.Def_J1939[2].Description, "DP: 1; PGN: 65263; SA: 3; (8)");
  EXPECT_EQ(frames.Def_J1939[1].Offset_Start, 8);
  EXPECT_EQ(frames.Def_J1939[2].Offset_Start, 12);
  EXPECT_EQ(frames.Num_MAX_Byte, 20);
  EXPECT_EQ(frames.byteItems(1), (std::vector<std::string>{"1", "2", "3", "4"}));

  // Import: second frame, byte 2 -> 10.
  EXPECT_EQ(frames.position(1, 1), 10);
  EXPECT_EQ(frames.position(1, 4), 0);  // no fifth byte
  EXPECT_EQ(frames.position(3, 0), 0);

  // Each entry pairs a flat position with the frame and 0-based byte index that locate should
  // return for it.
  struct {
    int position;
    int frame, byte;  // -1: not found
  } const lookups[] = {{20, 2, 7}, {1, 0, 0}, {8, 0, 7}, {9, 1, 0}, {12, 1, 3}, {13, 2, 0}, {0, -1, -1}, {21, -1, -1}};
  for (const auto& l : lookups) {
    auto fb = frames.locate(l.position);
    EXPECT_EQ(fb ? fb->frame : -1, l.frame) << l.position;
    EXPECT_EQ(fb ? fb->byteIndex : -1, l.byte) << l.position;
  }
}

// A transmit description adds the priority, and blanks around NumByte are trimmed. A missing file
// gives an empty list with no error, while a truncated file gives an empty list with error text.
// j1939FileFor pairs a read map with the transmit table and a write map with the receive table.
TEST_F(ConfRegs806Frames, TransmitFramesAndMissingOrBrokenFiles) {
  const auto f = dir.path() / "J1939_Transmit.xml";
  ASSERT_TRUE(writeFileAtomic(f, std::string("<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"0xFEEE\" "
                                             "SourceAddress=\"0\" NumByte=\" 12 \"/><row Priority=\"3\" "
                                             "DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" NumByte=\"\"/>"
                                             "</TransmitJ1939>")));
  J1939FrameList frames = loadJ1939Frames(MapOrientation::Read, f);
  ASSERT_EQ(frames.Def_J1939.size(), 2u);
  EXPECT_EQ(frames.Def_J1939[0].Description, "PRI: 6; DP: 0; PGN: 0xFEEE; SA: 0; (12)");
  EXPECT_EQ(frames.Def_J1939[1].NumByte, 0);  // an empty transmit count is no byte
  EXPECT_EQ(frames.Num_MAX_Byte, 12);
  EXPECT_TRUE(frames.byteItems(1).empty());

  frames = loadJ1939Frames(MapOrientation::Read, dir.path() / "none.xml");
  EXPECT_TRUE(frames.Def_J1939.empty());
  EXPECT_TRUE(frames.error.empty());

  ASSERT_TRUE(writeFileAtomic(f, std::string("<TransmitJ1939><row")));
  frames = loadJ1939Frames(MapOrientation::Read, f);
  EXPECT_TRUE(frames.Def_J1939.empty());
  EXPECT_FALSE(frames.error.empty());

  ProjectFiles files = Set_Files(5, dir.path());
  EXPECT_EQ(j1939FileFor(MapOrientation::Read, files).filename(), "J1939_Transmit.xml");
  EXPECT_EQ(j1939FileFor(MapOrientation::Write, files).filename(), "J1939_Receive.xml");
}

// importPosition(row, column, position) stores a chosen position in a map cell. The request has 2
// points, so row 3 is refused. Row 2's second value stays empty and is rebuilt as 0, which gives
// [3,0].
TEST_F(ConfRegs806Frames, ImportAndDoubleClickFollowTheMapKind) {
  const J1939FrameList frames = loadJ1939Frames(MapOrientation::Write, receive());
  ConfRegs806Model m;
  m.show({MapOrientation::Write, "1", "Holding Register", "0", "2", "[20,0]"});
  EXPECT_TRUE(m.importPosition(1, 2, frames.position(1, 1)));
  EXPECT_EQ(m.cell(1, 2), "10");
  EXPECT_TRUE(m.importPosition(2, 1, 3));
  EXPECT_FALSE(m.importPosition(1, 0, 3));  // the point column is fixed
  EXPECT_FALSE(m.importPosition(3, 1, 3));  // no such row
  EXPECT_FALSE(m.importPosition(1, 1, 0));  // nothing selected
  EXPECT_EQ(m.mapString(), "[20,10][3,0]");

  // locateCell parses the cell text as a whole number and passes it to the frame list's locate.
  auto fb = m.locateCell(frames, 1, 1);  // 20: third frame, byte 8
  ASSERT_TRUE(fb);
  EXPECT_EQ(fb->frame, 2);
  EXPECT_EQ(fb->byteIndex, 7);
  fb = m.locateCell(frames, 1, 2);  // 10: second frame, byte 2
  ASSERT_TRUE(fb);
  EXPECT_EQ(fb->frame, 1);
  EXPECT_EQ(fb->byteIndex, 1);
  EXPECT_FALSE(m.locateCell(frames, 2, 2));  // "<None>"
  m.setCell(2, 2, "21");
  EXPECT_FALSE(m.locateCell(frames, 2, 2));  // beyond the last frame
  m.setCell(2, 2, "9 ");
  EXPECT_FALSE(m.locateCell(frames, 2, 2));  // a trailing blank is no number

  // A status map takes positions in its byte column only; its bit column is
  // never looked up.
  m.show({MapOrientation::Write, "1", "Coil Status", "0", "1", "[12,8]"});
  EXPECT_FALSE(m.importPosition(1, 2, 5));
  EXPECT_EQ(m.cell(1, 2), "8");
  EXPECT_FALSE(m.locateCell(frames, 1, 2));
  EXPECT_TRUE(m.locateCell(frames, 1, 1));
  // 5 replaces 12 in the byte column and bit 8 stays, so the pair rebuilds as [5,8].
  EXPECT_TRUE(m.importPosition(1, 1, 5));
  EXPECT_EQ(m.mapString(), "[5,8]");
}

// Frame tables that no dialog would write.
TEST(ConfRegs806, FrameListsOfTablesNoDialogWouldWrite) {
  TempDir dir;
  const auto file = dir.path() / "J1939_Transmit.xml";
  // Writes a transmit table with one row per given NumByte text, all other attributes alike, and
  // reloads it as read frames.
  auto frames = [&](std::vector<std::string> counts) {
    std::string xml = "<TransmitJ1939>";
    for (const auto& n : counts)
      xml += "<row Priority=\"6\" DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" NumByte=\"" + n + "\"/>";
    EXPECT_TRUE(writeFileAtomic(file, xml + "</TransmitJ1939>"));
    return loadJ1939Frames(MapOrientation::Read, file);
  };

  // A negative count offers no byte, and the frames after it still list theirs.
  J1939FrameList list = frames({"-5", "4"});
  ASSERT_EQ(list.Def_J1939.size(), 2u);
  EXPECT_EQ(list.Def_J1939[0].Description, "PRI: 6; DP: 0; PGN: 1; SA: 0; (-5)");
  EXPECT_TRUE(list.byteItems(0).empty());
  EXPECT_EQ(list.byteItems(1), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(list.position(0, 0), 0);

  // A count beyond any frame lists no more bytes than a map can refer to,
  // and positions after it do not wrap around.
  list = frames({"2147483647", "2147483647", "8"});
  // Two INT_MAX counts would overflow an int sum of offsets, yet every offset and Num_MAX_Byte
  // stays non-negative. The first frame lists only kMaxMapPosition byte items, and position 2000
  // still maps back to frame 0, byte 2000 − 0 − 1 = 1999.
  ASSERT_EQ(list.Def_J1939.size(), 3u);
  EXPECT_EQ(list.byteItems(0).size(), static_cast<std::size_t>(kMaxMapPosition));
  EXPECT_EQ(list.byteItems(0).back(), std::to_string(kMaxMapPosition));
  EXPECT_EQ(list.position(0, 1999), 2000);
  EXPECT_GE(list.Def_J1939[1].Offset_Start, 0);
  EXPECT_GE(list.Def_J1939[2].Offset_Start, 0);
  EXPECT_GE(list.Num_MAX_Byte, 0);
  auto at = list.locate(2000);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->frame, 0);
  EXPECT_EQ(at->byteIndex, 1999);
}
