/*
 * Tests the J1939 frame table windows. Typed rows are written exactly on OK. Breaking the byte
 * budget shows an error and keeps both the window and the file unchanged. Each product type sets
 * the layout, and snapshots record the examples. FrameDialogsTest rebuilds the project file list
 * from projectDir on each open, so a test can point the window at an example folder or at its own
 * temporary one.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "given_size.hpp"
#include "table_window_test.hpp"

#include "common/atomic_file.hpp"
#include "tables/j1939_frames.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_windows.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

class FrameDialogsTest : public test::TableWindowTest {
 protected:
  FrameDialogsTest() : TableWindowTest(std::nullopt) {}
  // The file list is recomputed on each open, so a change to projectDir takes effect on the next
  // window.
  std::unique_ptr<TableDialog> open(const char* window, ProductType type) {
    files = Set_Files(type, projectDir);
    return TableWindowTest::open(window, type);
  }

  std::filesystem::path projectDir = dir.path();
};

// Windows opened on these folders must be rejected, never accepted, so the example files stay
// untouched.
std::filesystem::path example(const char* name) {
  return std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / name;
}

}  // namespace

TEST_F(FrameDialogsTest, TypedRowsAreSavedOnOkByteForByte) {
  struct Typed {
    const char* window;
    ProductType type;
    ProjectFile file;
    std::vector<std::pair<int, QString>> cells;
    std::string expected;
  } const rows[] = {
      {kReceiveJ1939Frame805,
       4,
       ProjectFile::J1939Receive,
       {{1, "0"}, {2, "0xFECA"}, {3, "0"}, {4, "Y"}, {5, "0"}, {6, "20"}, {8, "Y"}, {9, "500"}, {10, "DM1"}},
       "<ReceiveNMEA2000><row DataPage=\"0\" PGN=\"0xFECA\" SourceAddress=\"0\" TransportProtocol=\"Y\" "
       "StartByte=\"0\" "
       "NumBytes=\"20\" CancelData=\"\" OnRequest=\"Y\" OnReq_Time=\"500\" Mnemonic=\"DM1\"/></ReceiveNMEA2000>"
       "<!--SW_VERSION = 1.100-->"},
      {kTransmitJ1939Frame805,
       10,
       ProjectFile::J1939Transmit,
       {{1, "6"}, {2, "1"}, {3, "0x1FF00"}, {4, "128"}, {5, "100"}, {8, "Y"}, {9, "50"}},
       "<ReceiveNMEA2000><row Priority=\"6\" DataPage=\"1\" PGN=\"0x1FF00\" SourceAddress=\"128\" NumByte=\"100\" "
       "OnRequest=\"\" DataChange=\"\" OnTimer=\"Y\" OnTimer_Time=\"50\" Mnemonic=\"\"/></ReceiveNMEA2000>"
       "<!--SW_VERSION = 1.002-->"},
      {kTransmitJ1939FrameAtmel808,
       7,
       ProjectFile::J1939Transmit,
       {{1, "3"}, {2, "0"}, {3, "65280"}, {4, "5"}, {5, "status"}},
       "<COBID><row Priority=\"3\" DP=\"0\" PGN=\"65280\" ID_DEV=\"5\" Mnemonic=\"status\"/></COBID>"
       "<!--SW_VERSION = 3.122-->"},
  };
  for (const Typed& t : rows) {
    recorded.log.clear();
    auto d = open(t.window, t.type);
    ASSERT_TRUE(d);
    // Every typed cell goes into row 1, so the saved file holds exactly one row.
    for (const auto& [col, text] : t.cells) enter(*d, 1, col, text);
    ok(*d);
    EXPECT_TRUE(recorded.log.isEmpty()) << t.window << ": " << recorded.lastText().toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted) << t.window;
    // The expected bytes fix the root element, the attribute order, empty values for columns left
    // untyped and the trailing version comment.
    EXPECT_EQ(fileBytes(t.file), t.expected) << t.window;
  }
}

TEST_F(FrameDialogsTest, ByteBudgetMessageKeepsTheDialogOpenAndTheFile) {
  // Product type 8: 29 single frames and a transport-protocol frame of 12 bytes is 244 bytes.
  std::string rows;
  // PGNs 61440 to 61468 give 29 distinct single frames.
  for (int i = 0; i < 29; ++i)
    rows += "<row DataPage=\"0\" PGN=\"" + std::to_string(61440 + i) +
            "\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" NumBytes=\"\" CancelData=\"N\" "
            "OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"\"/>";
  rows +=
      "<row DataPage=\"0\" PGN=\"65226\" SourceAddress=\"0\" TransportProtocol=\"Y\" StartByte=\"0\" "
      "NumBytes=\"12\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"DM1\"/>";
  const std::string before = "<ReceiveNMEA2000>" + rows + "</ReceiveNMEA2000><!--SW_VERSION = 1.000-->";
  files = Set_Files(8, projectDir);
  // The file is written before the window opens, so the window loads these 30 rows.
  ASSERT_TRUE(writeFileAtomic(fileOf(files, ProjectFile::J1939Receive), before));

  auto d = open(kReceiveJ1939Frame805, 8);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->model()->rowCount(), 30);
  EXPECT_EQ(d->cell(30, rx805::NumBytes), "12");
  // One more byte makes 245. The comment above gives 244 in all, which leaves 8 bytes for each
  // single frame: 29 × 8 + 12 = 244.
  d->setCell(30, rx805::NumBytes, "13");
  ok(*d);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_EQ(recorded.log[0].text, "Error in row 30!! The Configuration use more of 244 bytes");
  EXPECT_TRUE(d->isVisible());
  // The refused save must leave the file byte for byte as it was.
  EXPECT_EQ(fileBytes(ProjectFile::J1939Receive), before);
  EXPECT_FALSE(saveSnapshot(d.get(), "TFReceive_J1939_Frame_805_type8_budget").isEmpty());
  // The box as the user sees it.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tessaro"), recorded.log[0].text, QMessageBox::Ok);
  box.show();
  EXPECT_FALSE(saveSnapshot(&box, "TFReceive_J1939_Frame_805_budget_message").isEmpty());

  // Exactly 244 bytes is accepted, so the budget is inclusive.
  d->setCell(30, rx805::NumBytes, "12");  // at the limit again
  recorded.log.clear();
  ok(*d);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

// Three rows of 700 bytes total 2100, above the 2048 limit; the error names no row.
TEST_F(FrameDialogsTest, TransmitTotalOfTypes7And10HasNoRow) {
  auto d = open(kTransmitJ1939Frame805, 10);
  ASSERT_TRUE(d);
  for (int r = 1; r <= 3; ++r) {
    d->setCell(r, tx805::Priority, "6");
    d->setCell(r, tx805::DataPage, "0");
    d->setCell(r, tx805::PGN, QString::number(65280 + r));
    d->setCell(r, tx805::SourceAddress, "1");
    d->setCell(r, tx805::NumByte, "700");
  }
  ok(*d);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].text, "Error!! Total Number Bytes must be less of 2048");
  EXPECT_TRUE(d->isVisible());
  // Nothing was saved, so the project file still does not exist.
  EXPECT_EQ(fileBytes(ProjectFile::J1939Transmit), "<missing>");
}

TEST_F(FrameDialogsTest, LayoutByProductType) {
  auto rx = open(kReceiveJ1939Frame805, 3);
  test::expectGivenSizeOrScreen(rx.get(), QSize(876, 337));
  EXPECT_EQ(rx->windowTitle(), "Receive J1939 Frames");
  // Type 3 opens 250 empty rows; type 8, checked below, opens 30.
  EXPECT_EQ(rx->model()->rowCount(), 250);
  EXPECT_NE(rx->findChild<QPushButton*>("Btn_InsRow"), nullptr);
  EXPECT_EQ(rx->model()->headerData(rx805::OnReqTime, Qt::Horizontal, Qt::DisplayRole).toString(), "Time(ms)");

  auto tx4 = open(kTransmitJ1939Frame805, 4);
  test::expectGivenSizeOrScreen(tx4.get(), QSize(784, 337));
  // The byte-count column is hidden for type 4 and shown for type 7.
  EXPECT_TRUE(tx4->view()->isColumnHidden(tx805::NumByte));
  auto tx7 = open(kTransmitJ1939Frame805, 7);
  EXPECT_FALSE(tx7->view()->isColumnHidden(tx805::NumByte));
  EXPECT_EQ(tx7->model()->headerData(tx805::NumByte, Qt::Horizontal, Qt::DisplayRole).toString(), "Num Byte");
  EXPECT_EQ(open(kTransmitJ1939Frame805, 8)->model()->rowCount(), 30);

  auto simple = open(kTransmitJ1939FrameAtmel808, 7);
  EXPECT_EQ(simple->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "N");
  simple->setCurrentCell(4, 1);
  // The answer declines the deletion; only the question's wording, with the row number, is
  // checked.
  recorded.answers = {false};
  QTest::mouseClick(simple->findChild<QPushButton*>("Btn_DelRow"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Are you sure to delete the Row number 4");
}

TEST_F(FrameDialogsTest, SnapshotsOfTheExamples) {
  struct Shot {
    const char* example;
    ProductType type;
    const char* window;
    const char* name;
  } const shots[] = {
      {"EthernetBridge", 3, kReceiveJ1939Frame805, "TFReceive_J1939_Frame_805_type3"},
      {"EthernetLogger", 9, kReceiveJ1939Frame805, "TFReceive_J1939_Frame_805_type9"},
      {"ProfibusLink", 8, kReceiveJ1939Frame805, "TFReceive_J1939_Frame_805_type8"},
      {"ProfibusLink", 8, kTransmitJ1939Frame805, "TFTransmit_J1939_Frame_805_type8"},
  };
  for (const Shot& s : shots) {
    projectDir = example(s.example);
    auto d = open(s.window, s.type);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->cell(1, 1).isEmpty()) << s.name;
    EXPECT_FALSE(saveSnapshot(d.get(), QString::fromLatin1(s.name)).isEmpty());
    // Rejecting closes each example window without writing into the example folder.
    d->reject();  // nothing written into the example
  }
  // The windows of types 7 and 10 with a few rows typed.
  projectDir = dir.path();
  auto tx10 = open(kTransmitJ1939Frame805, 10);
  const char* tx[][6] = {{"6", "0", "0xFF10", "128", "8", "Y"}, {"3", "0", "0", "128", "1785", "N"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) tx10->setCell(r + 1, c + 1, QString::fromLatin1(tx[r][c]));
  EXPECT_FALSE(saveSnapshot(tx10.get(), "TFTransmit_J1939_Frame_805_type10").isEmpty());
  auto simple = open(kTransmitJ1939FrameAtmel808, 7);
  const char* row[] = {"6", "0", "0xFF10", "128", "PLC status"};
  for (int c = 0; c < 5; ++c) simple->setCell(1, c + 1, QString::fromLatin1(row[c]));
  EXPECT_FALSE(saveSnapshot(simple.get(), "TFTransmit_J1939_Frame_Atmel_808_type7").isEmpty());
  // Neither loading the examples nor typing the rows raised any message.
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}
