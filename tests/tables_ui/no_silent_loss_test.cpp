// The table windows never drop what the user entered without a word: rows
// that OK would leave out, a last row that Insert Row pushes out, and a file
// that did not load completely.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include "common/atomic_file.hpp"
#include "table_window_test.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/ui/map_editing.hpp"
#include "tables/ui/table_windows.hpp"
#include "uikit/messages.hpp"

using namespace tessaro;

namespace {

class NoSilentLossTest : public test::TableWindowTest {
 protected:
  NoSilentLossTest() : TableWindowTest(5) {}

  std::unique_ptr<TableDialog> open(const char* window) { return TableWindowTest::open(window, 5); }
  static void fillReceiveRow(TableDialog& d, int row, const char* pgn) {
    d.setCell(row, rx803::DataPage, "0");
    d.setCell(row, rx803::PGN, pgn);
    d.setCell(row, rx803::SourceAddress, "1");
  }
};

// Rows 1, 2 and 4 filled, row 3 left empty: OK names row 4 and saves without
// it only when told to; otherwise the user is back at row 3.
TEST_F(NoSilentLossTest, OkAsksBeforeRowsBelowAGapAreLeftOut) {
  auto d = open(kReceiveJ1939_803);
  fillReceiveRow(*d, 1, "0xFE01");
  fillReceiveRow(*d, 2, "0xFE02");
  fillReceiveRow(*d, 4, "0xFE04");
  d->setCell(5, rx803::Mnemonic, "note");

  recorded.answers = {false};
  ok(*d);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Question);
  EXPECT_EQ(recorded.log[0].byDefault, Answer::No);  // Enter keeps the rows
  EXPECT_EQ(recorded.log[0].text.toStdString(),
            "The table ends at row 3, whose PGN is empty, so what lies below it is not saved (rows: 4-5). Save the "
            "table without it? (No: back to the table)");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->currentRow(), 3);
  EXPECT_EQ(d->currentColumn(), rx803::PGN);
  EXPECT_EQ(fileBytes(ProjectFile::J1939Receive), "<missing>");

  // Filling the gap: nothing is left out, nothing to ask.
  fillReceiveRow(*d, 3, "0xFE03");
  d->setCell(5, rx803::Mnemonic, "");
  recorded.log.clear();
  ok(*d);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_NE(fileBytes(ProjectFile::J1939Receive).find("0xFE04"), std::string::npos);
}

TEST_F(NoSilentLossTest, YesSavesTheTableAsTheFileFormatWants) {
  auto d = open(kReceiveJ1939_803);
  fillReceiveRow(*d, 1, "0xFE01");
  fillReceiveRow(*d, 3, "0xFE03");
  recorded.answers = {true};
  ok(*d);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  const std::string saved = fileBytes(ProjectFile::J1939Receive);
  EXPECT_NE(saved.find("0xFE01"), std::string::npos);
  EXPECT_EQ(saved.find("0xFE03"), std::string::npos);
}

// The read table skips a row without Slave ID; one that holds other data is
// named before it is dropped.
TEST_F(NoSilentLossTest, OkAsksBeforeARowWithoutItsKeyIsLeftOut) {
  auto d = open(kModbusReadReq_806);
  const char* request[] = {"1", "Holding Register", "0", "1", "100", "0", "[1,2]", ""};
  for (int c = 1; c <= 8; ++c) {
    d->setCell(1, c, request[c - 1]);
    d->setCell(3, c, request[c - 1]);
  }
  d->setCell(2, 3, "17");  // an address, but no Slave ID
  recorded.answers = {false};
  ok(*d);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].text.toStdString(),
            "Rows whose Slave ID is empty are not saved, and some of them hold data (rows: 2). Save the table "
            "without them? (No: back to the table)");
  EXPECT_EQ(d->currentRow(), 2);
  EXPECT_EQ(d->currentColumn(), 1);
  EXPECT_EQ(fileBytes(ProjectFile::ModbusReadReq), "<missing>");
}

// Insert Row moves the last row out of the grid: with data in it, it asks
// first and inserts only on Yes; an empty last row goes without a question.
TEST_F(NoSilentLossTest, InsertRowAsksBeforeTheLastRowIsLost) {
  for (const char* window : {kModbusReadReq_806, kModbusWriteReq_806}) {
    recorded.log.clear();
    auto d = open(window);
    const int last = d->grid().rows() - 1;
    ASSERT_EQ(last, 480);
    d->setCell(2, 1, "7");
    d->setCurrentCell(2, 1);
    QPushButton* insert = d->findChild<QPushButton*>("Btn_InsRow");
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_TRUE(recorded.log.isEmpty()) << window;
    EXPECT_EQ(d->cell(3, 1), "7") << window;

    d->setCell(last, 3, "100");
    recorded.answers = {false, true};
    d->setCurrentCell(2, 1);
    QTest::mouseClick(insert, Qt::LeftButton);
    ASSERT_EQ(recorded.log.size(), 1) << window;
    EXPECT_EQ(recorded.log[0].text.toStdString(),
              "Row 480, the last row of the table, holds data that Insert Row removes. Insert the row anyway?");
    EXPECT_EQ(recorded.log[0].byDefault, Answer::No) << window;
    EXPECT_EQ(d->cell(3, 1), "7") << window;  // nothing moved
    EXPECT_EQ(d->cell(last, 3), "100") << window;

    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(recorded.log.size(), 2) << window;
    EXPECT_EQ(d->cell(4, 1), "7") << window;
    EXPECT_EQ(d->cell(last, 3), "") << window;

    // Undo brings the row that was pushed out back.
    d->model()->undoStack()->undo();
    EXPECT_EQ(d->cell(3, 1), "7") << window;
    EXPECT_EQ(d->cell(last, 3), "100") << window;
  }
}

// A file that loaded only partly: OK keeps the original beside it before
// replacing it, and says where.
TEST_F(NoSilentLossTest, OkKeepsTheOriginalOfAPartlyLoadedFile) {
  const std::string original =
      "<ReceiveJ1939><row DataPage=\"0\" PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"N\" StartByte=\"\" "
      "NumBytes=\"\" CancelData=\"N\" Mnemonic=\"a\"/><row DataPage=\"0\" PGN=\"2\"/><row PGN=\"3\"/></ReceiveJ1939>";
  const auto file = fileOf(files, ProjectFile::J1939Receive);
  ASSERT_TRUE(writeFileAtomic(file, original));
  auto d = open(kReceiveJ1939_803);
  ASSERT_EQ(recorded.log.size(), 1);  // the load says it stopped at row 2
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);

  ok(*d);
  ASSERT_EQ(recorded.log.size(), 2);
  EXPECT_EQ(recorded.log[1].kind, RecordingMessages::Entry::Information);
  EXPECT_EQ(recorded.log[1].text.toStdString(),
            "The file could not be read completely. Before it was replaced, its original was kept as " +
                displayPath(dir.path() / "J1939_Receive.xml.bak"));
  EXPECT_EQ(readFileBytes(dir.path() / "J1939_Receive.xml.bak"), std::optional<std::string>(original));
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_NE(fileBytes(ProjectFile::J1939Receive), original);

  // The next showing loads the whole (new) file: no second copy.
  d->show();
  ok(*d);
  EXPECT_EQ(recorded.log.size(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "J1939_Receive.xml.bak2"));
}

// When the copy cannot be made, nothing is saved and the window says why.
TEST_F(NoSilentLossTest, NoBackupNoSave) {
  const auto file = fileOf(files, ProjectFile::J1939Transmit);
  ASSERT_TRUE(writeFileAtomic(file, std::string("<TransmitJ1939><row")));
  auto d = open(kTransmitJ1939_803);
  ASSERT_EQ(recorded.log.size(), 1);
  // Between the load and OK the file became something that cannot be read.
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  ok(*d);
  ASSERT_EQ(recorded.log.size(), 2);
  EXPECT_EQ(recorded.log[1].kind, RecordingMessages::Entry::Error);
  EXPECT_EQ(recorded.log[1].text.toStdString(),
            "The original file could not be kept as a backup, so the table was not saved: The file " +
                displayPath(file) + " cannot be read.");
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

// A file the reading refuses is never shown as an empty table that OK would
// quietly save over it: the window says why, with the line, and OK keeps the
// original first.
TEST_F(NoSilentLossTest, ARefusedFileIsToldAndKeptBeforeOkReplacesIt) {
  const std::string row =
      "<row DataPage=\"0\" PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"N\" StartByte=\"\" NumBytes=\"\" "
      "CancelData=\"N\" Mnemonic=\"a\"/>";
  struct Case {
    const char* name;
    std::string content;
    const char* says;
  } const cases[] = {
      {"NUL bytes", std::string(512, '\0'), "cannot be read: line 1: a NUL byte, which XML does not allow"},
      {"invalid UTF-8", "<ReceiveJ1939>\n" + row + "<row Mnemonic=\"\xE9\"/></ReceiveJ1939>",
       "is not well-formed XML (line 2: the byte 0xE9, which is not UTF-8 text)"},
      {"text between rows", "<ReceiveJ1939>" + row + "\nnote</ReceiveJ1939>",
       "holds what it has no place for (line 2: the text \"note\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = fileOf(files, ProjectFile::J1939Receive);
    std::filesystem::remove(dir.path() / "J1939_Receive.xml.bak");
    ASSERT_TRUE(writeFileAtomic(file, c.content));
    recorded.log.clear();
    auto d = open(kReceiveJ1939_803);
    ASSERT_EQ(recorded.log.size(), 1);
    EXPECT_NE(recorded.log[0].text.toStdString().find(c.says), std::string::npos) << recorded.log[0].text.toStdString();
    fillReceiveRow(*d, 1, "0xFE01");
    ok(*d);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(readFileBytes(dir.path() / "J1939_Receive.xml.bak"), std::optional<std::string>(c.content));
  }
}

// A cell never takes a character the file could not hold, typed or pasted:
// the window refuses it, naming the cell, and the cell keeps its value.
TEST_F(NoSilentLossTest, ACharacterTheFileCannotHoldIsRefusedInTheCell) {
  auto d = open(kReceiveJ1939_803);
  fillReceiveRow(*d, 1, "0xFE01");
  d->setCell(1, rx803::Mnemonic, "pump");
  recorded.log.clear();
  EXPECT_FALSE(d->setCell(1, rx803::Mnemonic, QString::fromUtf8("pump\x01 2\r\n")));
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_EQ(recorded.log[0].text.toStdString(),
            "Row 1, Mnemonic: the control character 0x01, which XML does not allow, cannot be entered; the cell keeps "
            "its value.");
  EXPECT_EQ(d->cell(1, rx803::Mnemonic).toStdString(), "pump");
  // Line breaks and tabs are characters a file holds: they are kept and read back.
  EXPECT_TRUE(d->setCell(1, rx803::Mnemonic, QString::fromUtf8("a\tb\r\nc \xC3\xA9")));
  ok(*d);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  auto again = open(kReceiveJ1939_803);
  EXPECT_EQ(again->cell(1, rx803::Mnemonic).toStdString(), "a\tb\r\nc \xC3\xA9");
}

}  // namespace
