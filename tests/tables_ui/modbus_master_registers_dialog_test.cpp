/*
 * Tests of ConfRegs806Dialog used on its own. The fixture writes a three-frame receive file into a
 * temporary project and routes messages into `recorded`. openDialog hands the dialog a request
 * together with the frame file for that request's orientation, then shows it. The cases cover the
 * OK/Cancel round trip through editRequestMap, importing byte positions from the frame and byte
 * combos, double-click selection, status bit maps, an absent or truncated frame file, and the
 * spacing of the buttons.
 */
#include "tables/ui/modbus_master_registers_dialog.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/atomic_file.hpp"
#include "on_modal.hpp"
#include "tables/ui/table_dialog.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// Runs `act` on the modal window once it is up (the test itself is blocked
// in exec() meanwhile).
void clickButton(QWidget* w, const char* name) {
  // The ASSERT inside this void helper only leaves the helper, so the calling test goes on after a
  // missing button and reports that failure too.
  auto* b = w->findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

class ConfRegs806DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Routes every dialog message into `recorded`. TearDown clears the hook so no later test
    // writes into a destroyed recorder.
    setMessages(&recorded);
    // Received frames of 8 (count left empty), 4 and 8 bytes.
    ASSERT_TRUE(writeFileAtomic(
        fileOf(files, ProjectFile::J1939Receive),
        std::string("<ReceiveJ1939>"
                    "<row DataPage=\"0\" PGN=\"0xF004\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" "
                    "NumBytes=\"\" CancelData=\"N\" Mnemonic=\"\"/>"
                    "<row DataPage=\"0\" PGN=\"0xFEEE\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"4\" "
                    "NumBytes=\"4\" CancelData=\"N\" Mnemonic=\"\"/>"
                    "<row DataPage=\"0\" PGN=\"0xFEEF\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" "
                    "NumBytes=\"8\" CancelData=\"N\" Mnemonic=\"\"/>"
                    "</ReceiveJ1939><!--SW_VERSION = 1.402-->")));
  }
  void TearDown() override { setMessages(nullptr); }

  // The dialog lists the frames of the file chosen for the request's orientation. Write requests
  // get the receive file written in SetUp.
  std::unique_ptr<ConfRegs806Dialog> openDialog(const MapRequest& request) {
    auto d = std::make_unique<ConfRegs806Dialog>(texts, 5);
    d->setRequest(request, j1939FileFor(request.orientation, files));
    d->show();
    return d;
  }
  static QString label(QWidget* d, const char* name) { return d->findChild<QLabel*>(name)->text(); }
  static QComboBox* combo(QWidget* d, const char* name) { return d->findChild<QComboBox*>(name); }

  // Members are initialised in declaration order, so `dir` must stay above `files`, which is built
  // from dir.path().
  TempDir dir;
  ProjectFiles files = Set_Files(5, dir.path());
  TextTable texts;
  RecordingMessages recorded;
};

// A Read request lists transmit frames, and none exist in this fixture, so only the map string and
// the address column are exercised here.
TEST_F(ConfRegs806DialogTest, MapRoundTripThroughOk) {
  const MapRequest request{MapOrientation::Read, "3", "Holding Register", "100", "3", "[5,6][0,7]"};
  std::vector<std::vector<QString>> shown;
  test::onModal([&](QWidget* w) {
    auto* d = qobject_cast<ConfRegs806Dialog*>(w);
    ASSERT_NE(d, nullptr);
    // The grid model's rows are zero-based, while cell() and setCurrentCell count from 1.
    for (int r = 1; r <= 3; ++r)
      shown.push_back({d->gridModel()->index(r - 1, 0).data().toString(),
                       d->gridModel()->index(r - 1, 1).data().toString(),
                       d->gridModel()->index(r - 1, 2).data().toString()});
    clickButton(d, "Btn_OK");
  });
  // OK returns the map padded to NPoint 3 pairs, and Cancel returns nullopt. The rows shown count
  // the address up from 100, with "<None>" in place of zeros.
  EXPECT_EQ(editRequestMap(nullptr, texts, 5, request, files), std::optional<std::string>("[5,6][0,7][0,0]"));
  EXPECT_EQ(shown, (std::vector<std::vector<QString>>{
                       {"100", "5", "6"}, {"101", "<None>", "7"}, {"102", "<None>", "<None>"}}));

  test::onModal([&](QWidget* w) { clickButton(w, "Btn_Cancel"); });
  EXPECT_EQ(editRequestMap(nullptr, texts, 5, request, files), std::nullopt);
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_F(ConfRegs806DialogTest, ImportAndDoubleClickUseTheFramesOfTheOrientation) {
  auto d = openDialog({MapOrientation::Write, "1", "Holding Register", "0", "2", "[20,0]"});
  EXPECT_EQ(d->windowTitle(), "Configure Registers");
  EXPECT_EQ(label(d.get(), "L_SW_Desc"), "Configure of Registers");
  EXPECT_EQ(label(d.get(), "L_Slave_ID"), "Slave ID : 1");
  EXPECT_EQ(label(d.get(), "L_NPoint"), "Num Point : 2");
  EXPECT_EQ(d->gridModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Hi Byte");

  QComboBox* frames = combo(d.get(), "CB_Sel_FrameJ1939");
  QComboBox* bytes = combo(d.get(), "CB_Available_Byte");
  // The first frame, whose count is left empty, still offers 8 bytes.
  ASSERT_EQ(frames->count(), 3);
  EXPECT_EQ(frames->itemText(1), "DP: 0; PGN: 0xFEEE; SA: 0; (4)");
  EXPECT_EQ(frames->currentIndex(), 0);
  EXPECT_EQ(bytes->count(), 8);

  // The user picks the second frame and its byte 2, then imports into a cell.
  frames->setCurrentIndex(1);
  emit frames->activated(1);
  EXPECT_EQ(bytes->count(), 4);
  EXPECT_EQ(bytes->currentIndex(), 0);
  bytes->setCurrentIndex(1);
  d->setCurrentCell(1, 2);
  clickButton(d.get(), "Btn_Import");
  // Positions count across the frames in file order: the first frame's 8 bytes come first, so byte
  // 2 of the second frame is position 10.
  EXPECT_EQ(d->map().cell(1, 2), "10");
  d->setCurrentCell(1, 0);  // the fixed column takes nothing
  clickButton(d.get(), "Btn_Import");
  EXPECT_EQ(d->map().cell(1, 0), "0");

  // A double-click on 20 shows the third frame, byte 8.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  // Row index 0, column 1 holds 20. Counting as above (8 + 4 + 8), that is the last byte of the
  // third frame.
  const QRect cell = d->grid()->visualRect(d->gridModel()->index(0, 1));
  QTest::mousePress(d->grid()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(d->grid()->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(d->grid()->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(frames->currentIndex(), 2);
  EXPECT_EQ(bytes->currentText(), "8");
  EXPECT_EQ(d->grid()->indexWidget(d->gridModel()->index(0, 1)), nullptr);  // no editor from a double-click
  // The import into the fixed column changed nothing, and row 2 stays [0,0].
  EXPECT_EQ(d->map().mapString(), "[20,10][0,0]");
  EXPECT_FALSE(saveSnapshot(d.get(), "TFConf_Regs_806_registers").isEmpty());
}

TEST_F(ConfRegs806DialogTest, StatusMapPicksBitsFromItsListAndNeverImportsIntoThem) {
  // A Coil Status request turns the window into the status variant, whose column 2 holds a bit
  // number.
  auto d = openDialog({MapOrientation::Write, "1", "Coil Status", "16", "2", "[9,1]"});
  EXPECT_EQ(d->windowTitle(), "Configure Status");
  EXPECT_EQ(d->gridModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Bit");

  d->setCurrentCell(2, 2);
  clickButton(d.get(), "Btn_Import");
  EXPECT_EQ(d->map().cell(2, 2), "<None>");

  // The bit cell's editor lists "<None>" and 1..8; the user picks 4.
  d->grid()->edit(d->gridModel()->index(1, 2));
  auto* editor = qobject_cast<QComboBox*>(d->grid()->indexWidget(d->gridModel()->index(1, 2)));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->count(), 9);
  EXPECT_EQ(editor->currentText(), "<None>");
  editor->setCurrentIndex(4);
  d->setCurrentCell(2, 1);             // leaving the cell keeps the choice
  // Position 1, byte 1 of the first frame, is imported into row 2's column 1, while the bit chosen
  // earlier is kept.
  clickButton(d.get(), "Btn_Import");  // first frame, byte 1
  EXPECT_EQ(d->map().mapString(), "[9,1][1,4]");
  EXPECT_FALSE(saveSnapshot(d.get(), "TFConf_Regs_806_status").isEmpty());
}

TEST_F(ConfRegs806DialogTest, MissingOrBrokenFrameTable) {
  // The transmit file does not exist in this fixture, so both combos are empty. An empty NPoint
  // still gives the grid one row.
  auto d = openDialog({MapOrientation::Read, "1", "Input Register", "0", "", ""});
  EXPECT_EQ(combo(d.get(), "CB_Sel_FrameJ1939")->count(), 0);
  EXPECT_EQ(combo(d.get(), "CB_Available_Byte")->count(), 0);
  EXPECT_EQ(d->gridModel()->rowCount(), 1);
  clickButton(d.get(), "Btn_Import");  // nothing selected: nothing happens
  EXPECT_EQ(d->map().mapString(), "[0,0]");
  EXPECT_TRUE(recorded.log.isEmpty());
  d->hide();

  // A truncated transmit file is written while the window is hidden. Showing the window again
  // rereads the file and reports one message naming it.
  ASSERT_TRUE(writeFileAtomic(fileOf(files, ProjectFile::J1939Transmit), std::string("<TransmitJ1939><row")));
  d->show();
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_TRUE(recorded.lastText().contains("J1939_Transmit.xml")) << recorded.lastText().toStdString();
}

}  // namespace

namespace {

// OK and Cancel stand apart, also when the window is made narrow.
TEST_F(ConfRegs806DialogTest, OkAndCancelDoNotTouch) {
  auto d = openDialog({MapOrientation::Write, "1", "Holding Register", "0", "1", ""});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  // Checks the gap of at least 6 pixels both at the opening width and at the minimum width the
  // window allows.
  for (int width : {d->width(), d->minimumWidth()}) {
    d->resize(width, d->height());
    QApplication::processEvents();
    const QRect ok = d->findChild<QPushButton*>("Btn_OK")->geometry();
    const QRect cancel = d->findChild<QPushButton*>("Btn_Cancel")->geometry();
    EXPECT_GE(cancel.left() - ok.right(), 6) << width;
  }
}

}  // namespace
