// After a failed OK the cell of the failed test is current, selected and in
// view, and the line under the grid says what the test wanted; the message
// box keeps its exact text. One table of cases across the table windows.
#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/atomic_file.hpp"
#include "table_window_test.hpp"
#include "tables/j1939_frames.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/ui/map_editing.hpp"
#include "tables/ui/table_windows.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// `count` rows made by `row(i)` (i from 1) inside `root`.
std::string tableFile(const char* root, int count, const std::function<std::string(int)>& row) {
  // Concatenates the opening tag, row(1) through row(count) and the closing tag, with no
  // declaration or whitespace. So tableFile("R", 2, f) gives "<R>" + f(1) + f(2) + "</R>", and a
  // count of 0 gives an empty root.
  std::string s = std::string("<") + root + ">";
  for (int i = 1; i <= count; ++i) s += row(i);
  return s + "</" + root + ">";
}

// A receive row that passes every check: StartByte 0 plus NumBytes 8 stays within 1 to 8. Without
// pgn, the PGN is the decimal text of 0xFE00 + i, so row 1 gets "65025". A case plants one bad
// value by passing pgn or numBytes, as "9" making 0 + 9 = 9.
std::string rxRow(int i, const char* pgn = nullptr, const char* numBytes = "8") {
  return "<row DataPage=\"0\" PGN=\"" + (pgn ? std::string(pgn) : std::to_string(0xFE00 + i)) +
         "\" SourceAddress=\"1\" TransportProtocol=\"N\" StartByte=\"0\" NumBytes=\"" + numBytes +
         "\" CancelData=\"N\" Mnemonic=\"rx " + std::to_string(i) + "\"/>";
}
// A transmit row whose only open part is SendTimer. The default "100" lies within 1 to 65535 ms,
// and the case that passes "0" falls below it. The PGN is the decimal text of 0xFF00 + i.
std::string txRow(int i, const char* sendTimer = "100") {
  return "<row Priority=\"6\" DataPage=\"0\" PGN=\"" + std::to_string(0xFF00 + i) +
         "\" SourceAddress=\"128\" NumByte=\"8\" Request=\"N\" DataChange=\"N\" OnTimer=\"Y\" SendTimer=\"" +
         sendTimer + "\" DefaultValues=\"\" Mnemonic=\"tx\"/>";
}
// A row for the frame window. Transport, start and count are open so a case can put start plus
// count past the limit, as 1780 + 6 = 1786 against 1785.
std::string frameRow(int i, const char* transport = "N", const char* start = "0", const char* count = "8") {
  return "<row DataPage=\"0\" PGN=\"" + std::to_string(0xFE00 + i) + "\" SourceAddress=\"1\" TransportProtocol=\"" +
         transport + "\" StartByte=\"" + start + "\" NumBytes=\"" + count +
         "\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"\"/>";
}
// A read request row whose Address is i, so every row differs. The default NPoint "2" matches the
// two pairs in "[1,2][3,4]", and a case breaks that balance with NPoint "126" or with the single
// pair "[1,2]".
std::string readRow(int i, const char* nPoint = "2", const char* map = "[1,2][3,4]") {
  return "<row SlaveID=\"1\" Type=\"Holding Register\" Address=\"" + std::to_string(i) + "\" NPoint=\"" + nPoint +
         "\" PollTime=\"100\" MaxError=\"0\" Regs_Status_Map=\"" + map + "\" Mnemonic=\"\"/>";
}
// A write request row with type and map open, so a case can give a Coil Status row the pair [5,0],
// whose bit 0 lies outside 1 to 8.
std::string writeRow(int i, const char* type = "Holding Register", const char* map = "[1,2][3,4]") {
  return "<row SlaveID=\"2\" Type=\"" + std::string(type) + "\" Address=\"" + std::to_string(i) +
         "\" NPoint=\"2\" PollTime=\"0\" OnChange=\"N\" OnCMD=\"N\" MaxError=\"0\" Regs_Status_Map=\"" + map +
         "\" Mnemonic=\"\"/>";
}

// One failing table: the window and its file, and the content written before opening. It also
// holds the 1-based row and column of the cell the failed check must leave current, the exact box
// and status line texts, and the product type, 5 unless a case gives another.
struct Case {
  const char* name;
  const char* window;
  ProjectFile file;
  std::string content;
  int row, column;
  const char* box;
  const char* status;
  ProductType type = 5;
};

class OffendingCellTest : public test::TableWindowTest {
 protected:
  OffendingCellTest() : TableWindowTest(5) {}
};

TEST_F(OffendingCellTest, AfterAFailedOkTheCellOfTheFailedTestIsCurrentAndInView) {
  // Box texts are compared exactly and may read differently from the status line. The NPoint box
  // ends after "between 1 and " while its line names 125, and the map boxes lead with a number
  // that the line puts after the cell's name.
  const Case cases[] = {
      {"receive PGN far down", kReceiveJ1939_803, ProjectFile::J1939Receive,
       tableFile("ReceiveJ1939", 250, [](int i) { return i == 240 ? rxRow(i, "0x1FEF1") : rxRow(i); }), 240, 2,
       "Error in row 240!! PGN must be between 0x0000 and 0xFFFF",
       "Row 240, PGN: PGN must be between 0x0000 and 0xFFFF"},
      {"receive byte count", kReceiveJ1939_803, ProjectFile::J1939Receive,
       tableFile("ReceiveJ1939", 3, [](int i) { return i == 2 ? rxRow(i, nullptr, "9") : rxRow(i); }), 2, 6,
       "Error in row 2!! Start Byte plus Number Bytes must be between 1 and 8",
       "Row 2, Num Bytes: Start Byte plus Number Bytes must be between 1 and 8"},
      {"transmit send timer", kTransmitJ1939_803, ProjectFile::J1939Transmit,
       tableFile("TransmitJ1939", 120, [](int i) { return i == 77 ? txRow(i, "0") : txRow(i); }), 77, 9,
       "Error in row 77!! Send Timer must be between 1 and 65535 ms",
       "Row 77, Send Timer: Send Timer must be between 1 and 65535 ms"},
      {"read NPoint names its limit", kModbusReadReq_806, ProjectFile::ModbusReadReq,
       tableFile("ModbusWriteRequest", 480, [](int i) { return i == 455 ? readRow(i, "126") : readRow(i); }), 455, 4,
       "Error row 455!! NPoint must be between 1 and ", "Row 455, NPoint: NPoint must be between 1 and 125"},
      {"read map count", kModbusReadReq_806, ProjectFile::ModbusReadReq,
       tableFile("ModbusWriteRequest", 30, [](int i) { return i == 12 ? readRow(i, "2", "[1,2]") : readRow(i); }), 12,
       7, "4 - Row 12, Registers / Status Map: Wrong number of map pairs: 1 pairs for 2 points",
       "Row 12, Registers / Status Map: 4 - Wrong number of map pairs: 1 pairs for 2 points"},
      {"write status map bit", kModbusWriteReq_806, ProjectFile::ModbusWriteReq,
       tableFile("ModbusWriteRequest", 300,
                 [](int i) { return i == 299 ? writeRow(i, "Coil Status", "[4,1][5,0]") : writeRow(i); }),
       299, 9,
       "3 - Row 299, Registers / Status Map: Map value out of range: pair 2 [5,0]; the byte must be 0 to 2000 and "
       "the bit 1 to 8",
       "Row 299, Registers / Status Map: 3 - Map value out of range: pair 2 [5,0]; the byte must be 0 to 2000 "
       "and the bit 1 to 8"},
      {"frame table: start plus count names the count", kReceiveJ1939Frame805, ProjectFile::J1939Receive,
       tableFile("ReceiveNMEA2000", 230, [](int i) { return i == 210 ? frameRow(i, "Y", "1780", "6") : frameRow(i); }),
       210, 6, "Error in row 210!! Start Byte plus Number Bytes must be between 0 and 1785",
       "Row 210, Num Bytes: Start Byte plus Number Bytes must be between 0 and 1785", 1},
  };
  for (const Case& c : cases) {
    recorded.log.clear();
    // The file set is rebuilt for each case's type before writing, so the frame case with type 1
    // writes the file that a window of that type is given.
    files = Set_Files(c.type, dir.path());
    ASSERT_TRUE(writeFileAtomic(fileOf(files, c.file), c.content));
    // The bytes before OK, or "" if the file is absent, prove at the end that a failed OK writes
    // nothing.
    const std::string before = readFileBytes(fileOf(files, c.file)).value_or("");
    // The lambda returns files when called rather than copying it now, so the window gets the set
    // rebuilt for this case.
    auto d = createTableDialog(c.window, {c.type, &texts, [this] { return files; }});
    ASSERT_NE(d, nullptr) << c.name;
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get())) << c.name;
    // The load must stay silent, so the single message counted after the click is the one OK
    // raised.
    ASSERT_TRUE(recorded.log.isEmpty()) << c.name << ": " << recorded.lastText().toStdString();
    EXPECT_FALSE(d->statusLine()->isVisible()) << c.name;
    // Starting at row 1, column 1 makes the move to the offending cell visible. The far-down cases
    // also need the grid scrolled for the view check.
    d->setCurrentCell(1, 1);

    QTest::mouseClick(d->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);

    ASSERT_EQ(recorded.log.size(), 1) << c.name;
    EXPECT_EQ(recorded.log[0].text.toStdString(), c.box) << c.name;
    EXPECT_TRUE(d->isVisible()) << c.name;
    const QModelIndex at = d->model()->indexOf(c.row, c.column);
    EXPECT_EQ(d->view()->currentIndex(), at) << c.name;
    EXPECT_TRUE(d->view()->selectionModel()->isSelected(at)) << c.name;
    // The cell's rectangle must lie inside the viewport, so the view has to scroll to rows such as
    // 455 of 480. On failure the message prints the rectangle's top and height against the
    // viewport height.
    EXPECT_TRUE(d->view()->viewport()->rect().contains(d->view()->visualRect(at)))
        << c.name << " " << d->view()->visualRect(at).y() << "/" << d->view()->visualRect(at).height() << " in "
        << d->view()->viewport()->height();
    EXPECT_TRUE(d->statusLine()->isVisible()) << c.name;
    EXPECT_EQ(d->statusLine()->text().toStdString(), c.status) << c.name;
    EXPECT_EQ(readFileBytes(fileOf(files, c.file)).value_or(""), before) << c.name;
    if (std::string(c.name) == "read map count") saveSnapshot(d.get(), "TFModbusReadReq_806_failed_ok");
  }
}

// Once the cell is put right, OK saves and the line is gone.
TEST_F(OffendingCellTest, TheStatusLineGoesWhenTheTableIsRight) {
  // Row 2 has the PGN "x", so the first OK fails and shows the line. Writing "0xFEF2" into row 2,
  // column 2 puts the table right, and the second OK saves.
  ASSERT_TRUE(writeFileAtomic(fileOf(files, ProjectFile::J1939Receive),
                              tableFile("ReceiveJ1939", 2, [](int i) { return i == 2 ? rxRow(i, "x") : rxRow(i); })));
  auto d = createTableDialog(kReceiveJ1939_803, {5, &texts, [this] { return files; }});
  d->show();
  QTest::mouseClick(d->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
  ASSERT_TRUE(d->statusLine()->isVisible());
  d->setCell(2, 2, "0xFEF2");
  QTest::mouseClick(d->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
  EXPECT_FALSE(d->statusLine()->isVisible());
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

// The line follows the cell it names: an edit elsewhere leaves it, a new
// wrong value in that row keeps it, the value put right clears it before
// any OK. A table of windows, a map among them.
TEST_F(OffendingCellTest, TheStatusLineClearsWhenTheCellItNamesIsCorrected) {
  // For each window this holds the offending cell and a value for it that keeps the row wrong. It
  // also holds the value and column that put the row right, which need not be the offending
  // column.
  struct Follow {
    const char* window;
    ProjectFile file;
    std::string content;
    int row, column;
    QString stillWrong, right;
    int fixColumn;  // the cell whose change puts the row right
  } const cases[] = {
      {kReceiveJ1939_803, ProjectFile::J1939Receive,
       tableFile("ReceiveJ1939", 3, [](int i) { return i == 2 ? rxRow(i, "x") : rxRow(i); }), 2, 2, "0x10000", "0xFEF2",
       2},
      {kModbusReadReq_806, ProjectFile::ModbusReadReq,
       tableFile("ModbusWriteRequest", 3, [](int i) { return i == 3 ? readRow(i, "2", "[1,2]") : readRow(i); }), 3, 7,
       "[1,2][3,4][5,6]", "3", 4},
  };
  for (const Follow& c : cases) {
    SCOPED_TRACE(c.window);
    ASSERT_TRUE(writeFileAtomic(fileOf(files, c.file), c.content));
    auto d = createTableDialog(c.window, {5, &texts, [this] { return files; }});
    d->show();
    QTest::mouseClick(d->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
    ASSERT_TRUE(d->statusLine()->isVisible());
    const QString line = d->statusLine()->text();
    // Column 8 of row 1 lies outside both offending cells, so the line text must stay exactly the
    // same.
    d->setCell(1, 8, "elsewhere");
    EXPECT_EQ(d->statusLine()->text(), line);
    // In the read case, three pairs against NPoint 2 is still wrong, so the line stays and still
    // names the row. Setting NPoint to 3 then matches the three pairs and clears it.
    d->setCell(c.row, c.column, c.stillWrong);
    EXPECT_TRUE(d->statusLine()->isVisible());
    EXPECT_TRUE(d->statusLine()->text().startsWith(QStringLiteral("Row %1, ").arg(c.row)))
        << d->statusLine()->text().toStdString();
    d->setCell(c.row, c.fixColumn, c.right);
    EXPECT_FALSE(d->statusLine()->isVisible());
  }
}

}  // namespace
