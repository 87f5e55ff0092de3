// What every grid window offers the same way: undo and redo, a question
// before unsaved changes are dropped, copy and paste with spreadsheets, and
// find. Each behaviour runs over every grid window of every product type.
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QUndoStack>

#include "table_window_test.hpp"
#include "tables/cell_block.hpp"
#include "tables/table_registry.hpp"
#include "tables/ui/grid_editing.hpp"
#include "uikit/screen_fit.hpp"
#include "uikit/snapshot.hpp"
#include "uikit/window_places.hpp"

using namespace tessaro;

namespace {

struct GridWindow {
  ProductType type;
  std::string window;
};
void PrintTo(const GridWindow& w, std::ostream* os) { *os << "type " << w.type << " " << w.window; }

std::vector<GridWindow> everyGridWindow() {
  std::vector<GridWindow> out;
  for (ProductType type : kProductTypes)
    for (const std::string& w : windowsOfType(type))
      if (const TableRecord* r = findTableRecord(w); r && r->isGrid()) out.push_back({type, w});
  return out;
}

class EveryGridWindow : public test::TableWindowTest, public ::testing::WithParamInterface<GridWindow> {
 protected:
  EveryGridWindow() : TableWindowTest(GetParam().type) {}

  std::unique_ptr<TableDialog> open() {
    auto d = TableWindowTest::open(GetParam().window.c_str(), GetParam().type);
    if (d)
      tester =
          std::make_unique<QAbstractItemModelTester>(d->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    return d;
  }

  // A value the column takes as typed: text, a ticked box, the first choice.
  static std::string sample(const ColumnSchema& c, int seed) {
    switch (c.editor) {
      case CellEditor::CheckBox: return "Y";
      case CellEditor::DropDown: return c.items.empty() ? "" : c.items[static_cast<std::size_t>(seed) % c.items.size()];
      default: return std::to_string(10 + seed);
    }
  }
  // The first visible column that takes typed text (every grid has one).
  static int textColumn(const TableDialog& d) {
    for (int c : editableColumns(d.schema()))
      if (d.schema().columns[static_cast<std::size_t>(c)].editor == CellEditor::Text) return c;
    return -1;
  }
  // A key pressed in the grid of the active window (shortcuts need one).
  static void key(TableDialog& d, Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.view()->setFocus();
    QTest::keyClick(d.view(), k, m);
  }

  std::unique_ptr<QAbstractItemModelTester> tester;
};

std::string windowName(const ::testing::TestParamInfo<GridWindow>& info) {
  return "type" + std::to_string(info.param.type) + "_" + info.param.window;
}

TEST_P(EveryGridWindow, EditsAndRowOperationsUndoAndRedo) {
  auto d = open();
  ASSERT_TRUE(d);
  const QString title = d->windowTitle();
  EXPECT_FALSE(title.endsWith('*'));
  const int col = textColumn(*d);
  ASSERT_GT(col, 0);
  // A step that changed nothing leaves nothing to undo.
  d->model()->beginEdit("nothing");
  d->model()->endEdit();
  EXPECT_EQ(d->model()->undoStack()->count(), 0);
  EXPECT_FALSE(d->model()->isModified());

  enter(*d, 1, col, "11");
  enter(*d, 2, col, "12");
  EXPECT_EQ(d->windowTitle().toStdString(), title.toStdString() + " *");
  if (button(d.get(), "Btn_DelRow")->isVisible()) {
    d->setCurrentCell(1, col);
    recorded.answers = {true};  // "Are you sure to delete the Row number 1"
    QTest::mouseClick(button(d.get(), "Btn_DelRow"), Qt::LeftButton);
    EXPECT_TRUE(recorded.answers.isEmpty());
    EXPECT_EQ(d->cell(1, col), "12");
    EXPECT_EQ(d->cell(2, col), "");
    key(*d, Qt::Key_Z);
    EXPECT_EQ(d->cell(1, col), "11");
    EXPECT_EQ(d->cell(2, col), "12");
    EXPECT_EQ(d->cell(2, 0), "2");
  }
  if (QPushButton* insert = button(d.get(), "Btn_InsRow")) {
    d->setCurrentCell(1, col);
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(d->cell(1, col), "");
    EXPECT_EQ(d->cell(2, col), "11");
    key(*d, Qt::Key_Z);
    EXPECT_EQ(d->cell(1, col), "11");
  }
  // Back to what the file held: no mark, nothing to ask on Cancel.
  key(*d, Qt::Key_Z);
  key(*d, Qt::Key_Z);
  EXPECT_EQ(d->cell(1, col), "");
  EXPECT_EQ(d->windowTitle().toStdString(), title.toStdString());
  EXPECT_FALSE(d->model()->isModified());
  key(*d, Qt::Key_Y);
  EXPECT_EQ(d->cell(1, col), "11");
  EXPECT_EQ(d->currentRow(), 1);  // the redone cell is shown
  EXPECT_EQ(d->windowTitle().toStdString(), title.toStdString() + " *");
}

TEST_P(EveryGridWindow, UnsavedChangesAreDiscardedOnlyWhenTheUserSaysSo) {
  auto d = open();
  ASSERT_TRUE(d);
  const std::string before = fileBytes(d->schema().file);
  // Nothing changed: Cancel closes without a word.
  QTest::mouseClick(button(d.get(), "Btn_Cancel"), Qt::LeftButton);
  EXPECT_FALSE(d->isVisible());
  EXPECT_TRUE(recorded.log.isEmpty());

  d->show();
  enter(*d, 1, textColumn(*d), "11");
  recorded.answers = {false, false, false, true};
  QTest::mouseClick(button(d.get(), "Btn_Cancel"), Qt::LeftButton);
  key(*d, Qt::Key_Escape, Qt::NoModifier);
  d->close();  // the window's X
  ASSERT_EQ(recorded.log.size(), 3);
  for (const auto& e : recorded.log) {
    EXPECT_EQ(e.text, "Discard the changes?");
    EXPECT_EQ(e.byDefault, Answer::No);
  }
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->cell(1, textColumn(*d)), "11");
  QTest::mouseClick(button(d.get(), "Btn_Cancel"), Qt::LeftButton);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_EQ(fileBytes(d->schema().file), before);
}

TEST_P(EveryGridWindow, RowsCopiedAsSpreadsheetTextPasteBackAsOneStep) {
  auto d = open();
  ASSERT_TRUE(d);
  const std::vector<int> columns = editableColumns(d->schema());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const int c = columns[k];
    const std::string v = sample(d->schema().columns[static_cast<std::size_t>(c)], static_cast<int>(k));
    d->setCell(1, c, qs(v));
  }
  // A press on row 1's number picks the whole row.
  const QModelIndex number = d->model()->indexOf(1, 0);
  if (!d->view()->isColumnHidden(0))
    QTest::mouseClick(d->view()->viewport(), Qt::LeftButton, {}, d->view()->visualRect(number).center());
  else
    d->view()->selectRow(0);
  key(*d, Qt::Key_C);
  const QString copied = QApplication::clipboard()->text();
  EXPECT_EQ(parseCellBlock(copied.toStdString()), copyCells(d->grid(), {1}, columns));

  d->setCurrentCell(3, columns.front());
  key(*d, Qt::Key_V);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  for (int c : columns) EXPECT_EQ(d->cell(3, c), d->cell(1, c)) << c;
  key(*d, Qt::Key_Z);  // one step takes the whole block back
  for (int c : columns) EXPECT_EQ(d->cell(3, c), "") << c;
  EXPECT_EQ(d->cell(1, columns.front()), d->cell(1, columns.front()));

  // Two rows at the last row: one fits, nothing is pasted.
  const int last = d->grid().rows() - 1;
  d->setCurrentCell(last, columns.front());
  QApplication::clipboard()->setText(copied + copied);
  key(*d, Qt::Key_V);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].text.toStdString(), "The block has 2 rows, but from row " + std::to_string(last) +
                                                    " down only 1 fit in the table (" + std::to_string(last) +
                                                    " rows). Nothing was pasted.");
  EXPECT_EQ(d->cell(last, columns.front()), "");

  // A cell that typing could not enter: the block is refused, the cell shown.
  recorded.log.clear();
  const int col = textColumn(*d);
  d->setCurrentCell(5, col);
  EXPECT_FALSE(d->editing()->paste("ok\nbad\x01\n"));
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_TRUE(recorded.log[0].text.contains("control character 0x01")) << recorded.lastText().toStdString();
  EXPECT_EQ(d->currentRow(), 6);
  EXPECT_EQ(d->currentColumn(), col);
  EXPECT_EQ(d->cell(5, col), "");
}

TEST_P(EveryGridWindow, FindWalksTheMatchesAndWraps) {
  auto d = open();
  ASSERT_TRUE(d);
  const int col = textColumn(*d);
  d->setCell(2, col, "zq1");
  d->setCell(5, col, "xZQ");
  d->setCurrentCell(1, col);
  key(*d, Qt::Key_F);
  FindBar* find = d->editing()->findBar();
  ASSERT_TRUE(find->widget()->isVisible());
  ASSERT_TRUE(find->field()->hasFocus());
  QTest::keyClicks(find->field(), "zq");
  struct Step {
    Qt::KeyboardModifiers modifiers;
    int row;
    const char* count;
  } steps[] = {{Qt::NoModifier, 2, "1 of 2"},
               {Qt::NoModifier, 5, "2 of 2"},
               {Qt::NoModifier, 2, "1 of 2"},  // wraps
               {Qt::ShiftModifier, 5, "2 of 2"}};
  for (const Step& s : steps) {
    QTest::keyClick(find->field(), Qt::Key_Return, s.modifiers);
    EXPECT_EQ(d->currentRow(), s.row);
    EXPECT_EQ(d->currentColumn(), col);
    EXPECT_EQ(find->countLabel()->text(), s.count);
  }
  // The window as the user sees it: unsaved mark, find bar, status of the find.
  EXPECT_FALSE(saveSnapshot(d.get(), QStringLiteral("%1_type%2_find").arg(qs(GetParam().window)).arg(GetParam().type))
                   .isEmpty());
  find->field()->setText("nowhere");
  EXPECT_FALSE(find->findNext());
  EXPECT_EQ(find->countLabel()->text(), "No match");
  // Escape closes the bar, not the window.
  QTest::keyClick(find->field(), Qt::Key_Escape);
  EXPECT_FALSE(find->widget()->isVisible());
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_P(EveryGridWindow, OpensAsLargeAsItsContentWantsAndWhereTheUserLeftIt) {
  MemoryWindowPlaces places;
  setWindowPlaces(&places);
  auto d = open();
  ASSERT_TRUE(d);
  QCoreApplication::sendPostedEvents();
  const QSize room = screenRoom(d.get());
  EXPECT_LE(d->width(), room.width());
  EXPECT_LE(d->height(), room.height());
  // Every column in view, unless the screen is narrower than they are.
  if (d->contentSize().width() <= room.width())
    EXPECT_EQ(d->view()->horizontalScrollBar()->maximum(), 0);
  else
    EXPECT_EQ(d->width(), room.width());
  EXPECT_EQ(d->height(), std::min(room.height(), d->contentSize().height()));

  // A double-click on a column's right divider fits the column to its text.
  const std::vector<int> columns = editableColumns(d->schema());
  int col = -1;
  for (int c : columns)
    if (c != columns.back() && d->schema().columns[static_cast<std::size_t>(c)].editor == CellEditor::Text) col = c;
  if (col > 0) {
    const QString wide(40, QLatin1Char('W'));
    d->setCell(1, col, wide);
    QHeaderView* header = d->view()->horizontalHeader();
    const QPoint divider(header->sectionViewportPosition(col) + header->sectionSize(col) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
    EXPECT_GE(header->sectionSize(col), d->view()->fontMetrics().horizontalAdvance(wide));
  }

  // Moved and resized by the user, closed, opened again: where it was left.
  // (No smaller than the window allows: its buttons set a minimum width.)
  const QRect left(40, 50, std::max(520, d->minimumWidth()), std::max(330, d->minimumHeight()));
  d->setGeometry(left);
  d->model()->markSaved();
  QTest::mouseClick(button(d.get(), "Btn_Cancel"), Qt::LeftButton);
  ASSERT_TRUE(places.place(d->objectName()));
  d.reset();
  auto again = open();
  EXPECT_EQ(again->geometry(), left);
  setWindowPlaces(nullptr);
}

INSTANTIATE_TEST_SUITE_P(TableEditing, EveryGridWindow, ::testing::ValuesIn(everyGridWindow()), windowName);

}  // namespace
