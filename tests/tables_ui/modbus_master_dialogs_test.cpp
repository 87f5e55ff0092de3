/*
 * Tests that drive the four type-803/806 table windows (J1939 receive and transmit, Modbus read
 * and write requests) and their register-map window the way a user does, then check saved bytes,
 * shown messages, layout and snapshots. Each case opens a dialog through the fixture's open, types
 * into cells or clicks buttons, and reads the outcome from the dialog, the project file and the
 * shared `recorded` message log. Cases clear that log before acting so only their own messages
 * count. A modal window is handled by registering a test::onModal callback before the click that
 * opens it, because the click blocks until that window closes.
 */
#include "tables/ui/map_editing.hpp"
#include "tables/ui/table_windows.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

#include "common/atomic_file.hpp"
#include "given_size.hpp"
#include "on_modal.hpp"
#include "process_events.hpp"
#include "table_window_test.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/ui/modbus_master_registers_dialog.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// Fixture that passes 5 to the base and makes 5 the default type of open, so every window here is
// built for product type 5 unless a case names another type.
class TableDialogs806Test : public test::TableWindowTest {
 protected:
  TableDialogs806Test() : TableWindowTest(5) {}
  std::unique_ptr<TableDialog> open(const char* window, ProductType type = 5) {
    return TableWindowTest::open(window, type);
  }
};

// One save case: the window to open, the project file its OK writes, the (column, text) pairs
// typed into row 1, and the exact bytes that file must then hold.
struct TypedRow {
  const char* window;
  ProjectFile file;
  std::vector<std::pair<int, QString>> cells;  // column, what the user enters
  // Whole file content. Each expected string here ends with the same version comment, so the case
  // also checks that the save appends it.
  std::string expected;
};

TEST_F(TableDialogs806Test, TypedRowIsSavedOnOkByteForByte) {
  // The leading and trailing spaces in the typed values (" 0xFEEC", "Vehicle id ", " Flow", "Pump
  // ") appear unchanged in the expected bytes, so values are saved as typed, not trimmed. Columns
  // left untyped, such as 7 in the J1939 tables, are saved as empty attributes. The read-request
  // file uses the root element ModbusWriteRequest just like the write-request file.
  const TypedRow rows[] = {
      {kReceiveJ1939_803,
       ProjectFile::J1939Receive,
       {{1, "1"}, {2, " 0xFEEC"}, {3, "0"}, {4, "Y"}, {5, "0"}, {6, "17"}, {8, "Vehicle id "}},
       "<ReceiveJ1939><row DataPage=\"1\" PGN=\" 0xFEEC\" SourceAddress=\"0\" TransportProtocol=\"Y\" StartByte=\"0\" "
       "NumBytes=\"17\" CancelData=\"\" Mnemonic=\"Vehicle id \"/></ReceiveJ1939><!--SW_VERSION = 1.402-->"},
      {kTransmitJ1939_803,
       ProjectFile::J1939Transmit,
       {{1, "6"},
        {2, "0"},
        {3, "65296"},
        {4, "128"},
        {5, "3"},
        {6, "Y"},
        {8, "Y"},
        {9, "100"},
        {10, "1, 2,,3,"},
        {11, "Pump "}},
       "<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"65296\" SourceAddress=\"128\" NumByte=\"3\" "
       "Request=\"Y\" DataChange=\"\" OnTimer=\"Y\" SendTimer=\"100\" DefaultValues=\"1, 2,,3,\" Mnemonic=\"Pump \"/>"
       "</TransmitJ1939><!--SW_VERSION = 1.402-->"},
      {kModbusReadReq_806,
       ProjectFile::ModbusReadReq,
       {{1, "1"},
        {2, "Holding Register"},
        {3, "0x10"},
        {4, "2"},
        {5, "100"},
        {6, "3"},
        {7, "[1,2] [3,4]"},
        {8, " Flow"}},
       "<ModbusWriteRequest><row SlaveID=\"1\" Type=\"Holding Register\" Address=\"0x10\" NPoint=\"2\" "
       "PollTime=\"100\" MaxError=\"3\" Regs_Status_Map=\"[1,2] [3,4]\" Mnemonic=\" Flow\"/></ModbusWriteRequest>"
       "<!--SW_VERSION = 1.402-->"},
      {kModbusWriteReq_806,
       ProjectFile::ModbusWriteReq,
       {{1, "2"}, {2, "Coil Status"}, {3, "7"}, {4, "1"}, {5, "0"}, {6, "Y"}, {7, "N"}, {8, "0"}, {9, "[9,1]"}},
       "<ModbusWriteRequest><row SlaveID=\"2\" Type=\"Coil Status\" Address=\"7\" NPoint=\"1\" PollTime=\"0\" "
       "OnChange=\"Y\" OnCMD=\"N\" MaxError=\"0\" Regs_Status_Map=\"[9,1]\" Mnemonic=\"\"/></ModbusWriteRequest>"
       "<!--SW_VERSION = 1.402-->"},
  };
  // Each case opens a fresh dialog on the fixture's files, so the rows do not affect one another
  // except through the shared message log, which is cleared first.
  for (const TypedRow& t : rows) {
    recorded.log.clear();
    auto d = open(t.window);
    ASSERT_TRUE(d);
    // Only row 1 is filled, one cell at a time in the listed column order.
    for (const auto& [col, text] : t.cells) enter(*d, 1, col, text);
    QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
    // On failure, the last recorded message is printed so a validation refusal shows its text.
    EXPECT_TRUE(recorded.log.isEmpty()) << t.window << ": " << recorded.lastText().toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted) << t.window;
    EXPECT_EQ(fileBytes(t.file), t.expected) << t.window;
  }
}

// One refusal case: the file content written beforehand, the cell to change and its new text, and
// the single message (kind and exact text) the OK click must produce.
struct FailedRow {
  const char* window;
  ProjectFile file;
  std::string before;
  int row, col;
  QString typed;
  RecordingMessages::Entry::Kind kind;
  QString message;
};

// Every case rewrites its file before opening the dialog, so an earlier case cannot leave edits
// behind.
TEST_F(TableDialogs806Test, FailedValidationKeepsTheFileAndShowsTheExactMessage) {
  // Starting contents. After the failed OK they are compared byte for byte, so any rewrite of the
  // file fails the case, even one that produces equivalent XML.
  const std::string rx =
      "<ReceiveJ1939><row DataPage=\"0\" PGN=\"0xF004\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" "
      "NumBytes=\"\" CancelData=\"N\" Mnemonic=\"\"/></ReceiveJ1939><!--SW_VERSION = 1.402-->";
  const std::string tx =
      "<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" NumByte=\"3\" Request=\"N\" "
      "DataChange=\"N\" OnTimer=\"N\" SendTimer=\"\" DefaultValues=\"\" Mnemonic=\"\"/></TransmitJ1939>";
  const std::string rd =
      "<ModbusWriteRequest><row SlaveID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"2\" PollTime=\"1\" "
      "MaxError=\"0\" Regs_Status_Map=\"[1,2][3,4]\" Mnemonic=\"\"/></ModbusWriteRequest>";
  const std::string wr =
      "<ModbusWriteRequest><row SlaveID=\"1\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"1\" "
      "OnChange=\"N\" MaxError=\"0\" Regs_Status_Map=\"[1,2]\" Mnemonic=\"\"/></ModbusWriteRequest>";
  using K = RecordingMessages::Entry;
  // Row 1 is valid until the typed value breaks one rule. A start byte of 7 breaks the receive
  // byte range. Two default values against NumByte 3 break the transmit count rule. NPoint 3
  // against the two pairs of rd breaks the pair count. The unclosed "[1,2" breaks the map syntax.
  // Map-check failures are reported as Information, with a numeric code in front; the other
  // refusals are reported as Error.
  const FailedRow cases[] = {
      {kReceiveJ1939_803, ProjectFile::J1939Receive, rx, 1, 5, "7", K::Error,
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 8"},
      {kTransmitJ1939_803, ProjectFile::J1939Transmit, tx, 1, 10, "1,2", K::Error,
       "Error in row 1!! Number of Default Values must be equal to Num Byte field"},
      {kModbusReadReq_806, ProjectFile::ModbusReadReq, rd, 1, 4, "126", K::Error,
       "Error row 1!! NPoint must be between 1 and "},
      // The map check's code, then where and what.
      {kModbusReadReq_806, ProjectFile::ModbusReadReq, rd, 1, 4, "3", K::Information,
       "4 - Row 1, Registers / Status Map: Wrong number of map pairs: 2 pairs for 3 points"},
      {kModbusWriteReq_806, ProjectFile::ModbusWriteReq, wr, 1, 9, "[1,2", K::Information,
       "2 - Row 1, Registers / Status Map: Malformed map: pair 1 is not written as [a,b]: [1,2"},
  };
  for (const FailedRow& c : cases) {
    writeFile(c.file, c.before);
    recorded.log.clear();
    auto d = open(c.window);
    ASSERT_TRUE(d);
    enter(*d, c.row, c.col, c.typed);
    QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
    // Exactly one message must be shown: a second one would mean the dialog went on after the
    // refusal.
    ASSERT_EQ(recorded.log.size(), 1) << c.window;
    EXPECT_EQ(recorded.log[0].kind, c.kind) << c.window;
    EXPECT_EQ(recorded.log[0].text, c.message) << c.window;
    // A refused OK keeps the dialog open so the user can correct the cell.
    EXPECT_TRUE(d->isVisible()) << c.window;
    EXPECT_EQ(fileBytes(c.file), c.before) << c.window;
  }
}

// Row 1 of the read requests has slave 3, NPoint 3 and only two map pairs. The transmit file holds
// one 8-byte frame, which the map window of a read request lists.
TEST_F(TableDialogs806Test, MapButtonAndDoubleClickOpenTheMapWindowOfTheRow) {
  writeFile(ProjectFile::ModbusReadReq,
            "<ModbusWriteRequest><row SlaveID=\"3\" Type=\"Holding Register\" Address=\"100\" NPoint=\"3\" "
            "PollTime=\"1\" MaxError=\"0\" Regs_Status_Map=\"[5,6][0,7]\" Mnemonic=\"\"/></ModbusWriteRequest>");
  writeFile(ProjectFile::J1939Transmit,
            "<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"0xFF10\" SourceAddress=\"128\" NumByte=\"8\" "
            "Request=\"N\" DataChange=\"N\" OnTimer=\"N\" SendTimer=\"\" DefaultValues=\"\" Mnemonic=\"\"/>"
            "</TransmitJ1939>");
  auto read = open(kModbusReadReq_806);
  QPushButton* map = button(read.get(), "Btn_RegMap");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->text(), "Map");
  // The view's object name is checked alongside the button so both keep the names other code looks
  // them up by.
  EXPECT_EQ(read->view()->objectName(), "ACG_Modbus_Read");

  QString frame, caption;
  // Registered before the click: the handler records the map window's title and first frame entry,
  // then accepts it, letting the blocked click return.
  test::onModal([&](QWidget* w) {
    caption = w->windowTitle();
    frame = w->findChild<QComboBox*>("CB_Sel_FrameJ1939")->currentText();
    QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
  });
  // Column 3 is an arbitrary cell of row 1. The Map button acts on the current row, not on the map
  // column.
  read->setCurrentCell(1, 3);
  QTest::mouseClick(map, Qt::LeftButton);
  EXPECT_EQ(caption, "Configure Registers");
  EXPECT_EQ(frame, "PRI: 6; DP: 0; PGN: 0xFF10; SA: 128; (8)");  // read requests fill transmitted frames
  // Accepting the window writes back a map padded with [0,0] pairs up to NPoint 3.
  EXPECT_EQ(read->cell(1, 7), "[5,6][0,7][0,0]");

  // Cancel leaves the cell; a row without Slave ID opens nothing.
  read->setCell(1, 7, "[1,1]");
  test::onModal([&](QWidget* w) { QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton); });
  QTest::mouseClick(map, Qt::LeftButton);
  EXPECT_EQ(read->cell(1, 7), "[1,1]");
  bool opened = false;
  // The callback can also see the table window itself, so it only cancels when the window is the
  // map dialog, and otherwise leaves `opened` false.
  test::onModal([&](QWidget* w) {
    opened = qobject_cast<ConfRegs806Dialog*>(w) != nullptr;  // the table window itself is modal too
    if (opened) QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
  });
  // Row 2 is empty because the file has a single row, so it has no Slave ID.
  read->setCurrentCell(2, 1);
  QTest::mouseClick(map, Qt::LeftButton);
  // Lets any queued opening of a modal window run before the assertion, so a late open would still
  // be caught.
  test::processPostedEvents();
  EXPECT_FALSE(opened);

  // Write requests: double-click on the map column (9), frames of the receive table.
  writeFile(ProjectFile::ModbusWriteReq,
            "<ModbusWriteRequest><row SlaveID=\"1\" Type=\"Coil Status\" Address=\"16\" NPoint=\"2\" PollTime=\"0\" "
            "OnChange=\"N\" OnCMD=\"N\" MaxError=\"0\" Regs_Status_Map=\"[3,1]\" Mnemonic=\"\"/></ModbusWriteRequest>");
  // The write table has Coil Status, NPoint 2 and one map pair, and this project has no receive
  // frame file.
  auto write = open(kModbusWriteReq_806);
  // The view must be on screen so that visualRect and the synthetic mouse events hit real cell
  // geometry.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(write.get()));
  frame.clear();
  test::onModal([&](QWidget* w) {
    caption = w->windowTitle();
    frame = w->findChild<QComboBox*>("CB_Sel_FrameJ1939")->currentText();
    QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
  });
  write->setCurrentCell(1, 9);  // a click on the current cell would start its editor
  const QRect cell = write->view()->visualRect(write->model()->indexOf(1, 9));
  // Press and release first, then a double-click, mirroring the event order a real double-click
  // delivers.
  QTest::mousePress(write->view()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(write->view()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(write->view()->viewport(), Qt::LeftButton, {}, cell.center());
  // A cell editor the clicks would start shows after the double-click
  // interval: let the view's timers run out now.
  test::processPostedEvents();
  // Runs the view's pending timers immediately, so an editor that the view's timers would open
  // appears before the checks below, which then see it.
  test::fireTimersNow(write->view());
  EXPECT_EQ(caption, "Configure Status");
  EXPECT_EQ(frame, "");  // no receive table in this project
  // Padded to NPoint 2 with one [0,0] pair, as in the read case.
  EXPECT_EQ(write->cell(1, 9), "[3,1][0,0]");
  EXPECT_EQ(write->view()->indexWidget(write->model()->indexOf(1, 9)), nullptr);  // no cell editor opened
  // Double-click editing stays enabled on the view, so only the map column swaps its editor for
  // the map window.
  EXPECT_TRUE(write->view()->editTriggers() & QAbstractItemView::DoubleClicked);  // other cells still edit
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

// Window size and visible columns depend on the product type. Type 5 shows the Default Values
// column of the transmit table and column 7 of the write requests, while type 2 hides both, and
// its transmit window is 180 pixels narrower.
TEST_F(TableDialogs806Test, LayoutByProductTypeAndUnknownWindows) {
  auto tx5 = open(kTransmitJ1939_803, 5);
  test::expectGivenSizeOrScreen(tx5.get(), QSize(954, 337));
  EXPECT_FALSE(tx5->view()->isColumnHidden(tx803::DefaultValues));
  EXPECT_EQ(tx5->model()->headerData(tx803::DefaultValues, Qt::Horizontal, Qt::DisplayRole).toString(),
            "Default Values");
  auto tx2 = open(kTransmitJ1939_803, 2);
  test::expectGivenSizeOrScreen(tx2.get(), QSize(774, 337));
  EXPECT_TRUE(tx2->view()->isColumnHidden(tx803::DefaultValues));
  EXPECT_FALSE(open(kModbusWriteReq_806, 5)->view()->isColumnHidden(7));
  EXPECT_TRUE(open(kModbusWriteReq_806, 2)->view()->isColumnHidden(7));
  EXPECT_EQ(open(kModbusReadReq_806)->windowTitle(), "Modbus Read");

  // An unknown window name gives neither a dialog nor a record. The environment's lambda returns
  // the fixture's current `files` on every call, so it picks up later reassignments.
  EXPECT_EQ(createTableDialog("TFParGen", {5, &texts, [this] { return files; }}), nullptr);
  EXPECT_EQ(findTableRecord("TFParGen"), nullptr);
  EXPECT_NE(findTableRecord(kModbusWriteReq_806), nullptr);
  // A default-constructed record yields a window whose dialog is null.
  EXPECT_FALSE(createTableWindow(TableRecord{}, {5, &texts, [this] { return files; }}).dialog);

  // The write table asks with the read table's texts, "?" included.
  auto write = open(kModbusWriteReq_806);
  // Answering No to the question leaves row 4 in place; only the question text is under test.
  write->setCurrentCell(4, 1);
  recorded.answers = {false};
  QTest::mouseClick(button(write.get(), "Btn_DelRow"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Are you sure to delete the Row number 4?");
}

// Points the fixture at the Pump example in the source tree, so each dialog must be rejected
// rather than accepted.
TEST_F(TableDialogs806Test, SnapshotsOfThePumpExample) {
  files = Set_Files(5, std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Pump");
  for (const char* w : {kReceiveJ1939_803, kTransmitJ1939_803, kModbusReadReq_806, kModbusWriteReq_806}) {
    auto d = open(w);
    // A non-empty first cell confirms the example file was actually loaded before the snapshot is
    // taken.
    EXPECT_FALSE(d->cell(1, 1).isEmpty()) << w;
    EXPECT_FALSE(saveSnapshot(d.get(), QString::fromLatin1(w)).isEmpty());
    d->reject();  // nothing written into the example
  }
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();

  // Loads the write-request table directly, without a dialog, and builds the map window from row 1
  // of it. The frame file chosen for Write orientation is the receive table, as in the
  // double-click case above.
  TableGrid grid(modbusWriteReq806Schema(5));
  ASSERT_TRUE(loadTable(modbusWriteReq806Schema(5), fileOf(files, ProjectFile::ModbusWriteReq), grid).ok);
  ConfRegs806Dialog map(texts, 5);
  map.setRequest(mapRequestOf(modbusWriteReq806Rules(), grid, 1), j1939FileFor(MapOrientation::Write, files));
  map.show();
  EXPECT_FALSE(saveSnapshot(&map, "TFConf_Regs_806_pump").isEmpty());
}

// Buttons and texts per window, the delete question and its effect.
TEST_F(TableDialogs806Test, ButtonsTextsAndTheDeleteQuestionOfEachWindow) {
  // Per window: the description label, the Insert Row caption (absent for both J1939 tables), and
  // the delete question for row 3. The J1939 questions end without "?" while the Modbus ones end
  // with it.
  const struct {
    const char* window;
    const char* description;
    const char* insertRow;  // nullptr: no such button
    const char* question;   // for row 3
  } cases[] = {
      {kReceiveJ1939_803, "Receive J1939 Frames", nullptr, "Are you sure to delete the Row number 3"},
      {kTransmitJ1939_803, "Transmit J1939 Frames", nullptr, "Are you sure to delete the Row number 3"},
      {kModbusReadReq_806, "Modbus Read Requests", "Insert Row", "Are you sure to delete the Row number 3?"},
      {kModbusWriteReq_806, "Modbus Write Requests", "Insert Row", "Are you sure to delete the Row number 3?"},
  };
  for (const auto& c : cases) {
    recorded.log.clear();
    auto d = open(c.window);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel*>("L_SW_Desc")->text(), c.description) << c.window;
    EXPECT_EQ(button(d.get(), "Btn_OK")->text(), "OK") << c.window;
    EXPECT_EQ(button(d.get(), "Btn_Cancel")->text(), "Cancel") << c.window;
    EXPECT_EQ(button(d.get(), "Btn_DelRow")->text(), "Delete Row") << c.window;
    QPushButton* ins = button(d.get(), "Btn_InsRow");
    EXPECT_EQ(ins ? ins->text().toStdString() : std::string("none"), c.insertRow ? c.insertRow : "none") << c.window;
    // The Map button exists exactly when the Insert Row button does, so only the two Modbus
    // request windows have it.
    EXPECT_EQ(button(d.get(), "Btn_RegMap") != nullptr, c.insertRow != nullptr) << c.window;

    // Rows 1..4 hold a, b, c, d in the last column; Yes on row 3 moves d up.
    const int last = d->grid().columns() - 1;
    // Rows 1 to 4 are filled through setCell, so the dialog counts as edited when it is later
    // rejected.
    for (int r = 1; r <= 4; ++r) d->setCell(r, last, QString(QChar('a' + r - 1)));
    d->setCurrentCell(3, last);
    // One queued Yes answers the delete question.
    recorded.answers = {true};
    QTest::mouseClick(button(d.get(), "Btn_DelRow"), Qt::LeftButton);
    ASSERT_EQ(recorded.log.size(), 1) << c.window;
    EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Question);
    EXPECT_EQ(recorded.log[0].text, c.question) << c.window;
    // Deleting row 3 shifts the rows below it up by one and leaves row 4 empty.
    EXPECT_EQ((QStringList{d->cell(1, last), d->cell(2, last), d->cell(3, last), d->cell(4, last)}),
              (QStringList{"a", "b", "d", ""}))
        << c.window;
    // Column 0 of row 3 still reads "3" after the delete, so the row number does not move with the
    // data.
    EXPECT_EQ(d->cell(3, 0), "3");
    // Rejecting an edited dialog asks one more question. The queued answer being used up proves
    // the question was asked.
    recorded.answers = {true};  // "Discard the changes?"
    d->reject();
    EXPECT_TRUE(recorded.answers.isEmpty()) << c.window;
  }
}

// The map window on frame tables that no dialog would write.
TEST_F(TableDialogs806Test, MapWindowOpensOnFramesWithImpossibleCounts) {
  // Written straight to disk with NumByte values of -3 and INT_MAX, which the transmit dialog
  // would refuse, to test how the map window copes with them.
  ASSERT_TRUE(writeFileAtomic(
      fileOf(files, ProjectFile::J1939Transmit),
      std::string("<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" NumByte=\"-3\"/>"
                  "<row Priority=\"6\" DataPage=\"0\" PGN=\"2\" SourceAddress=\"0\" NumByte=\"2147483647\"/>"
                  "</TransmitJ1939>")));
  // A Read request lists transmit frames, so these two rows fill the frame combo.
  ConfRegs806Dialog d(texts, 5);
  d.setRequest({MapOrientation::Read, "1", "Holding Register", "0", "1", "[1,2]"},
               j1939FileFor(MapOrientation::Read, files));
  d.show();
  auto* frames = d.findChild<QComboBox*>("CB_Sel_FrameJ1939");
  auto* bytes = d.findChild<QComboBox*>("CB_Available_Byte");
  ASSERT_EQ(frames->count(), 2);
  // With a count of -3 the first frame offers no bytes.
  EXPECT_EQ(bytes->count(), 0);  // the first frame has no byte to offer
  frames->setCurrentIndex(1);
  emit frames->activated(1);
  // The INT_MAX frame offers only kMaxMapPosition bytes, so the list stays bounded.
  EXPECT_EQ(bytes->count(), kMaxMapPosition);
  d.setCurrentCell(1, 1);
  // Picks byte entry 4 of the second frame for cell (1,1).
  bytes->setCurrentIndex(4);
  QTest::mouseClick(button(&d, "Btn_Import"), Qt::LeftButton);
  EXPECT_EQ(d.map().cell(1, 1), "2");  // -3 + 4 + 1
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

TEST_F(TableDialogs806Test, DoubleClickOnTheMapOfARowWithoutSlaveOpensNothing) {
  // The read table starts empty, so row 1 has no Slave ID until one is typed.
  auto read = open(kModbusReadReq_806);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(read.get()));
  read->setCell(1, 2, "Holding Register");  // a Type but no Slave ID
  bool opened = false;
  // Fires once the event loop runs. If the map window had opened, it would be the active modal
  // widget and would be rejected here instead of blocking the test.
  QTimer::singleShot(0, [&] {
    if (auto* w = qobject_cast<ConfRegs806Dialog*>(QApplication::activeModalWidget())) {
      opened = true;
      w->reject();
    }
  });
  read->setCurrentCell(1, 7);
  // Emitting the view's signal reaches the double-click handler without needing real mouse
  // geometry.
  emit read->cellDoubleClicked(1, 7);
  test::processPostedEvents();
  EXPECT_FALSE(opened);
  // Nothing was written into the map cell of the row without a Slave ID.
  EXPECT_EQ(read->cell(1, 7), "");
}

}  // namespace
