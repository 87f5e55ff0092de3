/*
 * Tests TableDialog on a small five-column schema: a row-number column, a drop-down, a text key, a
 * check box and an optional text column. Each test builds a dialog whose file callback returns the
 * fixture's file. It then drives the dialog with clicks, keys and setCell, and checks the cells,
 * the messages caught by RecordingMessages and the file's bytes. The answers to expected questions
 * are queued in recorded.answers before the click that asks them, and are used in order. Nothing
 * is written to the file before OK, and showing the dialog reloads the grid from the file.
 */
#include "tables/ui/table_dialog.hpp"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "common/atomic_file.hpp"
#include "common/text.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// Data page (drop-down), PGN (key), transport protocol (check box), mnemonic.
TableSchema smallSchema() {
  // The text fields hold numbers that the dialog looks up in the TextTable as STRnn. For example,
  // header 76 is shown as "PGN" and becomes "Numero PGN" once STR76 is set.
  TableSchema s;
  s.window = "TFSmall";
  s.rootName = "Small";
  s.gridRows = 6;
  auto column = [](std::string attribute, int header, CellEditor editor, int width,
                   std::vector<std::string> items = {}) {
    ColumnSchema c;
    c.attribute = std::move(attribute);
    c.headerText = header;
    c.editor = editor;
    c.width = width;
    c.items = std::move(items);
    return c;
  };
  s.columns = {column("", 74, CellEditor::RowNumber, 30), column("DataPage", 75, CellEditor::DropDown, 64, {"0", "1"}),
               column("PGN", 76, CellEditor::Text, 90), column("TP", 78, CellEditor::CheckBox, 64),
               column("Mnemonic", 82, CellEditor::Text, 160)};
  // Only Mnemonic is optional. A row without it loads with an empty cell, while a row missing PGN
  // stops the reading.
  s.columns[4].optional = true;
  // PGN is the key. The table ends at the first row whose key is empty, and anything below that
  // row is not saved.
  s.keyColumn = 2;
  s.captionText = 72;
  s.descriptionText = 73;
  s.okText = 83;
  s.cancelText = 84;
  s.deleteRowText = 85;
  s.deleteQuestionText = 86;
  s.errorPrefixText = 87;
  // Set_Lang must leave the dialog at exactly this size.
  s.clientWidth = 520;
  s.clientHeight = 300;
  return s;
}

// informationBox decides how the same failure is shown: true reports it as Information, false as
// Error.
TableValidator pgnValidator(bool informationBox = false) {
  return [informationBox](const TableGrid& g, const TextTable& t, ProductType) -> std::optional<ValidationError> {
    // The lambda captures only the flag, so it builds the schema again each time it runs.
    const TableSchema s = smallSchema();
    for (int r : tableRows(s, g)) {
      // The -1 fallback makes text that does not parse as a number fail the same way as a value
      // out of range. In the tests, " 0xFEF1" passes while "12 " with a trailing blank fails.
      const int pgn = Text_To_Int(g.cell(r, 2), -1);
      if (pgn < 0 || pgn > 0xFFFF) {
        // Text 89 after the row prefix becomes "Error in row 3!! PGN must be between 0x0000 and
        // 0xFFFF".
        ValidationError e = rowError(s, t, r, 89);
        e.informationBox = informationBox;
        return e;
      }
    }
    return std::nullopt;
  };
}

class TableDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { setMessages(&recorded); }
  void TearDown() override { setMessages(nullptr); }

  std::unique_ptr<TableDialog> makeDialog(TableSchema schema = smallSchema(), TableValidator v = pgnValidator()) {
    // The file callback reads file each time it is called, so changing file after construction
    // changes where the dialog reads and writes.
    return std::make_unique<TableDialog>(std::move(schema), std::move(v), texts, 5, [this] { return file; });
  }
  void writeFile(const std::string& text) { ASSERT_TRUE(writeFileAtomic(file, text)); }
  // "<missing>" stands for an absent file, so a test can check that nothing was written.
  std::string fileBytes() const { return readFileBytes(file).value_or("<missing>"); }
  static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

  // Opens the cell editor as a double-click or a key would and returns it.
  static QWidget* openEditor(TableDialog& d, int row, int col) {
    // The cell is made current first so the editor opens on it. indexWidget returns nullptr when
    // no editor opened, for example on a read-only cell.
    d.setCurrentCell(row, col);
    const QModelIndex i = d.model()->indexOf(row, col);
    d.view()->edit(i);
    return d.view()->indexWidget(i);
  }

  TempDir dir;
  // TempDir gives every test a fresh directory, so no file is present until a test writes one.
  std::filesystem::path file = dir.path() / "Small.xml";
  TextTable texts;
  RecordingMessages recorded;
};

// Ends with the same trailer the typed-row test shows a save writing, so a file that was never
// saved compares equal to this text. The third row's TP is empty.
const char* kThreeRows =
    "<Small><row DataPage=\"0\" PGN=\"1\" TP=\"N\" Mnemonic=\"a\"/><row DataPage=\"0\" PGN=\"2\" TP=\"Y\" "
    "Mnemonic=\"b\"/><row DataPage=\"1\" PGN=\"3\" TP=\"\" Mnemonic=\"c\"/></Small><!--SW_VERSION = 1.402-->";

TEST_F(TableDialogTest, TypedRowIsSavedOnOkExactlyAsTyped) {
  auto d = makeDialog();
  d->show();
  EXPECT_EQ(d->windowTitle(), "Receive J1939");
  EXPECT_EQ(d->findChild<QLabel*>("L_SW_Code")->text(), "SW40806");
  EXPECT_EQ(d->findChild<QLabel*>("L_SW_Desc")->text(), "Receive J1939 Frames");
  EXPECT_EQ(d->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "PGN");
  EXPECT_EQ(d->cell(3, 0), "3");  // row numbers in the fixed column
  EXPECT_FALSE(d->model()->flags(d->model()->indexOf(1, 0)) & Qt::ItemIsEditable);

  auto* combo = qobject_cast<QComboBox*>(openEditor(*d, 1, 1));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 2);
  // Two Down presses on the two-item list end on the last item, "1", which is saved as
  // DataPage="1".
  QTest::keyClick(combo, Qt::Key_Down);
  QTest::keyClick(combo, Qt::Key_Down);
  // The combo box's choice reaches the cell only when it is committed.
  d->view()->commitOpenEditor();

  QWidget* pgn = openEditor(*d, 1, 2);
  ASSERT_NE(pgn, nullptr);
  // The leading blank is kept: the save writes PGN=" 0xFEF1" with no trimming.
  QTest::keyClicks(pgn, " 0xFEF1");

  d->setCurrentCell(1, 3);  // the check box toggles with the space bar
  QTest::keyClick(d->view(), Qt::Key_Space);
  EXPECT_EQ(d->cell(1, 3), "Y");

  QTest::keyClicks(openEditor(*d, 1, 4), "Engine <1>");
  // Row 3 is filled while row 2's key stays empty, so row 3 lies below the end of the table.
  QTest::keyClicks(openEditor(*d, 3, 4), "below the first blank key: not saved");

  // Row 3 lies below the first blank key: OK says it is left out and saves
  // without it only on Yes.
  recorded.answers = {false};
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Question);
  EXPECT_EQ(recorded.log[0].text,
            "The table ends at row 2, whose PGN is empty, so what lies below it is not saved "
            "(rows: 3). Save the table without it? (No: back to the table)");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->currentRow(), 2);
  EXPECT_EQ(d->currentColumn(), 2);
  EXPECT_EQ(fileBytes(), "<missing>");

  recorded.answers = {true};
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.log.size(), 2);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_FALSE(d->isVisible());
  // Attributes are written in column order, and the row-number column has no attribute to write.
  // '<' is escaped as &lt; and '>' is not.
  EXPECT_EQ(fileBytes(),
            "<Small><row DataPage=\"1\" PGN=\" 0xFEF1\" TP=\"Y\" Mnemonic=\"Engine &lt;1>\"/></Small>"
            "<!--SW_VERSION = 1.402-->");
}

TEST_F(TableDialogTest, FailedValidationShowsTheMessageSelectsTheRowAndKeepsTheFile) {
  writeFile(kThreeRows);
  // The same failure is checked once with each kind of message box.
  for (bool informationBox : {false, true}) {
    recorded.log.clear();
    auto d = makeDialog(smallSchema(), pgnValidator(informationBox));
    d->show();
    // Typing replaces "2" with "20", which is valid, so only row 3 fails.
    QTest::keyClicks(openEditor(*d, 2, 2), "20");  // typing replaces the cell
    d->setCell(3, 2, "12 ");                       // a trailing blank makes it invalid
    // The current cell is moved away first, to show that the failure moves it to row 3.
    d->setCurrentCell(1, 4);
    QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
    ASSERT_EQ(recorded.log.size(), 1);
    EXPECT_EQ(recorded.log[0].kind,
              informationBox ? RecordingMessages::Entry::Information : RecordingMessages::Entry::Error);
    EXPECT_EQ(recorded.log[0].text, "Error in row 3!! PGN must be between 0x0000 and 0xFFFF");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->currentRow(), 3);
    EXPECT_EQ(d->cell(2, 2), "20");  // the user's edits stay
    EXPECT_EQ(fileBytes(), kThreeRows);
  }
}

TEST_F(TableDialogTest, DeleteAsksForTheCurrentRowAndDeletesOnlyOnYes) {
  writeFile(kThreeRows);
  TableSchema s = smallSchema();
  s.deleteQuestionSuffixText = 266;  // "?"
  auto d = makeDialog(s);
  d->show();
  d->setCurrentCell(2, 4);
  // The first click is answered No and the second Yes.
  recorded.answers = {false, true};

  QTest::mouseClick(button(d.get(), "Btn_DelRow"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Are you sure to delete the Row number 2?");
  EXPECT_EQ(d->cell(2, 4), "b");

  QTest::mouseClick(button(d.get(), "Btn_DelRow"), Qt::LeftButton);
  EXPECT_EQ(recorded.log.size(), 2);
  EXPECT_EQ(d->cell(1, 4), "a");
  // The rows below the deleted one move up, leaving row 3 empty, and the row-number column is
  // numbered again.
  EXPECT_EQ(d->cell(2, 4), "c");
  EXPECT_EQ(d->cell(2, 0), "2");
  EXPECT_EQ(d->cell(3, 2), "");
  EXPECT_EQ(d->currentRow(), 2);
  EXPECT_EQ(fileBytes(), kThreeRows);  // nothing is saved before OK
}

TEST_F(TableDialogTest, InsertRowButtonOnlyWithItsTextAndInsertsABlankRowAtTheCurrentRow) {
  writeFile(kThreeRows);
  // Without insertRowText the dialog has no Insert button at all.
  EXPECT_EQ(button(makeDialog().get(), "Btn_InsRow"), nullptr);

  TableSchema s = smallSchema();
  s.insertRowText = 377;
  auto d = makeDialog(s);
  d->show();
  QPushButton* ins = button(d.get(), "Btn_InsRow");
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->text(), "Insert Row");
  d->setCurrentCell(2, 2);
  QTest::mouseClick(ins, Qt::LeftButton);
  EXPECT_TRUE(recorded.log.isEmpty());  // no question
  // A blank row goes in at the current row and the rows from there down move one down, with no
  // question asked.
  EXPECT_EQ(d->cell(2, 2), "");
  EXPECT_EQ(d->cell(3, 2), "2");
  EXPECT_EQ(d->cell(4, 2), "3");
}

TEST_F(TableDialogTest, EveryShowingStartsFromTheFileAndReportsLoadProblems) {
  writeFile(kThreeRows);
  auto d = makeDialog();
  d->show();
  d->setCell(1, 4, "edited");
  recorded.answers = {true};
  // Cancel with an edit asks first. Yes closes without saving, and the next show reloads "a" from
  // the file.
  QTest::mouseClick(button(d.get(), "Btn_Cancel"), Qt::LeftButton);  // Yes: discard
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_EQ(fileBytes(), kThreeRows);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.lastText(), "Discard the changes?");
  recorded.log.clear();
  d->show();
  EXPECT_EQ(d->cell(1, 4), "a");
  d->hide();

  // Row 2 lacks a required attribute: reading stops there with a message.
  writeFile("<Small><row DataPage=\"0\" PGN=\"1\" TP=\"N\"/><row DataPage=\"0\" TP=\"N\"/></Small>");
  d->show();
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_TRUE(recorded.lastText().contains("PGN")) << recorded.lastText().toStdString();
  EXPECT_EQ(d->cell(1, 2), "1");
  EXPECT_EQ(d->cell(1, 4), "");  // optional attribute missing: empty
  EXPECT_EQ(d->cell(2, 1), "");
}

TEST_F(TableDialogTest, WriteFailureIsReportedAndTheDialogStaysOpen) {
  auto d = makeDialog();
  // The directory does not exist, so the save on OK fails. The reported message must name the
  // file.
  file = dir.path() / "removed-project" / "Small.xml";
  d->show();
  d->setCell(1, 2, "100");
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_TRUE(recorded.lastText().contains("Small.xml")) << recorded.lastText().toStdString();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->cell(1, 2), "100");
}

TEST_F(TableDialogTest, CallersAddButtonsAndWriteCellsFromADoubleClick) {
  writeFile(kThreeRows);
  auto d = makeDialog();
  // -1 goes with a literal label here, while Btn_Extra takes its label from text 12.
  QPushButton* map = d->addButton("Btn_RegMap", -1, "Map");
  // Column 4 is read-only, so a double-click opens no editor and only the connected handler writes
  // the cell.
  d->model()->setColumnReadOnly(4);
  // What a request dialog does: open its map editor for the cell, write the result back.
  QObject::connect(d.get(), &TableDialog::cellDoubleClicked, d.get(), [&](int row, int col) {
    if (col == 4) d->setCell(row, col, QStringLiteral("1,2,3"));
  });
  QObject::connect(map, &QPushButton::clicked, d.get(), [&] {
    d->setCell(d->currentRow(), 4, QStringLiteral("map of row ") + QString::number(d->currentRow()));
  });
  QSignalSpy spy(d.get(), &TableDialog::cellDoubleClicked);
  d->show();
  // The window must be exposed before visualRect gives real positions for the mouse events.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  EXPECT_EQ(map->parentWidget(), d->buttonPanel());
  EXPECT_EQ(d->buttonPanel()->objectName(), "P_Button");

  const QRect cellRect = d->view()->visualRect(d->model()->indexOf(2, 4));
  // A real double-click: press and release, then the second press as a double-click.
  QTest::mousePress(d->view()->viewport(), Qt::LeftButton, {}, cellRect.center());
  QTest::mouseRelease(d->view()->viewport(), Qt::LeftButton, {}, cellRect.center());
  QTest::mouseDClick(d->view()->viewport(), Qt::LeftButton, {}, cellRect.center());
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][0].toInt(), 2);
  EXPECT_EQ(spy[0][1].toInt(), 4);
  EXPECT_EQ(d->cell(2, 4), "1,2,3");
  EXPECT_EQ(d->view()->indexWidget(d->model()->indexOf(2, 4)), nullptr);  // read-only: no editor

  d->setCurrentCell(3, 1);
  // The Map button acts on the current row, here row 3.
  QTest::mouseClick(map, Qt::LeftButton);
  EXPECT_EQ(d->cell(3, 4), "map of row 3");
}

TEST_F(TableDialogTest, SetLangFollowsTheTextTableAndTheLayoutFollowsTheSchema) {
  TableSchema s = smallSchema();
  s.columns[1].hidden = true;
  auto d = makeDialog(s);
  QPushButton* extra = d->addButton("Btn_Extra", 12);
  // Each "STRnn = text" line replaces a text number, and Set_Lang applies the new texts to the
  // title, the headers and the buttons, including added ones.
  texts.applyLanguageText("STR76 = Numero PGN\nSTR83 = Bene\nSTR72 = Ricevi\nSTR12 = Apri\n");
  d->Set_Lang();
  EXPECT_EQ(d->windowTitle(), "Ricevi");
  EXPECT_EQ(d->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Numero PGN");
  EXPECT_EQ(button(d.get(), "Btn_OK")->text(), "Bene");
  EXPECT_EQ(extra->text(), "Apri");
  EXPECT_TRUE(d->view()->isColumnHidden(1));
  // A column keeps its width unless its header needs more.
  EXPECT_GE(d->view()->columnWidth(2), 90);
  EXPECT_EQ(d->view()->clippedHeaderText(2), "");
  // The size comes from clientWidth and clientHeight.
  EXPECT_EQ(d->size(), QSize(520, 300));
  EXPECT_EQ(d->view()->objectName(), "sga");
  EXPECT_EQ(d->objectName(), "TFSmall");
}

// A cell or header whose text is cut off shows the whole text as a tool tip;
// one that fits shows none. A header is never cut when the window opens.
TEST_F(TableDialogTest, CutTextShowsWholeInAToolTip) {
  writeFile(kThreeRows);
  texts.applyLanguageText("STR76 = Parameter Group Number of the frame\n");
  auto d = makeDialog();
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
  TableGridView* v = d->view();
  // When the window opens, the PGN column is widened to fit its long header, so the header is not
  // cut.
  EXPECT_EQ(v->clippedHeaderText(2), "");  // widened to its header
  EXPECT_GE(v->columnWidth(2), v->horizontalHeader()->sectionSizeHint(2));

  d->setCell(1, 2, QStringLiteral("0x1FEF1 is far too long a text for this column"));
  // Narrowing the column to 60 cuts both the long cell and the header. The short cell "2" still
  // fits.
  v->setColumnWidth(2, 60);
  const QModelIndex longCell = d->model()->indexOf(1, 2), shortCell = d->model()->indexOf(2, 2);
  EXPECT_EQ(v->clippedCellText(longCell), "0x1FEF1 is far too long a text for this column");
  EXPECT_EQ(v->clippedCellText(shortCell), "");
  EXPECT_EQ(v->clippedHeaderText(2), "Parameter Group Number of the frame");
  EXPECT_EQ(v->clippedHeaderText(1), "");

  // What the mouse resting on the cell and on the header shows.
  const QPoint at = v->visualRect(longCell).center();
  // A ToolTip help event is sent at the cell's centre, in viewport and global coordinates, as if
  // the mouse rested there.
  QHelpEvent cellTip(QEvent::ToolTip, at, v->viewport()->mapToGlobal(at));
  QApplication::sendEvent(v->viewport(), &cellTip);
  EXPECT_EQ(QToolTip::text(), "0x1FEF1 is far too long a text for this column");
  QHeaderView* h = v->horizontalHeader();
  // The point is 10 pixels inside section 2 at mid-height.
  const QPoint onHeader(h->sectionViewportPosition(2) + 10, h->height() / 2);
  QHelpEvent headerTip(QEvent::ToolTip, onHeader, h->viewport()->mapToGlobal(onHeader));
  QApplication::sendEvent(h->viewport(), &headerTip);
  EXPECT_EQ(QToolTip::text(), "Parameter Group Number of the frame");
  // The tip is hidden so it does not carry over into later tests.
  QToolTip::hideText();
}

TEST_F(TableDialogTest, Snapshot) {
  writeFile(kThreeRows);
  TableSchema s = smallSchema();
  s.insertRowText = 377;
  auto d = makeDialog(s);
  d->addButton("Btn_RegMap", -1, "Map");
  d->show();
  // The snapshot shows the optional Insert button and a caller's Map button together.
  EXPECT_FALSE(saveSnapshot(d.get(), "TableDialog").isEmpty());
}

}  // namespace
