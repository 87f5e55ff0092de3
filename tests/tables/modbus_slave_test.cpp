// The J1939 tables and the register mappings of the Modbus slave gateways
// (product types 0, 1 and 7).
#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "shell/project_vocabulary.hpp"
#include "table_test_util.hpp"
#include "tables/modbus_slave_j1939.hpp"
#include "tables/modbus_slave_mapping.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

using test::gridOf;
using test::messageOf;
using test::texts;

// One validation case: the name labels a failing expectation, the type selects both the schema and
// the limits the validator applies, the cells follow the schema's column order, and the expected
// text is compared whole.
struct SlaveCase {
  const char* name;
  ProductType type;
  std::vector<std::string> row;
  std::string expected;  // whole message, or "valid"
};

}  // namespace

// The cases pin the receive rules. StartByte and NumBytes are checked only when TransportProtocol
// is exactly "Y", so lower-case "y" passes with 0 and 0. Type 7 accepts start byte 0 while types 0
// and 9 start at 1. The end limit counts start plus count: 1 + 1784 = 1785 passes, 1 + 1785 fails.
// A count of 0 or an empty count fails with the same message even when the sum would be in range.
// A PGN is trimmed on the left only: " 12" passes, "12 " fails.
TEST(ReceiveJ1939, ValidationOfOneRow) {
  // DataPage, PGN, SourceAddress, TransportProtocol, StartByte, NumBytes, CancelData, Mnemonic
  const SlaveCase cases[] = {
      {"single frame", 0, {"0", "0xFEEE", "0", "N", "", "", "N", "x"}, "valid"},
      {"single frame, start byte 50 unchecked", 0, {"0", "1", "0", "N", "50", "abc", "N", ""}, "valid"},
      {"never-touched check boxes", 0, {"1", "65535", "255", "", "", "", "", ""}, "valid"},
      {"data page empty", 0, {"", "1", "0", "N", "", "", "N", ""}, "Error in row 1!! Data Page must be 0 or 1"},
      {"data page blank", 0, {"  ", "1", "0", "N", "", "", "N", ""}, "Error in row 1!! Data Page must be 0 or 1"},
      {"PGN hex too big",
       0,
       {"0", "0x1FEF1", "0", "N", "", "", "N", ""},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"PGN with a trailing blank",
       0,
       {"0", "12 ", "0", "N", "", "", "N", ""},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"PGN with a leading blank", 0, {"0", " 12", "0", "N", "", "", "N", ""}, "valid"},
      {"source address 256",
       0,
       {"0", "1", "256", "N", "", "", "N", ""},
       "Error in row 1!! Source Address must be between 0 and 255"},
      {"TP start 0, type 0",
       0,
       {"0", "1", "0", "Y", "0", "8", "N", ""},
       "Error in row 1!! Start Byte must be between 1 and 1785"},
      {"TP start 0, type 7", 7, {"0", "1", "0", "Y", "0", "8", "N", ""}, "valid"},
      {"TP start 0, type 9",
       9,
       {"0", "1", "0", "Y", "0", "8", "N", ""},
       "Error in row 1!! Start Byte must be between 1 and 1785"},
      {"TP start 1786, type 7",
       7,
       {"0", "1", "0", "Y", "1786", "1", "N", ""},
       "Error in row 1!! Start Byte must be between 0 and 1785"},
      {"TP start 1 and 1784 bytes", 0, {"0", "1", "0", "Y", "1", "1784", "N", ""}, "valid"},
      {"TP start 1 and 1785 bytes",
       0,
       {"0", "1", "0", "Y", "1", "1785", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP count 0",
       7,
       {"0", "1", "0", "Y", "3", "0", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"TP count empty",
       0,
       {"0", "1", "0", "Y", "3", "", "N", ""},
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785"},
      {"lower-case y is no transport protocol", 0, {"0", "1", "0", "y", "0", "0", "N", ""}, "valid"},
  };
  // The schema is rebuilt for each case because the product type changes its columns. Each grid
  // holds a single row, so every message names row 1.
  for (const SlaveCase& c : cases) {
    const TableSchema s = receiveJ1939Schema(c.type);
    EXPECT_EQ(messageOf(validateReceiveJ1939(gridOf(s, {c.row}), texts(), c.type)), c.expected) << c.name;
  }
}

// Transmission type is matched case-insensitively after trimming (" on timer " passes). Send Timer
// is checked only for On Timer, so "x" passes with On Data Change. Source address stops at 239
// here but at 255 on receive. "On Request" is accepted only for type 2, whose error message also
// lists it.
TEST(TransmitJ1939, ValidationOfOneRow) {
  // Priority, DataPage, PGN, SourceAddress, TransmitionType, SendTimer, Mnemonic
  const SlaveCase cases[] = {
      {"on data change, timer unchecked", 0, {"6", "0", "0xFEF1", "239", "On Data Change", "x", ""}, "valid"},
      {"on timer lower case with a blank", 0, {" 3", "1", "1", "0", " on timer ", "100", ""}, "valid"},
      {"on timer, timer 0",
       0,
       {"3", "1", "1", "0", "On Timer", "0", ""},
       "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
      {"on timer, timer 65536",
       0,
       {"3", "1", "1", "0", "On Timer", "65536", ""},
       "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
      {"priority 8", 0, {"8", "0", "1", "0", "On Timer", "1", ""}, "Error in row 1!! Priority must be between 0 and 7"},
      {"data page blank", 0, {"0", " ", "1", "0", "On Timer", "1", ""}, "Error in row 1!! Data Page must be 0 or 1"},
      {"PGN 65536",
       0,
       {"0", "0", "65536", "0", "On Timer", "1", ""},
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
      {"source address 255",
       0,
       {"0", "0", "1", "255", "On Timer", "1", ""},
       "Error in row 1!! Source Address must be between 0 and 239"},
      {"no transmission type",
       0,
       {"0", "0", "1", "0", "", "1", ""},
       "Error in row 1!! Transmition Type must be \"On Data Change\" or \"On Timer\""},
      {"on request outside type 2",
       0,
       {"0", "0", "1", "0", "On Request", "1", ""},
       "Error in row 1!! Transmition Type must be \"On Data Change\" or \"On Timer\""},
      {"on request in type 2", 2, {"0", "0", "1", "0", "On Request", "", ""}, "valid"},
      {"unknown in type 2",
       2,
       {"0", "0", "1", "0", "Sometimes", "", ""},
       "Error in row 1!! Transmition Type must be \"On Data Change\" or \"On Timer\" or \"On Request\""},
  };
  // As in the receive test, the type is passed both to the schema and to the validator so the
  // type-specific limits and items apply.
  for (const SlaveCase& c : cases) {
    const TableSchema s = transmitJ1939Schema(c.type);
    EXPECT_EQ(messageOf(validateTransmitJ1939(gridOf(s, {c.row}), texts(), c.type)), c.expected) << c.name;
  }
}

// Row numbers in messages and in setCell are 1-based. Row 2 fails on its source address of 300
// before row 3, whose empty data page would also fail, is reached.
TEST(ReceiveJ1939, TheFirstFailingRowIsReportedAndTheTableEndsAtTheFirstEmptyPGN) {
  const TableSchema s = receiveJ1939Schema(0);
  TableGrid g = gridOf(s, {{"0", "1", "0", "N", "", "", "N", ""},
                           {"0", "2", "300", "N", "", "", "N", ""},
                           {"", "3", "0", "N", "", "", "N", ""}});
  EXPECT_EQ(messageOf(validateReceiveJ1939(g, texts(), 0)),
            "Error in row 2!! Source Address must be between 0 and 255");
  // Blanking the PGN of row 2 to a single space ends the table after row 1. Neither the bad
  // address nor row 3 is checked any more, so the result becomes "valid"; a PGN of only blanks
  // therefore counts as empty.
  g.setCell(2, rxSlave::PGN, " ");
  EXPECT_EQ(messageOf(validateReceiveJ1939(g, texts(), 0)), "valid");
}

// Types 7 and 9 keep the receive table in RCobDef.xml under other names; the
// saved file holds the cells exactly as typed.
TEST(ReceiveJ1939, SavesUnderTheNamesOfTheProductType) {
  TempDir dir;
  // The exact bytes expected on disk for one product type.
  struct Expect {
    ProductType type;
    std::string bytes;
  };
  // The root element, the attribute names and the version comment depend on the type. Types 7 and
  // 9 differ only in the version comment, and "a b" keeps its inner blank.
  const Expect expects[] = {
      {0,
       "<ReceiveJ1939><row DataPage=\"0\" PGN=\"0xFEF1\" SourceAddress=\"0\" TransportProtocol=\"Y\" StartByte=\"1\" "
       "NumBytes=\"20\" CancelData=\"N\" Mnemonic=\"a b\"/></ReceiveJ1939><!--SW_VERSION = 1.101-->"},
      {7,
       "<COBID><row DataPage=\"0\" PGN=\"0xFEF1\" ID_DEV=\"0\" MultiFrame=\"Y\" StartByte=\"1\" NByte=\"20\" "
       "Delete=\"N\" Mnemonic=\"a b\"/></COBID><!--SW_VERSION = 3.122-->"},
      {9,
       "<COBID><row DataPage=\"0\" PGN=\"0xFEF1\" ID_DEV=\"0\" MultiFrame=\"Y\" StartByte=\"1\" NByte=\"20\" "
       "Delete=\"N\" Mnemonic=\"a b\"/></COBID><!--SW_VERSION = 2.001-->"},
  };
  // The path comes from the type's file set plus the schema's file id. Saving, comparing bytes and
  // loading back checks the write and the read against each other for each type.
  for (const Expect& e : expects) {
    const TableSchema s = receiveJ1939Schema(e.type);
    const auto file = fileOf(Set_Files(e.type, dir.path()), s.file);
    ASSERT_TRUE(saveTable(s, gridOf(s, {{"0", "0xFEF1", "0", "Y", "1", "20", "N", "a b"}}), e.type, file));
    EXPECT_EQ(readFileBytes(file), e.bytes) << e.type;
    TableGrid back(s);
    EXPECT_TRUE(loadTable(s, file, back).ok);
    // Row 1 is the only row saved; its NumBytes must read back under whichever attribute name the
    // type uses.
    EXPECT_EQ(back.cell(1, rxSlave::NumBytes), "20");
  }
  EXPECT_EQ(fileOf(Set_Files(7, dir.path()), ProjectFile::J1939Receive).filename(), "RCobDef.xml");
}

// The saved cell keeps "on timer " with its trailing blank, unlike validation, which trims it. A
// loaded row missing the TransmitionType attribute makes the load fail.
TEST(TransmitJ1939, SavesTheTransmissionTypeAsTypedAndRequiresEveryAttribute) {
  TempDir dir;
  const TableSchema s = transmitJ1939Schema(0);
  const auto file = dir.path() / "J1939_Transmit.xml";
  ASSERT_TRUE(saveTable(s, gridOf(s, {{"6", "0", "65265", "3", "on timer ", "100", ""}}), 0, file));
  EXPECT_EQ(readFileBytes(file),
            "<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"65265\" SourceAddress=\"3\" "
            "TransmitionType=\"on timer \" SendTimer=\"100\" Mnemonic=\"\"/></TransmitJ1939><!--SW_VERSION = 1.101-->");
  // This rewrites the file with a row lacking TransmitionType, to show that a missing attribute is
  // an error on load rather than an empty cell.
  ASSERT_TRUE(
      writeFileAtomic(file, std::string("<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" "
                                        "SourceAddress=\"3\" SendTimer=\"1\" Mnemonic=\"\"/></TransmitJ1939>")));
  TableGrid g(s);
  const TableLoadResult r = loadTable(s, file, g);
  EXPECT_FALSE(r.ok);
  // The failure message must name the missing attribute so the user can find it.
  EXPECT_NE(r.message.find("TransmitionType"), std::string::npos);
  // Only the type 2 schema offers "On Request" as a third choice; the type 7 schema writes no
  // SW_VERSION comment.
  EXPECT_EQ(transmitJ1939Schema(2).columns[txSlave::TransmitionType].items,
            (std::vector<std::string>{"On Data Change", "On Timer", "On Request"}));
  EXPECT_FALSE(transmitJ1939Schema(7).writesVersionComment);
}

// ---------------------------------------------------------------------------
// Register mappings.

namespace {

// A scratch project for one product type whose file set points into the temporary directory. dir
// is declared before files so it is constructed first, which lets the initializer call dir.path().
struct MappingProject {
  TempDir dir;
  ProductType type;
  ProjectFiles files;
  explicit MappingProject(ProductType t) : type(t), files(Set_Files(t, dir.path())) {}
  // A failing ASSERT here leaves only this helper, not the calling test; the test carries on and
  // fails later.
  void write(ProjectFile f, const std::string& text) { ASSERT_TRUE(writeFileAtomic(fileOf(files, f), text)); }
  // A file that does not exist reads as "<missing>", so a comparison fails visibly instead of
  // throwing.
  std::string read(ProjectFile f) const { return readFileBytes(fileOf(files, f)).value_or("<missing>"); }
  // The load result is checked, but the mapping is returned even on failure, so callers still see
  // whatever was read.
  RegisterMapping load(MappingDirection d) const {
    RegisterMapping m(d, type);
    const MappingLoadResult r = m.load(files);
    EXPECT_TRUE(r.ok) << r.message;
    return m;
  }
};

// Two receive frames for type 0. The first is a single frame of 8 bytes. The second has
// TransportProtocol " y " with 20 bytes; the mapping reads it as transport protocol even though
// table validation would not accept lower case, giving 21 byte items.
const char* kReceive0 =
    "<ReceiveJ1939>"
    "<row DataPage=\"0\" PGN=\"61444\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" NumBytes=\"\" "
    "CancelData=\"N\" Mnemonic=\"EEC1\"/>"
    "<row DataPage=\"0\" PGN=\"65260\" SourceAddress=\"0\" TransportProtocol=\" y \" StartByte=\"1\" NumBytes=\"20\" "
    "CancelData=\"N\" Mnemonic=\"VI\"/>"
    "</ReceiveJ1939>";

}  // namespace

// Receive frame lines are DataPage, PGN and SourceAddress joined by tabs; transmit lines put
// Priority first. Byte items are "None" followed by one "Byte n" per byte of the frame. Index -1
// means no frame is selected and offers only "None".
TEST(RegisterMapping, FramesOfferTheirBytesAndShowAsTheListBoxLines) {
  MappingProject p(0);
  p.write(ProjectFile::J1939Receive, kReceive0);
  p.write(ProjectFile::J1939Transmit,
          "<TransmitJ1939><row Priority=\"6\" DataPage=\"1\" PGN=\"65280\" SourceAddress=\"3\" "
          "TransmitionType=\"On Timer\" SendTimer=\"100\" Mnemonic=\"\"/></TransmitJ1939>");
  const RegisterMapping rx = p.load(MappingDirection::Receive);
  ASSERT_EQ(rx.frameCount(), 2);
  EXPECT_EQ(rx.frameLine(0, texts()), "0\t61444\t0");
  EXPECT_EQ(rx.byteItems(0, texts()).size(), 9u);  // "None", "Byte 1" .. "Byte 8"
  const auto twenty = rx.byteItems(1, texts());
  ASSERT_EQ(twenty.size(), 21u);
  EXPECT_EQ(twenty.front(), "None");
  EXPECT_EQ(twenty.back(), "Byte 20");
  EXPECT_EQ(rx.byteItems(-1, texts()), std::vector<std::string>{"None"});

  const RegisterMapping tx = p.load(MappingDirection::Transmit);
  ASSERT_EQ(tx.frameCount(), 1);
  EXPECT_EQ(tx.frameLine(0, texts()), "6\t1\t65280\t3");
  EXPECT_EQ(tx.byteItems(0, texts()).size(), 9u);
  EXPECT_EQ(tx.writeItems(texts()), (std::vector<std::string>{"False", "True"}));
}

// Add_Mod_Reg takes frame, index text, high byte, low byte and write flag. The cases show the
// index must lie in 0..65535, an empty index is out of range, and hex is compared by value (0x9C41
// = 40001). An index is unique across all frames of the mapping, and frame -1 means nothing is
// selected.
TEST(RegisterMapping, CreateModifyDeleteCopyAndTheirMessages) {
  MappingProject p(0);
  p.write(ProjectFile::J1939Receive, kReceive0);
  RegisterMapping m = p.load(MappingDirection::Receive);
  const struct {
    const char* index;
    int frame;
    MappingEdit expected;
  } creates[] = {
      {"40001", 0, MappingEdit::Done},
      {"70000", 0, MappingEdit::IndexOutOfRange},
      {"", 0, MappingEdit::IndexOutOfRange},
      {"-1", 1, MappingEdit::IndexOutOfRange},
      {"0x9C41", 1, MappingEdit::IndexInUse},  // 40001 in another frame
      {"40002", -1, MappingEdit::NothingSelected},
      {"65535", 1, MappingEdit::Done},
  };
  for (const auto& c : creates) EXPECT_EQ(m.Add_Mod_Reg(c.frame, c.index, 1, 0, 0), c.expected) << c.index;
  // messageText yields an index into texts(); NothingSelected yields -1, meaning no message is
  // shown.
  EXPECT_EQ(texts()[m.messageText(MappingEdit::IndexOutOfRange)],
            "Error!! Index of Modbus Register must be between 0 and 65535");
  EXPECT_EQ(texts()[m.messageText(MappingEdit::IndexInUse)], "Error!! Index of Modbus Register is already used");
  EXPECT_EQ(m.messageText(MappingEdit::NothingSelected), -1);
  // The register line is "index; high; low;", where byte 0 shows as None and byte n as "Byte n".
  EXPECT_EQ(m.registerLine(0, 0, texts()), "40001; Byte 1; None;");

  // Modify keeps its own index, and may not take another register's.
  EXPECT_EQ(m.Modify_Mod_Reg(0, 0, "40001", 2, 3, 0), MappingEdit::Done);
  EXPECT_EQ(m.registerLine(0, 0, texts()), "40001; Byte 2; Byte 3;");
  EXPECT_EQ(m.Modify_Mod_Reg(0, 0, "65535", 2, 3, 0), MappingEdit::IndexInUse);
  // Frame 0 holds only register 0, so position 1 selects nothing.
  EXPECT_EQ(m.Modify_Mod_Reg(0, 1, "1", 2, 3, 0), MappingEdit::NothingSelected);

  // The copy buffer keeps the index as text and both byte numbers.
  EXPECT_EQ(m.Copy_Mod_Reg(0, 0), MappingEdit::Done);
  EXPECT_EQ(m.copyBuffer().ACopy_Ind_Mod, "40001");
  EXPECT_EQ(m.copyBuffer().ACopy_HiPort, 2);
  EXPECT_EQ(m.copyBuffer().ACopy_LoPort, 3);
  // Deleting the only register of frame 1 empties its list and frees index 65535.
  EXPECT_EQ(m.Delete_Mod_Reg(1, 0), MappingEdit::Done);
  EXPECT_TRUE(m.frames()[1].Lista_Mod_Reg.empty());
  EXPECT_FALSE(m.Check_Mod_Reg_in_Use(65535, -1, -1));

  // The transmit mapping of the same project is another list of indexes.
  RegisterMapping tx(MappingDirection::Transmit, 0);
  p.write(ProjectFile::J1939Transmit,
          "<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" SourceAddress=\"3\" "
          "TransmitionType=\"On Timer\" SendTimer=\"100\" Mnemonic=\"\"/></TransmitJ1939>");
  ASSERT_TRUE(tx.load(p.files).ok);
  EXPECT_EQ(tx.Add_Mod_Reg(0, "40001", 1, 2, 1), MappingEdit::Done);
}

// Saved layout per type and direction. Types 0 and 1 store Num_Frame, the index as typed ("0x10"
// stays hex) and both bytes, with Send_on_Write added on transmit. Type 7 stores NrPdo as frame +
// 1 and packs the bytes into PosComp. On receive that is high × 65536 + low (3 × 65536 + 4 =
// 196612). On transmit it is high × 16 + low (3 × 16 + 4 = 52), with the plain byte attributes
// written as well.
TEST(RegisterMapping, SavedFilesOfEachProductType) {
  const struct {
    ProductType type;
    MappingDirection direction;
    std::string expected;
  } cases[] = {
      {0, MappingDirection::Receive,
       "<DefineRecJ1939><row Num_Frame=\"0\" Mod_Index=\"40001\" Byte_HiPart=\"3\" Byte_LoPart=\"4\"/>"
       "<row Num_Frame=\"1\" Mod_Index=\"0x10\" Byte_HiPart=\"0\" Byte_LoPart=\"8\"/>"
       "</DefineRecJ1939><!--SW_VERSION = 1.101-->"},
      {1, MappingDirection::Transmit,
       "<DefineTransJ1939><row Num_Frame=\"0\" Mod_Index=\"40001\" Byte_HiPart=\"3\" Byte_LoPart=\"4\" "
       "Send_on_Write=\"1\"/><row Num_Frame=\"1\" Mod_Index=\"0x10\" Byte_HiPart=\"0\" Byte_LoPart=\"8\" "
       "Send_on_Write=\"0\"/></DefineTransJ1939><!--SW_VERSION = 1.001-->"},
      {7, MappingDirection::Receive,
       "<RInfoCob><row Index=\"40001\" NrPdo=\"1\" PosComp=\"196612\"/>"
       "<row Index=\"0x10\" NrPdo=\"2\" PosComp=\"8\"/></RInfoCob><!--SW_VERSION = 3.122-->"},
      {7, MappingDirection::Transmit,
       "<TInfoCob><row Index=\"40001\" NrPdo=\"1\" PosComp=\"52\" Write_J1939=\"1\" Byte_HiPart=\"3\" "
       "Byte_LoPart=\"4\"/><row Index=\"0x10\" NrPdo=\"2\" PosComp=\"8\" Write_J1939=\"0\" Byte_HiPart=\"0\" "
       "Byte_LoPart=\"8\"/></TInfoCob><!--SW_VERSION = 3.122-->"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.substr(0, 20));
    MappingProject p(c.type);
    // Type 7 files use a different attribute set, so the J1939 rows are written in the form that
    // type reads.
    const bool g2 = c.type == 7;
    const std::string rows =
        g2 ? "<row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"3\" Mnemonic=\"\"/>"
           : "<row Priority=\"6\" DataPage=\"0\" PGN=\"1\" SourceAddress=\"3\" NumByte=\"8\" "
             "OnRequest=\"N\" DataChange=\"Y\" OnTimer=\"N\" OnTimer_Time=\"1000\" Mnemonic=\"\"/>";
    // Only the J1939 table of the direction under test is written. Every case adds registers to
    // frames 0 and 1, so each file needs at least two frames.
    if (c.direction == MappingDirection::Receive)
      p.write(ProjectFile::J1939Receive, g2 ? "<COBID><row DataPage=\"0\" PGN=\"1\" ID_DEV=\"0\" MultiFrame=\"N\" "
                                              "StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"\"/>"
                                              "<row DataPage=\"0\" PGN=\"2\" ID_DEV=\"0\" MultiFrame=\"N\" "
                                              "StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"\"/></COBID>"
                                            : kReceive0);
    else
      p.write(ProjectFile::J1939Transmit,
              (g2 ? "<COBID>" : "<ReceiveNMEA2000>") + rows + rows + (g2 ? "</COBID>" : "</ReceiveNMEA2000>"));
    // Two registers, one with write flag 1 and one with 0, cover both values of the transmit write
    // attribute.
    RegisterMapping m = p.load(c.direction);
    ASSERT_EQ(m.Add_Mod_Reg(0, "40001", 3, 4, 1), MappingEdit::Done);
    ASSERT_EQ(m.Add_Mod_Reg(1, "0x10", 0, 8, 0), MappingEdit::Done);
    const ProjectFile file = mappingFileOf(c.direction);
    ASSERT_TRUE(m.save(fileOf(p.files, file)));
    EXPECT_EQ(p.read(file), c.expected);
    // ... and reads back to the same registers.
    const RegisterMapping back = p.load(c.direction);
    // document() is the text the mapping would save. Reloading must give identical text, so
    // nothing is lost or reformatted in a round trip.
    EXPECT_EQ(back.document(), m.document());
    EXPECT_EQ(back.registerLine(0, 0, texts()), "40001; Byte 3; Byte 4;");
  }
}

// Type 7 reading rules. A transmit frame without NumByte has 8 bytes (9 items), and NumByte="12"
// gives 13. A register without Byte_HiPart takes its bytes from PosComp: 33 = 2 × 16 + 1 gives
// high 2 and low 1. Explicit Byte_HiPart and Byte_LoPart win over PosComp. Receive PosComp 196612
// = 3 × 65536 + 4 gives bytes 3 and 4.
TEST(RegisterMapping, ProductType7ReadsPackedPositionsAndSimpleTransmitFrames) {
  MappingProject p(7);
  // The simple transmit table has no NumByte: 8 bytes; the byte-budget one says how many.
  p.write(ProjectFile::J1939Transmit,
          "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"3\" Mnemonic=\"\"/>"
          "<row Priority=\"6\" DP=\"0\" PGN=\"2\" ID_DEV=\"3\" NumByte=\"12\" OnRequest=\"N\" DataChange=\"N\" "
          "OnTimer=\"N\" OnTimer_Time=\"1000\" Mnemonic=\"\"/></COBID>");
  p.write(ProjectFile::DefineJ1939Tra,
          "<TInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"33\" Write_J1939=\"1\"/>"
          "<row Index=\"2\" NrPdo=\"2\" PosComp=\"33\" Write_J1939=\"0\" Byte_HiPart=\"11\" Byte_LoPart=\"12\"/>"
          "</TInfoCob>");
  p.write(ProjectFile::J1939Receive,
          "<COBID><row DataPage=\"0\" PGN=\"1\" ID_DEV=\"0\" MultiFrame=\"y\" StartByte=\"0\" NByte=\"20\" "
          "Delete=\"N\" Mnemonic=\"\"/></COBID>");
  p.write(ProjectFile::DefineJ1939Rec, "<RInfoCob><row Index=\"7\" NrPdo=\"1\" PosComp=\"196612\"/></RInfoCob>");

  const RegisterMapping tx = p.load(MappingDirection::Transmit);
  EXPECT_EQ(tx.byteItems(0, texts()).size(), 9u);
  EXPECT_EQ(tx.byteItems(1, texts()).size(), 13u);
  EXPECT_EQ(tx.registerLine(0, 0, texts()), "1; Byte 2; Byte 1;");
  // The Write_J1939 value of the file is kept on the register.
  EXPECT_EQ(tx.frames()[0].Lista_Mod_Reg[0].Write, 1);
  EXPECT_EQ(tx.registerLine(1, 0, texts()), "2; Byte 11; Byte 12;");

  // MultiFrame "y" with NByte 20 makes a 20-byte frame, hence 21 items.
  const RegisterMapping rx = p.load(MappingDirection::Receive);
  EXPECT_EQ(rx.byteItems(0, texts()).size(), 21u);
  EXPECT_EQ(rx.registerLine(0, 0, texts()), "7; Byte 3; Byte 4;");
}

// A register whose frame was deleted from the J1939 table is shown as such
// and saved back; nothing of it is lost until the user deletes it.
TEST(RegisterMapping, ARegisterNamingADeletedFrameIsKeptAndShownAsMissing) {
  // The J1939 table has two frames, but two saved registers name frame number 3 (NrPdo 4 on type
  // 7). Type 7's 65538 = 1 × 65536 + 2 matches bytes 1 and 2 of type 0. The unknown frame is
  // listed after the table's frames, so frames()[2] stands for row 4.
  for (ProductType type : {0, 7}) {
    SCOPED_TRACE(type);
    MappingProject p(type);
    const bool g2 = type == 7;
    const std::string frame = g2 ? "<row DataPage=\"0\" PGN=\"1\" ID_DEV=\"0\" MultiFrame=\"N\" StartByte=\"\" "
                                   "NByte=\"\" Delete=\"N\" Mnemonic=\"\"/>"
                                 : "<row DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" TransportProtocol=\"N\" "
                                   "StartByte=\"\" NumBytes=\"\" CancelData=\"N\" Mnemonic=\"\"/>";
    p.write(ProjectFile::J1939Receive,
            (g2 ? "<COBID>" : "<ReceiveJ1939>") + frame + frame + (g2 ? "</COBID>" : "</ReceiveJ1939>"));
    const std::string saved =
        g2 ? "<RInfoCob><row Index=\"40001\" NrPdo=\"1\" PosComp=\"65538\"/>"
             "<row Index=\"40005\" NrPdo=\"4\" PosComp=\"196612\"/>"
             "<row Index=\"40006\" NrPdo=\"4\" PosComp=\"5\"/></RInfoCob><!--SW_VERSION = 3.122-->"
           : "<DefineRecJ1939><row Num_Frame=\"0\" Mod_Index=\"40001\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/>"
             "<row Num_Frame=\"3\" Mod_Index=\"40005\" Byte_HiPart=\"3\" Byte_LoPart=\"4\"/>"
             "<row Num_Frame=\"3\" Mod_Index=\"40006\" Byte_HiPart=\"0\" Byte_LoPart=\"5\"/>"
             "</DefineRecJ1939><!--SW_VERSION = 1.101-->";
    p.write(ProjectFile::DefineJ1939Rec, saved);

    RegisterMapping m = p.load(MappingDirection::Receive);
    // frameCount includes frames kept only for their registers; tableFrameCount counts those from
    // the J1939 table.
    ASSERT_EQ(m.frameCount(), 3);
    EXPECT_EQ(m.tableFrameCount(), 2);
    EXPECT_FALSE(m.frames()[2].inTable);
    EXPECT_EQ(m.frameLine(2, texts()), "Row 4 is no longer in the J1939 table");
    EXPECT_EQ(m.registerLine(2, 0, texts()), "40005; Byte 3; Byte 4;");
    // It still holds its index, offers the bytes it uses, and takes no new register.
    EXPECT_EQ(m.Add_Mod_Reg(0, "40005", 1, 1, 0), MappingEdit::IndexInUse);
    // A missing frame offers bytes up to the highest byte its registers use: 5, plus "None", gives
    // 6.
    EXPECT_EQ(m.byteItems(2, texts()).size(), 6u);
    EXPECT_EQ(m.Add_Mod_Reg(2, "9", 1, 1, 0), MappingEdit::FrameMissing);
    EXPECT_EQ(m.Modify_Mod_Reg(2, 0, "9", 1, 1, 0), MappingEdit::FrameMissing);

    // OK without changes writes the file as it was.
    ASSERT_TRUE(m.save(fileOf(p.files, ProjectFile::DefineJ1939Rec)));
    EXPECT_EQ(p.read(ProjectFile::DefineJ1939Rec), saved);

    // The build leaves both registers out: warnings, one per row, not errors.
    const auto issues = checkReceiveMapping(type, p.files);
    ASSERT_EQ(issues.size(), 2u);
    for (const TableIssue& issue : issues) EXPECT_TRUE(issue.warning) << issue.message;
    EXPECT_EQ(issues[0].row, 2);
    EXPECT_EQ(issues[1].row, 3);
    EXPECT_EQ(issues[0].message, std::string("Modbus register 40005 belongs to row 4 of ") +
                                     (g2 ? "RCobDef.xml" : "J1939_Receive.xml") +
                                     ", which is no longer there; the build leaves the register out");

    // Deleting its registers removes the missing frame from the list.
    EXPECT_EQ(m.Delete_Mod_Reg(2, 0), MappingEdit::Done);
    EXPECT_EQ(m.Delete_Mod_Reg(2, 0), MappingEdit::Done);
    EXPECT_EQ(m.frameCount(), 2);
  }
}

// No J1939 transmit file is written, so the table has no frames. The saved register is still kept
// under a missing frame and the document matches the file byte for byte.
TEST(RegisterMapping, WithoutAJ1939TableEveryRegisterIsKept) {
  MappingProject p(0);
  const std::string saved =
      "<DefineTransJ1939><row Num_Frame=\"0\" Mod_Index=\"1\" Byte_HiPart=\"1\" Byte_LoPart=\"2\" "
      "Send_on_Write=\"1\"/></DefineTransJ1939><!--SW_VERSION = 1.101-->";
  p.write(ProjectFile::DefineJ1939Tra, saved);
  const RegisterMapping m = p.load(MappingDirection::Transmit);
  ASSERT_EQ(m.frameCount(), 1);
  EXPECT_EQ(m.tableFrameCount(), 0);
  EXPECT_EQ(m.document(), saved);
}

// The second row lacks Byte_HiPart. The load fails with a message naming the row and the
// attribute, and reading stops there, so only the first row's register is held and the third is
// never read.
TEST(RegisterMapping, ReadingStopsAtARowWithoutARequiredAttribute) {
  MappingProject p(0);
  p.write(ProjectFile::J1939Receive, kReceive0);
  p.write(ProjectFile::DefineJ1939Rec,
          "<DefineRecJ1939><row Num_Frame=\"0\" Mod_Index=\"1\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/>"
          "<row Num_Frame=\"0\" Mod_Index=\"2\" Byte_LoPart=\"2\"/>"
          "<row Num_Frame=\"0\" Mod_Index=\"3\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/></DefineRecJ1939>");
  RegisterMapping m(MappingDirection::Receive, 0);
  const MappingLoadResult r = m.load(p.files);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("row 2 has no attribute \"Byte_HiPart\""), std::string::npos) << r.message;
  EXPECT_EQ(m.frames()[0].Lista_Mod_Reg.size(), 1u);

  // An unfinished document also fails to load. The check reports one error against the mapping
  // file at row 0 rather than against any single row.
  p.write(ProjectFile::DefineJ1939Rec, "<DefineRecJ1939><row");
  EXPECT_FALSE(m.load(p.files).ok);
  const auto issues = checkReceiveMapping(0, p.files);
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].table, "Define_J1939_Rec.xml");
  EXPECT_EQ(issues[0].row, 0);
  EXPECT_FALSE(issues[0].warning);
}

// For type 1 the check reports an index out of range or an index already used, on the row where it
// is found. Duplicates are compared by value across frames (0x1 equals 1), and both kinds are
// errors, not warnings.
TEST(RegisterMapping, CheckReportsIndexesOutOfRangeOrUsedTwice) {
  MappingProject p(1);
  p.write(ProjectFile::J1939Receive, kReceive0);
  const struct {
    std::string rows;
    int row;
    std::string message;
  } cases[] = {
      {"<row Num_Frame=\"0\" Mod_Index=\"1\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/>", 0, ""},
      {"<row Num_Frame=\"1\" Mod_Index=\"1\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/>"
       "<row Num_Frame=\"0\" Mod_Index=\"70000\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/>",
       2, "Error!! Index of Modbus Register must be between 0 and 65535"},
      {"<row Num_Frame=\"1\" Mod_Index=\"1\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/>"
       "<row Num_Frame=\"0\" Mod_Index=\"0x1\" Byte_HiPart=\"1\" Byte_LoPart=\"2\"/>",
       2, "Error!! Index of Modbus Register is already used"},
  };
  for (const auto& c : cases) {
    p.write(ProjectFile::DefineJ1939Rec, "<DefineRecJ1939>" + c.rows + "</DefineRecJ1939>");
    const auto issues = checkReceiveMapping(1, p.files);
    // An empty message marks the case that must give no issue at all.
    if (c.message.empty()) {
      EXPECT_TRUE(issues.empty()) << issues.front().message;
      continue;
    }
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].row, c.row);
    EXPECT_EQ(issues[0].message, c.message);
    EXPECT_FALSE(issues[0].warning);
  }
}

// Every listed type must check both mapping files, under the names its file set gives them. For
// type 0 the exact order is pinned: each J1939 table comes just before its mapping.
TEST(RegisterMapping, RegistryRecordsCheckTheMappingsOfTypes0_1And7) {
  for (ProductType type : {0, 1, 7}) {
    std::vector<std::string> tables;
    for (const TableCheck& c : projectTableChecks(type).checks) tables.push_back(c.table);
    const std::string rec = projectFileName(type, ProjectFile::DefineJ1939Rec);
    const std::string tra = projectFileName(type, ProjectFile::DefineJ1939Tra);
    EXPECT_NE(std::find(tables.begin(), tables.end(), rec), tables.end()) << type;
    EXPECT_NE(std::find(tables.begin(), tables.end(), tra), tables.end()) << type;
  }
  std::vector<std::string> tables;
  for (const TableCheck& c : projectTableChecks(0).checks) tables.push_back(c.table);
  EXPECT_EQ(tables, (std::vector<std::string>{"ParGen.xml", "J1939_Receive.xml", "Define_J1939_Rec.xml",
                                              "J1939_Transmit.xml", "Define_J1939_Tra.xml"}));
}

// The mappings of the example projects name only frames that exist and read
// back to the very bytes the window would save.
TEST(RegisterMapping, ExampleMappingsSaveUnchanged) {
  // The example projects are read from the source tree under TESSARO_SOURCE_DIR, one per layout
  // (type 0 and type 7).
  const std::filesystem::path examples = std::filesystem::path(TESSARO_SOURCE_DIR) / "examples";
  for (const auto& [folder, type] : {std::pair<const char*, ProductType>{"EngineMonitor", 0}, {"GensetTcp", 7}}) {
    const ProjectFiles files = Set_Files(type, examples / folder);
    for (MappingDirection d : {MappingDirection::Receive, MappingDirection::Transmit}) {
      RegisterMapping m(d, type);
      const MappingLoadResult r = m.load(files);
      EXPECT_TRUE(r.ok) << folder << ": " << r.message;
      // Equal counts mean no register names a frame missing from the J1939 table. The document
      // equal to the file's bytes means saving without changes would leave the file as it is.
      EXPECT_EQ(m.tableFrameCount(), m.frameCount()) << folder;
      EXPECT_EQ(m.document(), readFileBytes(fileOf(files, mappingFileOf(d)))) << folder;
    }
  }
}
