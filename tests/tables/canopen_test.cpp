// The tables of the CANopen gateway: PDO tables, server SDO object lists,
// SDO client frames and node guarding.
#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "table_test_util.hpp"
#include "tables/canopen_pdo.hpp"
#include "tables/canopen_server_sdo.hpp"
#include "tables/canopen_services.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using test::gridOf;
using test::messageOf;
using test::texts;

// Every schema, save and check in this file uses this product type, and the files saved for it
// below end with the version comment 1.100.
constexpr ProductType kType = 4;

// An ASSERT inside a void helper returns only from the helper; the calling test goes on.
void write(const std::filesystem::path& p, const std::string& text) { ASSERT_TRUE(writeFileAtomic(p, text)); }
// A missing file reads as "<missing>", so a comparison fails visibly instead of matching an empty
// text.
std::string read(const std::filesystem::path& p) { return readFileBytes(p).value_or("<missing>"); }

// A project folder with a J1939 receive and transmit table of the given
// frames (PGN, SA); the receive frames may be transport-protocol frames.
struct CanopenProject {
  // Declared before files so the folder exists when Set_Files is given its path; members are built
  // in declaration order.
  TempDir dir;
  ProjectFiles files = Set_Files(kType, dir.path());
  std::filesystem::path operator[](ProjectFile f) const { return fileOf(files, f); }

  void receiveFrames(const std::vector<std::string>& rows) { frames(ProjectFile::J1939Receive, rows); }
  void transmitFrames(const std::vector<std::string>& rows) { frames(ProjectFile::J1939Transmit, rows); }
  // Each row string becomes the attributes of one row element; both J1939 files are written with
  // the root name ReceiveNMEA2000, and the tests below load both.
  void frames(ProjectFile f, const std::vector<std::string>& rows) {
    std::string text = "<ReceiveNMEA2000>";
    for (const std::string& r : rows) text += "<row " + r + "/>";
    write((*this)[f], text + "</ReceiveNMEA2000>");
  }
};

// tp and bytes matter to the server SDO read window, where a yes transport protocol takes the
// frame size from NumBytes.
std::string rxFrame(const char* pgn, const char* sa, const char* tp = "N", const char* bytes = "8") {
  return std::string("DataPage=\"0\" PGN=\"") + pgn + "\" SourceAddress=\"" + sa + "\" TransportProtocol=\"" + tp +
         "\" StartByte=\"0\" NumBytes=\"" + bytes + "\" CancelData=\"N\" Mnemonic=\"\"";
}
// Transmit frame attributes with fixed priority 6, data page 1 and eight bytes; only PGN and SA
// vary.
std::string txFrame(const char* pgn, const char* sa) {
  return std::string("Priority=\"6\" DataPage=\"1\" PGN=\"") + pgn + "\" SourceAddress=\"" + sa + "\" NumByte=\"8\"";
}

}  // namespace

// ---------------------------------------------------------------- PDO tables

TEST(CanopenPdo, ValidationOfOneTransmitPdo) {
  // COB-ID, Dimension, Start Byte, J1939 Frame, Data Change, On CAN, On Timer, Send Timer, Mnemonic
  struct Case {
    const char* name;
    std::vector<std::string> row;
    std::string expected;
  } const cases[] = {
      {"dimension 8 from byte 1", {"385", "8", "1", "", "N", "N", "N", "", ""}, "valid"},
      {"dimension 8 from byte 2",
       {"385", "8", "2", "", "N", "N", "N", "", ""},
       "Error in row 1!! Dimension and Start Byte are not correct together"},
      {"COB-ID in hexadecimal", {"0x181", "1", "8", "", "", "", "", "", ""}, "valid"},
      {"COB-ID 0x7FF", {"0x7FF", "1", "1", "", "", "", "", "", ""}, "valid"},
      {"COB-ID 2048",
       {"2048", "1", "1", "", "", "", "", "", ""},
       "Error in row 1!! COB-ID must be between 0x000 and 0x7FF"},
      {"a blank COB-ID ends the table", {" ", "9", "9", "", "", "", "", "", ""}, "valid"},
      {"COB-ID with a trailing blank",
       {"1 ", "1", "1", "", "", "", "", "", ""},
       "Error in row 1!! COB-ID must be between 0x000 and 0x7FF"},
      {"dimension 0", {"1", "0", "1", "", "", "", "", "", ""}, "Error in row 1!! Dimension must be between 1 and 8"},
      {"dimension 9 before start byte",
       {"1", "9", "0", "", "", "", "", "", ""},
       "Error in row 1!! Dimension must be between 1 and 8"},
      {"start byte 0", {"1", "1", "0", "", "", "", "", "", ""}, "Error in row 1!! Start Byte must be between 1 and 8"},
      {"start byte 9", {"1", "1", "9", "", "", "", "", "", ""}, "Error in row 1!! Start Byte must be between 1 and 8"},
      {"no timer, no send timer", {"1", "1", "1", "", "N", "N", "N", "", ""}, "valid"},
      {"timer and no send timer",
       {"1", "1", "1", "", "N", "N", "Y", "", ""},
       "Error in row 1!! Send Timer must be between 1 and 1000000 ms"},
      {"timer ticked in lower case",
       {"1", "1", "1", "", "N", "N", "y", "0", ""},
       "Error in row 1!! Send Timer must be between 1 and 1000000 ms"},
      {"send timer 1000000", {"1", "1", "1", "", "N", "N", "Y", "1000000", ""}, "valid"},
      {"send timer 1000001",
       {"1", "1", "1", "", "N", "N", "Y", "1000001", ""},
       "Error in row 1!! Send Timer must be between 1 and 1000000 ms"},
  };
  // Checks run COB-ID, Dimension, Start Byte, then whether the bytes fit: 8 bytes from byte 2
  // would end at byte 9 and fail, 1 byte from byte 8 fits. Send Timer is checked for "Y" and also
  // lower-case "y", so a ticked timer with 0 ms fails.
  const TableSchema s = tpdoSchema(kType);
  for (const Case& c : cases)
    EXPECT_EQ(messageOf(validateTPDO(gridOf(s, {c.row}), texts(), kType)), c.expected) << c.name;
}

TEST(CanopenPdo, ValidationOfReceivePdosStopsAtTheFirstEmptyCobId) {
  const TableSchema s = rpdoSchema(kType);
  // Row 1 fits, 4 bytes from byte 5 ending at byte 8; row 2's 2 bytes from byte 8 would end at
  // byte 9, so row 2 is named.
  EXPECT_EQ(messageOf(validateRPDO(gridOf(s, {{"513", "4", "5", "", ""}, {"514", "2", "8", "", ""}}), texts(), kType)),
            "Error in row 2!! Dimension and Start Byte are not correct together");
  // Row 2's empty COB-ID ends the table, so neither its bad cells nor row 3's are checked.
  EXPECT_EQ(messageOf(validateRPDO(gridOf(s, {{"513", "4", "5", "", ""}, {"", "9", "9", "", ""}, {"1", "9"}}), texts(),
                                   kType)),
            "valid");
  // The receive table has no timer: a transmit table's Send Timer rule does not apply.
  EXPECT_EQ(s.columns.size(), 6u);
  EXPECT_EQ(s.gridRows, 11);  // an 11th PDO cannot be entered
}

TEST(CanopenPdo, SavesTheAttributesInOrderAndTheFrameAsItsNumber) {
  CanopenProject p;
  p.receiveFrames({rxFrame("65262", "0"), rxFrame("0xFEF1", "3")});
  TableSchema s = tpdoSchema(kType);
  // Fills the Frame drop-down from the project's J1939 receive table; each item is the frame
  // number from 1, the PGN as written and the SA, each followed by a semicolon.
  fillProjectItems(s, p.files);
  ASSERT_EQ(s.columns[tpdo::Frame].items, (std::vector<std::string>{"1;65262;0;", "2;0xFEF1;3;"}));
  // Row 2 has no frame chosen and an empty OnCAN.
  TableGrid g = gridOf(s, {{"0x181", "8", "1", "2;0xFEF1;3;", "Y", "N", "Y", "100", "speed"},
                           {"386", "2", "3", "", "N", "", "N", "", ""}});
  ASSERT_TRUE(saveTable(s, g, kType, p[ProjectFile::CANopenTPDO]));
  // The Frame cell is saved as the number before its first semicolon, here 2; a row without a
  // frame leaves Frame_J1939 out, while its other empty cells are written as empty attributes.
  EXPECT_EQ(read(p[ProjectFile::CANopenTPDO]),
            "<Define_TPDO><row COB-ID=\"0x181\" Dimension=\"8\" Offset=\"1\" Frame_J1939=\"2\" DataChange=\"Y\" "
            "OnCAN=\"N\" OnTimer=\"Y\" SendTimer=\"100\" Mnemonic=\"speed\"/><row COB-ID=\"386\" Dimension=\"2\" "
            "Offset=\"3\" DataChange=\"N\" OnCAN=\"\" OnTimer=\"N\" SendTimer=\"\" Mnemonic=\"\"/></Define_TPDO>"
            "<!--SW_VERSION = 1.100-->");

  // Loaded back: the frame shows its list entry; the row without one stays empty.
  TableGrid back(s);
  ASSERT_TRUE(loadTable(s, p[ProjectFile::CANopenTPDO], back).ok);
  EXPECT_EQ(back.cell(1, tpdo::Frame), "2;0xFEF1;3;");
  EXPECT_EQ(back.cell(2, tpdo::Frame), "");
  // The COB-ID text comes back as written, hexadecimal included.
  EXPECT_EQ(back.cell(1, tpdo::CobId), "0x181");
}

TEST(CanopenPdo, AFrameNumberFollowsTheJ1939TableAsItIsNow) {
  CanopenProject p;
  // The RPDO Frame list is built from the J1939 transmit table, while the TPDO list above came
  // from the receive table.
  p.transmitFrames({txFrame("100", "1"), txFrame("200", "2"), txFrame("300", "3")});
  // Stored frame numbers 3, 0x2, 0 and x: hexadecimal is read by value as 2, while 0 and a
  // non-number match no item.
  write(p[ProjectFile::CANopenRPDO],
        "<Define_RPDO><row COB-ID=\"513\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"3\" Mnemonic=\"\"/>"
        "<row COB-ID=\"514\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"0x2\" Mnemonic=\"\"/>"
        "<row COB-ID=\"515\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"0\" Mnemonic=\"\"/>"
        "<row COB-ID=\"516\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"x\" Mnemonic=\"\"/></Define_RPDO>");
  auto load = [&] {
    TableSchema s = rpdoSchema(kType);
    fillProjectItems(s, p.files);
    TableGrid g(s);
    EXPECT_TRUE(loadTable(s, p[ProjectFile::CANopenRPDO], g).ok);
    return std::vector<std::string>{g.cell(1, rpdo::Frame), g.cell(2, rpdo::Frame), g.cell(3, rpdo::Frame),
                                    g.cell(4, rpdo::Frame)};
  };
  // Item 3 is PGN 300 from SA 3 and item 2 is PGN 200 from SA 2.
  EXPECT_EQ(load(), (std::vector<std::string>{"3;300;3;", "2;200;2;", "", ""}));
  // The first frame deleted: the PDO on frame 2 now shows what moved there,
  // the one on frame 3 points past the list and shows none.
  p.transmitFrames({txFrame("200", "2"), txFrame("300", "3")});
  // Items are numbered by their current position, so "2;300;3;" joins the new number 2 with the
  // PGN and SA of the frame that moved there.
  EXPECT_EQ(load(), (std::vector<std::string>{"", "2;300;3;", "", ""}));
  // Without the J1939 table the drop-down is empty and so are the cells.
  std::filesystem::remove(p[ProjectFile::J1939Transmit]);
  EXPECT_EQ(load(), (std::vector<std::string>{"", "", "", ""}));
}

TEST(CanopenPdo, OnCanIsOptionalAndAFileOfMoreThanTenPdosIsReported) {
  CanopenProject p;
  std::string rows;
  // Eleven TPDO rows, COB-IDs 385 to 395, none with an OnCAN or Frame_J1939 attribute.
  for (int i = 0; i < 11; ++i)
    rows += "<row COB-ID=\"" + std::to_string(385 + i) +
            "\" Dimension=\"1\" Offset=\"1\" DataChange=\"N\" OnTimer=\"N\" SendTimer=\"\" Mnemonic=\"\"/>";
  write(p[ProjectFile::CANopenTPDO], "<Define_TPDO>" + rows + "</Define_TPDO>");
  const TableSchema s = tpdoSchema(kType);
  TableGrid g(s);
  const TableLoadResult r = loadTable(s, p[ProjectFile::CANopenTPDO], g);
  // An overfull file still loads: the first 10 rows are read, ok stays true and the message
  // reports the surplus.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rowsRead, 10);
  EXPECT_NE(r.message.find("holds 11 rows; the table has room for 10"), std::string::npos) << r.message;
  // A missing OnCAN attribute loads as an empty cell instead of stopping the load.
  EXPECT_EQ(g.cell(1, tpdo::OnCAN), "");
  // tessaro-cli check reports it, as the window would on opening.
  const TableRecord* record = findTableRecord(kDefineTPDO);
  ASSERT_TRUE(record);
  // The project's table checks run over the folder and report the overfull TPDO file by name as
  // their first issue.
  const auto issues = runTableChecks(projectTableChecks(kType).checks, p.dir.path());
  ASSERT_FALSE(issues.empty());
  EXPECT_EQ(issues.front().table, "CANopen_TPDO.xml");
}

// ---------------------------------------------------------- server SDO lists

namespace {

// Builds a server SDO object with, by default, the four-byte size, byte values 1 to 4 and
// Send_on_Write 0.
TSDO object(const char* index, const char* sub, int size = kSize4Bytes, std::array<int, 4> bytes = {1, 2, 3, 4},
            int send = 0) {
  TSDO o;
  o.Index = index;
  o.SubIndex = sub;
  o.Dimension = size;
  o.Byte = bytes;
  o.Send_on_Write = send;
  return o;
}

// Add_SDO and Modify_SDO return the index of a refusal text, looked up here in the built-in table;
// no index reads as "created".
std::string resultOf(std::optional<int> refused) { return refused ? texts()[*refused] : "created"; }

}  // namespace

TEST(CanopenServerSdo, CreateChecksIndexSubIndexAndUseInOrder) {
  CanopenProject p;
  p.receiveFrames({rxFrame("65262", "0"), rxFrame("65263", "0")});
  // The read window lists the J1939 receive frames, and Add_SDO puts an object on the chosen
  // frame.
  ServerSdoModel m(serverSdoReadWindow());
  ASSERT_TRUE(m.load(p.files).message.empty());
  m.chooseFrame(0);
  struct Case {
    const char* index;
    const char* sub;
    int frame;
    const char* expected;
  } const cases[] = {
      {"0x1FFF", "1", 0, "Error!! Index of SDO must be between 0x2000 and 0x5FFF"},
      {"0x6000", "1", 0, "Error!! Index of SDO must be between 0x2000 and 0x5FFF"},
      {"", "1", 0, "Error!! Index of SDO must be between 0x2000 and 0x5FFF"},
      {"0x2000", "256", 0, "Error!! SubIndex of SDO must be between 0 and 255"},
      {"0x1FFF", "256", 0, "Error!! Index of SDO must be between 0x2000 and 0x5FFF"},
      {"0x2000", "1", 0, "created"},
      {"0x5FFF", "255", 0, "created"},
      {"0x2000", "0", 1, "created"},
      {"8192", "1", 1, "Error!! Index and SubIndex of SDO is already used"},  // same object by value, other frame
      {"$2000", "0x01", 0, "Error!! Index and SubIndex of SDO is already used"},
  };
  // Index is checked first, so 0x1FFF with SubIndex 256 reports only the Index; both ranges
  // include their ends. Uniqueness spans all frames of the window and compares values, so 8192 on
  // frame 1 matches 0x2000/1 on frame 0, and "$2000" with "0x01" matches it too, "$" being read as
  // hexadecimal.
  for (const Case& c : cases) {
    m.chooseFrame(c.frame);
    EXPECT_EQ(resultOf(m.Add_SDO(object(c.index, c.sub))), c.expected) << c.index << "/" << c.sub;
  }
  // Frame 0 holds 0x2000/1 and 0x5FFF/255, frame 1 holds 0x2000/0; refused objects were not added.
  EXPECT_EQ(m.frames()[0].Lista_SDOs.size(), 2u);
  EXPECT_EQ(m.frames()[1].Lista_SDOs.size(), 1u);
  EXPECT_EQ(objectListLine(m.frames()[0].Lista_SDOs[0]), "Index : 0x2000; Sub : 1;");

  // The write window compares only its own objects.
  p.transmitFrames({txFrame("100", "1")});
  // A write-window model keeps its own lists, so 0x2000/1, already used in the read window, is
  // accepted once here and refused the second time.
  ServerSdoModel w(serverSdoWriteWindow());
  w.load(p.files);
  w.chooseFrame(0);
  EXPECT_EQ(resultOf(w.Add_SDO(object("0x2000", "1"))), "created");
  EXPECT_EQ(resultOf(w.Add_SDO(object("0x2000", "1"))), "Error!! Index and SubIndex of SDO is already used");
}

TEST(CanopenServerSdo, ModifyDoesNotCountTheObjectItselfDeleteCopyPaste) {
  CanopenProject p;
  p.transmitFrames({txFrame("100", "1"), txFrame("200", "2")});
  ServerSdoModel m(serverSdoWriteWindow());
  m.load(p.files);
  m.chooseFrame(0);
  ASSERT_FALSE(m.Add_SDO(object("0x2000", "1")));
  m.chooseFrame(1);
  // Frame 1 stays chosen for the rest of the test.
  ASSERT_FALSE(m.Add_SDO(object("0x2001", "1")));
  // Nothing chosen: Modify does nothing.
  EXPECT_FALSE(m.Modify_SDO(object("0x3000", "1")));
  // Chooses object 0 of frame 1, the 0x2001/1 object.
  m.chooseObject(0);
  EXPECT_FALSE(m.Modify_SDO(object("8193", "1", kSize2Bytes, {7, 8, 0, 0}, 1)));  // itself, by value
  // 0x2000/1 is on frame 0, so this change is refused and the stored object keeps the accepted
  // 8193 edit.
  EXPECT_EQ(resultOf(m.Modify_SDO(object("0x2000", "1"))), "Error!! Index and SubIndex of SDO is already used");
  // An accepted modify stores every field, the Index text as typed and the new Send_on_Write
  // included.
  EXPECT_EQ(m.frames()[1].Lista_SDOs[0].Index, "8193");
  EXPECT_EQ(m.frames()[1].Lista_SDOs[0].Send_on_Write, 1);

  // Nothing has been copied yet, so there is nothing to paste.
  EXPECT_FALSE(m.Paste_SDO());
  m.Copy_SDO();
  ASSERT_TRUE(m.Paste_SDO());
  // The copied object is the modified one, whose bytes were given as 7, 8, 0, 0.
  EXPECT_EQ(m.Paste_SDO()->Byte, (std::array<int, 4>{7, 8, 0, 0}));
  // Deleting the chosen object empties frame 1's list and clears the object choice.
  m.Delete_SDO();
  EXPECT_TRUE(m.frames()[1].Lista_SDOs.empty());
  EXPECT_EQ(m.chosenObject(), -1);
  // The buffer outlives the object.
  EXPECT_EQ(m.Paste_SDO()->Index, "8193");
}

TEST(CanopenServerSdo, SizeLeavesOnlyItsBytes) {
  TSDO o = object("0x2000", "1", kSize2Bytes, {1, 2, 5, 6});
  // A two-byte size keeps Byte[0] and Byte[1] and zeroes the rest; one byte keeps Byte[0]; four
  // keep all.
  fitBytesToSize(o);
  EXPECT_EQ(o.Byte, (std::array<int, 4>{1, 2, 0, 0}));
  o = object("0x2000", "1", kSize1Bytes, {3, 2, 5, 6});
  fitBytesToSize(o);
  EXPECT_EQ(o.Byte, (std::array<int, 4>{3, 0, 0, 0}));
  o = object("0x2000", "1", kSize4Bytes, {1, 2, 5, 6});
  fitBytesToSize(o);
  EXPECT_EQ(o.Byte, (std::array<int, 4>{1, 2, 5, 6}));
}

TEST(CanopenServerSdo, FramesTakeTheirSizeFromTheTransportProtocolInTheReadWindowOnly) {
  CanopenProject p;
  // Frame 1 has transport protocol " y ", blank-padded and lower case, and NumBytes 20; frame 2
  // has "N" and also NumBytes 20.
  p.receiveFrames({rxFrame("1", "2", " y ", "20"), rxFrame("2", "3", "N", "20")});
  p.transmitFrames({txFrame("100", "1")});
  ServerSdoModel r(serverSdoReadWindow());
  r.load(p.files);
  ASSERT_EQ(r.frames().size(), 2u);
  // The padded lower-case y counts as yes, so NumBytes 20 is taken; "N" gives 8 despite NumBytes
  // 20.
  EXPECT_EQ(r.frames()[0].Num_Byte, 20);
  EXPECT_EQ(r.frames()[1].Num_Byte, 8);
  // The list line joins DataPage, PGN and SA with tabs.
  EXPECT_EQ(frameListLine(r.frames()[0]), "0\t1\t2");
  ServerSdoModel w(serverSdoWriteWindow());
  w.load(p.files);
  // The write window builds its frames from the transmit table, and those get 8 bytes.
  EXPECT_EQ(w.frames()[0].Num_Byte, 8);
}

TEST(CanopenServerSdo, SavesFramesInOrderAndDropsObjectsOfFramesThatAreGone) {
  CanopenProject p;
  p.transmitFrames({txFrame("100", "1"), txFrame("200", "2")});
  // Rows out of frame order, NrPdo 2, 1 and 3, while the transmit table has only two frames.
  write(p[ProjectFile::CANopenServerSDOWrite],
        "<DefineSDOServerTraJ1939>"
        "<row NrPdo=\"2\" Index=\"0x2001\" SubIndex=\"0\" Dimension=\"1\" B1=\"3\" B2=\"4\" B3=\"0\" B4=\"0\" "
        "Send_SDO=\"1\"/>"
        "<row NrPdo=\"1\" Index=\"8192\" SubIndex=\"7\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\" "
        "Send_SDO=\"0\"/>"
        "<row NrPdo=\"3\" Index=\"0x2002\" SubIndex=\"0\" Dimension=\"2\" B1=\"1\" B2=\"0\" B3=\"0\" B4=\"0\" "
        "Send_SDO=\"0\"/>"
        "</DefineSDOServerTraJ1939>");
  ServerSdoModel m(serverSdoWriteWindow());
  const auto loaded = m.load(p.files);
  EXPECT_TRUE(loaded.ok);
  // The NrPdo 3 row is dropped on loading and counted, and loading still succeeds.
  EXPECT_EQ(loaded.droppedRows, 1);
  EXPECT_NE(loaded.message.find("holds 1 object whose NrPdo names no frame of J1939_Transmit.xml (it has 2 frames)"),
            std::string::npos)
      << loaded.message;
  // tessaro-cli check: a warning that names the row (the build leaves the
  // object out), no error.
  const auto warned = checkServerSdoWrite(kType, p.files);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_TRUE(warned[0].warning);
  // Row 3 is the dropped row's position in the file, counting from 1.
  EXPECT_EQ(warned[0].row, 3);
  EXPECT_EQ(warned[0].attribute, "NrPdo");
  EXPECT_EQ(warned[0].message,
            "its NrPdo names no frame of J1939_Transmit.xml (it has 2 frames); the build leaves the object out, and "
            "the window's OK removes it");
  // Saving groups objects by frame in frame order, so NrPdo 1 comes first, and leaves out the
  // dropped row.
  ASSERT_TRUE(m.save(p[ProjectFile::CANopenServerSDOWrite], kType));
  EXPECT_EQ(read(p[ProjectFile::CANopenServerSDOWrite]),
            "<DefineSDOServerTraJ1939>"
            "<row NrPdo=\"1\" Index=\"8192\" SubIndex=\"7\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\" "
            "Send_SDO=\"0\"/>"
            "<row NrPdo=\"2\" Index=\"0x2001\" SubIndex=\"0\" Dimension=\"1\" B1=\"3\" B2=\"4\" B3=\"0\" B4=\"0\" "
            "Send_SDO=\"1\"/>"
            "</DefineSDOServerTraJ1939><!--SW_VERSION = 1.100-->");
  // tessaro-cli check names what the window would drop.
  EXPECT_TRUE(checkServerSdoWrite(kType, p.files).empty());  // saved: nothing dropped any more
}

TEST(CanopenServerSdo, WithoutAJ1939TableNothingIsReadAndNothingCanBeCreated) {
  CanopenProject p;
  write(p[ProjectFile::CANopenServerSDORead],
        "<DefineSDOServerRecJ1939><row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"0\" Dimension=\"0\" B1=\"1\" B2=\"2\" "
        "B3=\"3\" B4=\"4\"/></DefineSDOServerRecJ1939>");
  ServerSdoModel m(serverSdoReadWindow());
  const auto loaded = m.load(p.files);
  // No J1939 receive file means no frames, so the single object, which names frame 1, is dropped.
  EXPECT_TRUE(m.frames().empty());
  EXPECT_EQ(loaded.droppedRows, 1);
  // Choosing a frame that does not exist leaves the choice at -1.
  m.chooseFrame(0);
  EXPECT_EQ(m.chosenFrame(), -1);
  // No refusal text comes back, yet the save below writes no row, so the object was not added.
  EXPECT_FALSE(m.Add_SDO(object("0x2000", "1")));
  ASSERT_TRUE(m.save(p[ProjectFile::CANopenServerSDORead], kType));
  // An empty list is written as a self-closed root followed by the version comment.
  EXPECT_EQ(read(p[ProjectFile::CANopenServerSDORead]), "<DefineSDOServerRecJ1939/><!--SW_VERSION = 1.100-->");
}

TEST(CanopenServerSdo, ARowWithoutARequiredAttributeStopsTheLoad) {
  CanopenProject p;
  p.receiveFrames({rxFrame("1", "2")});
  write(p[ProjectFile::CANopenServerSDORead],
        "<DefineSDOServerRecJ1939>"
        "<row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"0\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\"/>"
        "<row NrPdo=\"1\" Index=\"0x2001\" SubIndex=\"0\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\"/>"
        "</DefineSDOServerRecJ1939>");
  ServerSdoModel m(serverSdoReadWindow());
  const auto loaded = m.load(p.files);
  EXPECT_FALSE(loaded.ok);
  // Row 2 lacks B4; the message counts rows from 1 and quotes the attribute.
  EXPECT_NE(loaded.message.find("row 2 has no attribute \"B4\""), std::string::npos) << loaded.message;
  // Row 1, read before the failure, stays in frame 1's list.
  EXPECT_EQ(m.frames()[0].Lista_SDOs.size(), 1u);
}

TEST(CanopenServerSdo, CheckReportsTheSecondOccurrenceOfAnObjectAndRangeErrors) {
  CanopenProject p;
  p.receiveFrames({rxFrame("1", "2"), rxFrame("3", "4")});
  // Writes a two-row file, 0x2000/1 on frame 1 and then the given Index and SubIndex on frame 2,
  // and runs the read window's check on it.
  auto rows = [&](const std::string& second) {
    write(p[ProjectFile::CANopenServerSDORead],
          "<DefineSDOServerRecJ1939>"
          "<row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"1\" Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\"/>"
          "<row NrPdo=\"2\" " +
              second +
              " Dimension=\"0\" B1=\"1\" B2=\"2\" B3=\"3\" B4=\"4\"/>"
              "</DefineSDOServerRecJ1939>");
    return checkServerSdoRead(kType, p.files);
  };
  // 8192 equals 0x2000, so row 2 repeats the object on another frame, and the repeat, not the
  // first row, is reported.
  auto issues = rows("Index=\"8192\" SubIndex=\"1\"");
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].table, "CANopen_Define_Server_SDO_Read.xml");
  EXPECT_EQ(issues[0].row, 2);
  EXPECT_EQ(issues[0].message, "Error!! Index and SubIndex of SDO is already used");
  issues = rows("Index=\"0x6000\" SubIndex=\"1\"");
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].message, "Error!! Index of SDO must be between 0x2000 and 0x5FFF");
  // A different SubIndex makes the pair unique, so nothing is reported.
  EXPECT_TRUE(rows("Index=\"0x2000\" SubIndex=\"2\"").empty());
}

// ------------------------------------------- SDO client and node guarding

TEST(CanopenServices, MissingFilesGiveTheDefaultsAndAShortFileDefaultsTheRest) {
  CanopenProject p;
  // Neither service file exists yet, so each load gives the default frames and no message.
  for (const ServiceFrameSet* set : {&clientSdoFrames(), &nodeGuardFrames()}) {
    const ServiceFramesLoad d = loadServiceFrames(*set, p[set->file]);
    EXPECT_TRUE(d.message.empty());
    for (std::size_t k = 0; k < kServiceFrames; ++k) {
      // Default frame k, counted from 0, has PGN "0x000" followed by k+1 and SA "0x0" followed by
      // k+1; frame 0 gets 0x0001 and 0x01.
      EXPECT_EQ(d.frames[k].pgn, "0x000" + std::to_string(k + 1));
      EXPECT_EQ(d.frames[k].sa, "0x0" + std::to_string(k + 1));
      EXPECT_EQ(d.frames[k].priority, 0);
      EXPECT_EQ(d.frames[k].dataPage, 0);
      EXPECT_EQ(d.frames[k].mnemonic, "");
    }
  }
  // Three rows, after a comment: the root is found by its name.
  write(p[ProjectFile::CANopenNGJ1939Frames],
        "<!--x--><NG_J1939_Frames>"
        "<row Priority=\"6\" DataPage=\"7\" PGN=\"0xFF10\" SA=\"0x20\" Mnemonic=\"a\"/>"
        "<row Priority=\"x\" DataPage=\"0\" PGN=\"0xFF11\" SA=\"0x21\" Mnemonic=\"b\"/>"
        "<row Priority=\"3\" DataPage=\"1\" PGN=\"0xFF12\" SA=\"0x22\" Mnemonic=\"c\"/>"
        "</NG_J1939_Frames>");
  // Row 1 is read as written, DataPage 7 included; row 2's priority "x" defaults that frame only;
  // rows 4 and 5 are absent and default as well.
  const ServiceFramesLoad d = loadServiceFrames(nodeGuardFrames(), p[ProjectFile::CANopenNGJ1939Frames]);
  EXPECT_EQ(d.frames[0].priority, 6);
  EXPECT_EQ(d.frames[0].dataPage, 7);
  EXPECT_EQ(d.frames[0].mnemonic, "a");
  EXPECT_EQ(d.frames[1].pgn, "0x0002");  // a priority that is not a number: that frame alone
  EXPECT_EQ(d.frames[2].pgn, "0xFF12");
  EXPECT_EQ(d.frames[3].pgn, "0x0004");
  EXPECT_EQ(d.frames[4].sa, "0x05");
  // defaulted lists the defaulted frames numbered from 1.
  EXPECT_EQ(d.defaulted, (std::vector<int>{2, 4, 5}));
}

TEST(CanopenServices, ClientRequestRowsWriteAndIgnorePriority) {
  CanopenProject p;
  // Every frame gets priority 6, data page 1 and its own mnemonic before saving.
  ServiceFrames f = defaultServiceFrames();
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    f[k].priority = 6;
    f[k].dataPage = 1;
    f[k].mnemonic = "m" + std::to_string(k);
  }
  ASSERT_TRUE(saveClientSdo(f, kType, p.files));
  // Rows 1, 3 and 4 are written with priority 0 whatever the frame holds, while rows 2 and 5 keep
  // 6.
  EXPECT_EQ(read(p[ProjectFile::CANopenClientSDO]),
            "<J1939_Frames_SDOClient>"
            "<row Priority=\"0\" DataPage=\"1\" PGN=\"0x0001\" SA=\"0x01\" Mnemonic=\"m0\"/>"
            "<row Priority=\"6\" DataPage=\"1\" PGN=\"0x0002\" SA=\"0x02\" Mnemonic=\"m1\"/>"
            "<row Priority=\"0\" DataPage=\"1\" PGN=\"0x0003\" SA=\"0x03\" Mnemonic=\"m2\"/>"
            "<row Priority=\"0\" DataPage=\"1\" PGN=\"0x0004\" SA=\"0x04\" Mnemonic=\"m3\"/>"
            "<row Priority=\"6\" DataPage=\"1\" PGN=\"0x0005\" SA=\"0x05\" Mnemonic=\"m4\"/>"
            "</J1939_Frames_SDOClient><!--SW_VERSION = 1.100-->");
  // A request row's priority in the file is not read back.
  write(p[ProjectFile::CANopenClientSDO],
        "<J1939_Frames_SDOClient><row Priority=\"5\" DataPage=\"1\" PGN=\"1\" SA=\"2\" Mnemonic=\"\"/>"
        "<row Priority=\"5\" DataPage=\"0\" PGN=\"1\" SA=\"2\" Mnemonic=\"\"/></J1939_Frames_SDOClient>");
  const ServiceFramesLoad d = loadServiceFrames(clientSdoFrames(), p[ProjectFile::CANopenClientSDO]);
  // Row 1's priority 5 in the file is read as 0, while row 2 keeps its 5.
  EXPECT_EQ(d.frames[0].priority, 0);
  EXPECT_EQ(d.frames[0].dataPage, 1);
  EXPECT_EQ(d.frames[1].priority, 5);
  // The client's data page offers "0" and "1" only.
  write(p[ProjectFile::CANopenClientSDO],
        "<J1939_Frames_SDOClient><row Priority=\"0\" DataPage=\"2\" PGN=\"7\" SA=\"2\" "
        "Mnemonic=\"\"/></J1939_Frames_SDOClient>");
  // DataPage 2 is not among the client's choices, so frame 1 falls back to its default PGN.
  EXPECT_EQ(loadServiceFrames(clientSdoFrames(), p[ProjectFile::CANopenClientSDO]).frames[0].pgn, "0x0001");
}

TEST(CanopenServices, FrameValidationInRowOrderPgnThenSourceAddress) {
  struct Case {
    const ServiceFrameSet* set;
    std::size_t frame;
    const char* pgn;
    const char* sa;
    const char* expected;
  } const cases[] = {
      {&clientSdoFrames(), 0, "0x10000", "0", "Error in Request SDO Read!! PGN must be between 0x0000 and 0xFFFF"},
      {&clientSdoFrames(), 0, "0xFFFF", "254", "Error in Request SDO Read!! Source Address must be between 0 and 253"},
      {&clientSdoFrames(), 1, "1", "254", "Error in Answer SDO Read!! Source Address must be between 0 and 253"},
      {&clientSdoFrames(), 3, "", "1", "Error in Request SDO Write (2/2)!! PGN must be between 0x0000 and 0xFFFF"},
      {&clientSdoFrames(), 4, "1", "-1", "Error in Answer SDO Write!! Source Address must be between 0 and 253"},
      {&clientSdoFrames(), 4, "0", "253", ""},
      {&nodeGuardFrames(), 0, "0x10000", "1", "Error in Frame J1939 1. PGN must be between 0x0000 and 0xFFFF"},
      {&nodeGuardFrames(), 4, "1", "254", "Error in Frame J1939 5. Source Address must be between 0 and 253"},
  };
  // Each case changes one frame of the defaults; PGN is checked before Source Address, PGN up to
  // 0xFFFF and SA up to 253, empty or negative text refused, and no error reads as empty. Client
  // messages name the frame after "Error in" and use "!!", node guarding numbers it from 1 and
  // ends with a period.
  for (const Case& c : cases) {
    ServiceFrames f = defaultServiceFrames();
    f[c.frame].pgn = c.pgn;
    f[c.frame].sa = c.sa;
    EXPECT_EQ(validateServiceFrames(*c.set, f, texts()).value_or(""), c.expected) << c.pgn << " " << c.sa;
  }
}

TEST(CanopenServices, NodeTable) {
  const TableSchema s = nodeTableSchema(kType);
  EXPECT_EQ(s.gridRows, 33);
  struct Case {
    std::vector<std::vector<std::string>> rows;
    const char* expected;
  } const cases[] = {
      {{{"1", "1", "1", ""}, {"127", "65535", "255", ""}}, "valid"},
      {{{" ", "100", "3", ""}}, "Error in row 1!! Node ID must be between 1 and 127"},  // a blank counts as filled
      {{{"1", "100", "3", ""}, {"", "0", "0", ""}, {"0"}}, "valid"},
      {{{"128", "100", "3", ""}}, "Error in row 1!! Node ID must be between 1 and 127"},
      {{{"5", "0", "3", ""}}, "Error in row 1!! Guard Time must be between 1 and 65535 ms"},
      {{{"5", "1", "256", ""}}, "Error in row 1!! Life Time Factor must be between 1 and 255"},
  };
  // A blank Node ID counts as filled and is checked, while an empty one ends the table, so the
  // third case never reaches row 3's "0". Node ID runs 1 to 127, Guard Time 1 to 65535 ms, Life
  // Time Factor 1 to 255, ends included.
  for (const Case& c : cases) EXPECT_EQ(messageOf(validateNodeTable(gridOf(s, c.rows), texts(), kType)), c.expected);
}

TEST(CanopenServices, NodeGuardingSavesBothFilesAndChecksTablesThenFrames) {
  CanopenProject p;
  const TableSchema s = nodeTableSchema(kType);
  std::vector<std::vector<std::string>> nodes;
  // Fills the node table to its limit, NodeIDs from 1 upwards, each with guard time 100 and factor
  // 3.
  for (int i = 1; i <= kMaxGuardedNodes; ++i) nodes.push_back({std::to_string(i), "100", "3", "n"});
  ServiceFrames f = defaultServiceFrames();
  f[2].priority = 7;
  f[2].dataPage = 5;
  // One save writes both the node table file and the node guarding frames file.
  ASSERT_TRUE(saveNodeGuard(gridOf(s, nodes), f, kType, p.files));
  const std::string nodeFile = read(p[ProjectFile::CANopenNodeGuard]);
  // rfind from position 0 returning 0 means the file starts with this text.
  EXPECT_EQ(
      nodeFile.rfind("<Node_Guarding><row NodeID=\"1\" GuardTime=\"100\" LifeTimeFactor=\"3\" Mnemonic=\"n\"/>", 0),
      0u);
  EXPECT_NE(nodeFile.find("<row NodeID=\"32\""), std::string::npos);
  // Frame 3's priority 7 and data page 5 are written as set.
  EXPECT_NE(read(p[ProjectFile::CANopenNGJ1939Frames])
                .find("<row Priority=\"7\" DataPage=\"5\" PGN=\"0x0003\" SA=\"0x03\" Mnemonic=\"\"/>"),
            std::string::npos);
  EXPECT_TRUE(checkNodeGuard(kType, p.files).empty());

  // The node table is read back through its root found by name.
  write(p[ProjectFile::CANopenNodeGuard],
        "<!--c--><Node_Guarding><row NodeID=\"200\" GuardTime=\"1\" LifeTimeFactor=\"1\" "
        "Mnemonic=\"\"/></Node_Guarding>");
  // Node ID 200 is out of range; the table is found after the leading comment, and the issue
  // carries the file name and row 1.
  auto issues = checkNodeGuard(kType, p.files);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].table, "CANopen_Define_NodeGuard.xml");
  EXPECT_EQ(issues[0].row, 1);
  EXPECT_EQ(issues[0].message, "Error in row 1!! Node ID must be between 1 and 127");

  // With no node table file and a frames file of one row, exactly one issue comes back, on the
  // frames file, for the four frames it could not give.
  std::filesystem::remove(p[ProjectFile::CANopenNodeGuard]);
  write(p[ProjectFile::CANopenNGJ1939Frames],
        "<NG_J1939_Frames><row Priority=\"0\" DataPage=\"0\" PGN=\"1\" SA=\"254\" Mnemonic=\"\"/></NG_J1939_Frames>");
  issues = checkNodeGuard(kType, p.files);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].table, "CANopen_Define_NG_J1939_Frames.xml");
  EXPECT_NE(issues[0].message.find("could not give frames 2, 3, 4, 5"), std::string::npos) << issues[0].message;
}

// ------------------------------------------------------------ the example

TEST(CanopenExample, TheFormsGiveBackTheFilesTheyRead) {
  // The Crane example project in the source tree is read, and each form's save into a fresh folder
  // must equal the example's file byte for byte.
  const std::filesystem::path crane = std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Crane";
  const ProjectFiles files = Set_Files(kType, crane);
  TempDir out;
  const ProjectFiles copy = Set_Files(kType, out.path());
  // Both server SDO windows are checked, each against its own file.
  for (const ServerSdoWindow* w : {&serverSdoReadWindow(), &serverSdoWriteWindow()}) {
    ServerSdoModel m(*w);
    const auto loaded = m.load(files);
    ASSERT_TRUE(loaded.ok && loaded.message.empty()) << loaded.message;
    ASSERT_TRUE(m.save(fileOf(copy, w->file), kType));
    EXPECT_EQ(read(fileOf(copy, w->file)), read(fileOf(files, w->file))) << w->window;
  }
  const ServiceFramesLoad client = loadServiceFrames(clientSdoFrames(), fileOf(files, ProjectFile::CANopenClientSDO));
  ASSERT_TRUE(client.message.empty()) << client.message;
  ASSERT_TRUE(saveClientSdo(client.frames, kType, copy));
  EXPECT_EQ(read(fileOf(copy, ProjectFile::CANopenClientSDO)), read(fileOf(files, ProjectFile::CANopenClientSDO)));

  const TableSchema nodes = nodeTableSchema(kType);
  TableGrid grid(nodes);
  ASSERT_TRUE(loadTable(nodes, fileOf(files, ProjectFile::CANopenNodeGuard), grid).ok);
  const ServiceFramesLoad ng = loadServiceFrames(nodeGuardFrames(), fileOf(files, ProjectFile::CANopenNGJ1939Frames));
  // Node guarding is saved from the loaded grid and frames together, which writes both files
  // compared below.
  ASSERT_TRUE(saveNodeGuard(grid, ng.frames, kType, copy));
  for (ProjectFile f : {ProjectFile::CANopenNodeGuard, ProjectFile::CANopenNGJ1939Frames})
    EXPECT_EQ(read(fileOf(copy, f)), read(fileOf(files, f))) << projectFileName(kType, f);
}
