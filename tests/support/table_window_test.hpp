#pragma once
// The fixture of the table window tests: a project in a temporary folder, the
// built-in texts, recorded message boxes, and the window opened as the
// configurator makes it from the registry, driven as a user does.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "common/atomic_file.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_dialog_model.hpp"
#include "tables/ui/table_windows.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"

namespace tessaro::test {

class TableWindowTest : public ::testing::Test {
 protected:
  // The project's files are those of `type`; without one a test sets them.
  explicit TableWindowTest(std::optional<ProductType> type) {
    if (type) files = Set_Files(*type, dir.path());
  }
  void SetUp() override { setMessages(&recorded); }
  void TearDown() override { setMessages(nullptr); }

  std::unique_ptr<TableDialog> open(const char* window, ProductType type) {
    auto d = createTableDialog(window, {type, &texts, [this] { return files; }});
    EXPECT_NE(d, nullptr) << window;
    if (d) d->show();
    return d;
  }
  std::string fileBytes(ProjectFile f) const { return readFileBytes(fileOf(files, f)).value_or("<missing>"); }
  void writeFile(ProjectFile f, const std::string& text) { ASSERT_TRUE(writeFileAtomic(fileOf(files, f), text)); }

  static QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }
  static void ok(TableDialog& d) { QTest::mouseClick(button(&d, "Btn_OK"), Qt::LeftButton); }

  // Enters a cell as a user does: types into a text cell, picks a drop-down
  // item, toggles a check box with the space bar ("N": twice).
  static void enter(TableDialog& d, int row, int col, const QString& text) {
    const ColumnSchema& c = d.schema().columns[static_cast<std::size_t>(col)];
    d.setCurrentCell(row, col);
    if (c.editor == CellEditor::CheckBox) {
      QTest::keyClick(d.view(), Qt::Key_Space);
      if (text == "N") QTest::keyClick(d.view(), Qt::Key_Space);
      return;
    }
    const QModelIndex i = d.model()->indexOf(row, col);
    d.view()->edit(i);
    QWidget* editor = d.view()->indexWidget(i);
    ASSERT_NE(editor, nullptr) << col;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      const int item = combo->findText(text);
      ASSERT_GE(item, 0) << text.toStdString();
      combo->setCurrentIndex(item);
    } else {
      QTest::keyClicks(editor, text);
    }
    d.view()->commitOpenEditor();
  }

  TempDir dir;
  ProjectFiles files;
  TextTable texts;
  RecordingMessages recorded;
};

}  // namespace tessaro::test
