// The CAN frame windows of the J1939 / CAN gateways, driven as a user does.
#include "tables/ui/table_windows.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "given_size.hpp"
#include "table_window_test.hpp"

#include "common/atomic_file.hpp"
#include "tables/can_gateway.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_dialog_model.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// Fixture for the receive and transmit CAN frame windows; the base class is built with product
// type 6.
class CanFrameDialogs : public test::TableWindowTest {
 protected:
  CanFrameDialogs() : TableWindowTest(6) {}
  // Opens a window by name, with the type defaulting to 6, the same type the fixture is built
  // with.
  std::unique_ptr<TableDialog> open(const char* window, ProductType type = 6) {
    return TableWindowTest::open(window, type);
  }
};

TEST_F(CanFrameDialogs, TypedRowsAreSavedOnOkByteForByte) {
  struct Typed {
    const char* window;
    ProductType type;
    ProjectFile file;
    // Pairs of a 1-based column in row 1 and the text typed into it. Empty texts are not entered,
    // so those cells keep what they had.
    std::vector<std::pair<int, QString>> cells;
    // The whole file after OK, compared byte for byte. Byte3 = 5000 lies past Dimension 2 and is
    // still saved without a message, and the trailing space of the Mnemonic is kept.
    std::string expected;
  } cases[] = {
      {kReceiveCANFrames,
       6,
       ProjectFile::CANReceive,
       {{1, "0x18FF0001"},
        {2, "2.0B (29bits)"},
        {3, "2"},
        {4, "10"},
        {5, "11"},
        {6, "5000"},
        {12, "250"},
        {13, "engine "}},
       "<Receive_CAN><row Cob-ID=\"0x18FF0001\" Type=\"2.0B (29bits)\" Dimension=\"2\" Byte1=\"10\" Byte2=\"11\" "
       "Byte3=\"5000\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" TimeOut=\"250\" Mnemonic=\"engine \"/>"
       "</Receive_CAN><!--SW_VERSION = 1.102-->"},
      {kTransmitCANFrames,
       10,
       ProjectFile::CANTransmit,
       {{1, "0x7FF"}, {2, "2.0A (11bits)"}, {3, "1"}, {4, "1999"}, {12, "Y"}, {13, "N"}, {14, ""}},
       "<Transmit_CAN><row Cob-ID=\"0x7FF\" Type=\"2.0A (11bits)\" Dimension=\"1\" Byte1=\"1999\" Byte2=\"\" "
       "Byte3=\"\" Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" DataChange=\"Y\" Time=\"N\" Time_ms=\"\" "
       "Mnemonic=\"\"/></Transmit_CAN><!--SW_VERSION = 1.002-->"},
  };
  for (const Typed& t : cases) {
    // Clearing the log for each case keeps one case's messages from failing the next.
    recorded.log.clear();
    // Rebinds the project files to the case's product type in the same directory, because the
    // transmit window is tested with type 10.
    files = Set_Files(t.type, dir.path());
    auto d = open(t.window, t.type);
    ASSERT_TRUE(d);
    for (const auto& [col, text] : t.cells)
      if (!text.isEmpty()) enter(*d, 1, col, text);
    QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
    // Any message at all, error or question, fails the case; lastText shows which message it was.
    EXPECT_TRUE(recorded.log.isEmpty()) << t.window << ": " << recorded.lastText().toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted) << t.window;
    EXPECT_EQ(fileBytes(t.file), t.expected) << t.window;
  }
}

TEST_F(CanFrameDialogs, FailedValidationKeepsTheFileAndShowsTheExactMessage) {
  // A valid one-row receive file. Each case writes it back first.
  const std::string rx =
      "<Receive_CAN><row Cob-ID=\"0x7FF\" Type=\"2.0A (11bits)\" Dimension=\"2\" Byte1=\"1\" Byte2=\"2\" Byte3=\"\" "
      "Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" TimeOut=\"0\" Mnemonic=\"\"/></Receive_CAN>";
  const std::string tx =
      "<Transmit_CAN><row Cob-ID=\"1\" Type=\"2.0A (11bits)\" Dimension=\"1\" Byte1=\"1\" Byte2=\"\" Byte3=\"\" "
      "Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" DataChange=\"N\" Time=\"Y\" Time_ms=\"10\" "
      "Mnemonic=\"\"/><row Cob-ID=\"2\" Type=\"2.0B (29bits)\" Dimension=\"1\" Byte1=\"1\" Byte2=\"\" Byte3=\"\" "
      "Byte4=\"\" Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" DataChange=\"N\" Time=\"N\" Time_ms=\"\" "
      "Mnemonic=\"\"/></Transmit_CAN>";
  // Per case: the bytes to start from, the cell to type into and the exact box text, or "" when OK
  // must save. 0x800 is 2048, one past the 2047 limit of an 11-bit Cob-ID. 0x20000000 is one past
  // 0x1FFFFFFF on row 2, whose Type is 2.0B.
  struct Failed {
    const char* window;
    ProjectFile file;
    std::string before;
    int row, col;
    QString typed;
    QString message;
  } cases[] = {
      {kReceiveCANFrames, ProjectFile::CANReceive, rx, 1, 2, "2.0B (29bits)", ""},  // 0x7FF is fine either way
      {kReceiveCANFrames, ProjectFile::CANReceive, rx, 1, 1, "0x800",
       "Error in row 1!! Cob-ID must be between 0 and 2047"},
      {kReceiveCANFrames, ProjectFile::CANReceive, rx, 1, 3, "9", "Error in row 1!! Dimension must be between 1 and 8"},
      {kReceiveCANFrames, ProjectFile::CANReceive, rx, 1, 5, "2000",
       "Error in row 1!! Byte2 must be between 0 and 1999"},
      {kReceiveCANFrames, ProjectFile::CANReceive, rx, 1, 12, "-1",
       "Error in row 1!! TimeOut must be between 0 and 100000000 ms"},
      {kTransmitCANFrames, ProjectFile::CANTransmit, tx, 2, 1, "0x20000000",
       "Error in row 2!! Cob-ID must be between 0 and 0x1FFFFFFF"},
      {kTransmitCANFrames, ProjectFile::CANTransmit, tx, 1, 14, "100000001",
       "Error in row 1!! Time(ms) must be between 0 and 100000000 ms"},
  };
  // The first case changes a valid file into another valid one: OK saves.
  for (const Failed& c : cases) {
    // Restores the starting bytes before every case, because the saving case rewrites the file.
    ASSERT_TRUE(writeFileAtomic(fileOf(files, c.file), c.before));
    recorded.log.clear();
    // Both windows open with type 6 in this test.
    auto d = open(c.window);
    ASSERT_TRUE(d);
    // schema().columns is indexed by the grid column number itself. Text cells are emptied before
    // typing; cells with any other editor are left for enter to set.
    if (d->schema().columns[static_cast<std::size_t>(c.col)].editor == CellEditor::Text) d->setCell(c.row, c.col, "");
    enter(*d, c.row, c.col, c.typed);
    QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
    // An empty message marks a case that must save: no message is shown and the file changes.
    if (c.message.isEmpty()) {
      EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
      EXPECT_NE(fileBytes(c.file), c.before) << c.typed.toStdString();
      continue;
    }
    // Exactly one Error entry. The window stays open and the file keeps its starting bytes.
    ASSERT_EQ(recorded.log.size(), 1) << c.window;
    EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
    EXPECT_EQ(recorded.log[0].text, c.message) << c.window;
    EXPECT_TRUE(d->isVisible()) << c.window;
    EXPECT_EQ(fileBytes(c.file), c.before) << c.window;
  }
}

TEST_F(CanFrameDialogs, WindowsRowsAndTheDeleteQuestion) {
  auto rx = open(kReceiveCANFrames);
  auto tx = open(kTransmitCANFrames, 10);
  // Each window must open at its given size, or at the screen's size where expectGivenSizeOrScreen
  // allows that.
  test::expectGivenSizeOrScreen(rx.get(), QSize(800, 337));
  test::expectGivenSizeOrScreen(tx.get(), QSize(913, 337));
  EXPECT_EQ(rx->windowTitle(), "Receive CAN Frames");
  EXPECT_EQ(tx->windowTitle(), "Transmit CAN Frames");
  EXPECT_EQ(rx->model()->headerData(canrx::TimeOut, Qt::Horizontal, Qt::DisplayRole).toString(), "TimeOut");
  EXPECT_EQ(tx->model()->headerData(cantx::Time_ms, Qt::Horizontal, Qt::DisplayRole).toString(), "Time(ms)");
  ASSERT_NE(button(rx.get(), "Btn_InsRow"), nullptr);
  EXPECT_EQ(button(tx.get(), "Btn_InsRow")->text(), "Insert Row");

  // Rows 1..3, then: insert above row 2, delete row 1 after saying yes.
  for (int r = 1; r <= 3; ++r) tx->setCell(r, canframe::CobID, QString::number(r));
  // With row 2 current, Insert Row puts an empty row at 2 and pushes the old row 2 down to 3.
  tx->setCurrentCell(2, 1);
  QTest::mouseClick(button(tx.get(), "Btn_InsRow"), Qt::LeftButton);
  EXPECT_EQ(tx->cell(2, canframe::CobID), "");
  EXPECT_EQ(tx->cell(3, canframe::CobID), "2");
  tx->setCurrentCell(1, 1);
  // The first delete question is answered No, which leaves row 1 in place; the second is answered
  // Yes.
  recorded.answers = {false, true};
  QTest::mouseClick(button(tx.get(), "Btn_DelRow"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Are you sure to delete the Row number 1");
  EXPECT_EQ(tx->cell(1, canframe::CobID), "1");
  // After row 1 is deleted the rows move up: the inserted empty row becomes row 1 and "2" becomes
  // row 2.
  QTest::mouseClick(button(tx.get(), "Btn_DelRow"), Qt::LeftButton);
  EXPECT_EQ(tx->cell(1, canframe::CobID), "");
  EXPECT_EQ(tx->cell(2, canframe::CobID), "2");
  EXPECT_EQ(tx->cell(250, canframe::CobID), "");
}

TEST_F(CanFrameDialogs, SnapshotsOfTheHoistExample) {
  // Points the project files at the Hoist example in the source tree instead of the temp
  // directory.
  files = Set_Files(6, std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Hoist");
  for (const char* w : {kReceiveCANFrames, kTransmitCANFrames}) {
    auto d = open(w);
    // A filled first cell shows that the example table was loaded.
    EXPECT_FALSE(d->cell(1, 1).isEmpty()) << w;
    EXPECT_FALSE(saveSnapshot(d.get(), QString::fromLatin1(w)).isEmpty());
    // Rejecting closes the window without OK, so the example files are not written.
    d->reject();  // nothing written into the example
  }
  // Loading both example tables must raise no message.
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

}  // namespace
