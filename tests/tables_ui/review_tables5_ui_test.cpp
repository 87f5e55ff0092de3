// Review of the product type 5 table windows: buttons and texts per window,
// the delete question and its effect, and the map window with frame tables
// that no dialog would write.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include "common/atomic_file.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/ui/modbus_master_registers_dialog.hpp"
#include "tables/ui/map_editing.hpp"
#include "tables/ui/table_windows.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"

using namespace tessaro;

namespace {

// Exercises the product type 5 table windows through their widgets, with a fresh temporary project
// directory for each test. The fixture routes every message to a recorder that logs questions and
// answers them from a queued list. The first test checks each window's texts and buttons, the
// delete question and how rows shift after it. The second feeds the map dialog transmit frames
// with negative and huge byte counts. The third checks that double-clicking the map cell of a row
// without a Slave ID opens no dialog.
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

class ReviewTables5Ui : public ::testing::Test {
 protected:
  // Installed before each test so dialog questions land in the recorder; TearDown removes it so
  // nothing keeps pointing at a destroyed fixture member.
  void SetUp() override { setMessages(&recorded); }
  void TearDown() override { setMessages(nullptr); }

  // The lambda returns the fixture's current files on each call, and EXPECT_NE rather than ASSERT
  // keeps the loop going while naming the failing window.
  std::unique_ptr<TableDialog> open(const char* window) {
    auto d = createTableDialog(window, {5, &texts, [this] { return files; }});
    EXPECT_NE(d, nullptr) << window;
    if (d) d->show();
    return d;
  }

  TempDir dir;
  // Depends on dir being declared above it, since members are initialised in declaration order.
  ProjectFiles files = Set_Files(5, dir.path());
  TextTable texts;
  RecordingMessages recorded;
};

TEST_F(ReviewTables5Ui, ButtonsTextsAndTheDeleteQuestionOfEachWindow) {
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
    // Cleared per window so the size check below counts only this window's delete question.
    recorded.log.clear();
    auto d = open(c.window);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel*>("L_SW_Desc")->text(), c.description) << c.window;
    EXPECT_EQ(button(d.get(), "Btn_OK")->text(), "OK") << c.window;
    EXPECT_EQ(button(d.get(), "Btn_Cancel")->text(), "Cancel") << c.window;
    EXPECT_EQ(button(d.get(), "Btn_DelRow")->text(), "Delete Row") << c.window;
    QPushButton* ins = button(d.get(), "Btn_InsRow");
    // A missing button and a nullptr case both compare as "none".
    EXPECT_EQ(ins ? ins->text().toStdString() : std::string("none"), c.insertRow ? c.insertRow : "none") << c.window;
    // The register map button is expected exactly in the windows that also have Insert Row.
    EXPECT_EQ(button(d.get(), "Btn_RegMap") != nullptr, c.insertRow != nullptr) << c.window;

    // Rows 1..4 hold a, b, c, d in the last column; Yes on row 3 moves d up.
    const int last = d->grid().columns() - 1;
    // For r = 1..4, 'a' + r - 1 yields a, b, c, d.
    for (int r = 1; r <= 4; ++r) d->setCell(r, last, QString(QChar('a' + r - 1)));
    d->setCurrentCell(3, last);
    // One queued answer: Yes to the single delete question.
    recorded.answers = {true};
    QTest::mouseClick(button(d.get(), "Btn_DelRow"), Qt::LeftButton);
    ASSERT_EQ(recorded.log.size(), 1) << c.window;
    EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Question);
    EXPECT_EQ(recorded.log[0].text, c.question) << c.window;
    EXPECT_EQ((QStringList{d->cell(1, last), d->cell(2, last), d->cell(3, last), d->cell(4, last)}),
              (QStringList{"a", "b", "d", ""}))
        << c.window;
    // The first column keeps its numbering after the deletion, so row 3 still reads "3".
    EXPECT_EQ(d->cell(3, 0), "3");
    d->reject();
  }
}

TEST_F(ReviewTables5Ui, MapWindowOpensOnFramesWithImpossibleCounts) {
  ASSERT_TRUE(writeFileAtomic(
      fileOf(files, ProjectFile::J1939Transmit),
      std::string("<TransmitJ1939><row Priority=\"6\" DataPage=\"0\" PGN=\"1\" SourceAddress=\"0\" NumByte=\"-3\"/>"
                  "<row Priority=\"6\" DataPage=\"0\" PGN=\"2\" SourceAddress=\"0\" NumByte=\"2147483647\"/>"
                  "</TransmitJ1939>")));
  ConfRegs806Dialog d(texts, 5);
  // Read must resolve to the transmit file written above, since two frames are expected from it.
  d.setRequest({MapOrientation::Read, "1", "Holding Register", "0", "1", "[1,2]"}, j1939FileFor(MapOrientation::Read, files));
  d.show();
  auto* frames = d.findChild<QComboBox*>("CB_Sel_FrameJ1939");
  auto* bytes = d.findChild<QComboBox*>("CB_Available_Byte");
  ASSERT_EQ(frames->count(), 2);
  EXPECT_EQ(bytes->count(), 0);  // the first frame has no byte to offer
  frames->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, so it is emitted by hand to refresh the byte list.
  emit frames->activated(1);
  // The 2147483647 count is capped at kMaxMapPosition entries.
  EXPECT_EQ(bytes->count(), kMaxMapPosition);
  d.setCurrentCell(1, 1);
  bytes->setCurrentIndex(4);
  QTest::mouseClick(button(&d, "Btn_Import"), Qt::LeftButton);
  EXPECT_EQ(d.map().cell(1, 1), "2");  // -3 + 4 + 1
  // An empty log means the import raised no warning or question.
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

TEST_F(ReviewTables5Ui, DoubleClickOnTheMapOfARowWithoutSlaveOpensNothing) {
  auto read = open(kModbusReadReq_806);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(read.get()));
  read->setCell(1, 2, "Holding Register");  // a Type but no Slave ID
  bool opened = false;
  // Runs once the event loop turns; if a modal map dialog had opened it would be the active modal
  // widget, and rejecting it keeps the test from blocking.
  QTimer::singleShot(0, [&] {
    if (auto* w = qobject_cast<ConfRegs806Dialog*>(QApplication::activeModalWidget())) {
      opened = true;
      w->reject();
    }
  });
  read->setCurrentCell(1, 7);
  emit read->cellDoubleClicked(1, 7);
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);
  // The map cell stays empty because nothing was imported.
  EXPECT_EQ(read->cell(1, 7), "");
}

}  // namespace
