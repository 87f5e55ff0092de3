// "Export CSV…" and "Import CSV…" in every grid window: the export holds what
// OK saves, the import fills the grid that OK then saves, and a refused
// import says where and changes nothing.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

#include "example_projects.hpp"
#include "table_window_test.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "tables/ui/table_csv_window.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// Fixture for the CSV buttons, built with no product type for the base. The file chooser is
// replaced so that the buttons take their paths from exportTo and importFrom instead of asking the
// user, and every name the window suggests is kept in suggestions.
class CsvWindows : public test::TableWindowTest {
 protected:
  CsvWindows() : TableWindowTest(std::nullopt) {}
  void SetUp() override {
    TableWindowTest::SetUp();
    // An export gets exportTo and any other role gets importFrom. Each call appends the suggested
    // name, so a test can check that it ends in ".csv".
    setCsvFileChooser([this](QWidget*, CsvFileRole role, const QString& suggested) {
      suggestions.push_back(suggested);
      return role == CsvFileRole::Export ? exportTo : importFrom;
    });
  }
  void TearDown() override {
    // The chooser captures this, so it is cleared before the fixture and its fields go away.
    setCsvFileChooser({});
    TableWindowTest::TearDown();
  }
  static void click(TableDialog& d, const char* name) {
    QPushButton* b = button(&d, name);
    // A failed ASSERT here returns only from click, not from the test; the message names the
    // button that was not found.
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Only cells inside a's rows and columns are compared, so b must be at least as large as a.
  static bool sameGrid(const TableGrid& a, const TableGrid& b) {
    for (int r = 0; r < a.rows(); ++r)
      for (int c = 0; c < a.columns(); ++c)
        if (a.cell(r, c) != b.cell(r, c)) return false;
    return true;
  }

  QString exportTo, importFrom;
  QStringList suggestions;
};

}  // namespace

// Every grid window of every example: export, spoil the grid, import the
// export, OK: the table file is as it was.
TEST_F(CsvWindows, EveryGridWindowExportsAndImportsWhatOkSaves) {
  // Counts the windows that made the whole round trip. The final check asks for at least 30, so a
  // change that makes windows get skipped fails the test.
  int windows = 0;
  for (const test::ExampleProject& example : test::exampleProjects()) {
    const fs::path project = dir.path() / example.name;
    // Each example is copied into the temporary directory, so the save on OK writes to the copy
    // and the example stays as it was.
    fs::copy(example.dir, project, fs::copy_options::recursive);
    files = Set_Files(example.type, project);
    for (const std::string& window : windowsOfType(example.type)) {
      const TableRecord* record = findTableRecord(window);
      // Unknown and non-grid windows are skipped, as are windows that openedForProject rejects for
      // this project.
      if (!record || !record->isGrid() || !openedForProject(example.type, window, project)) continue;
      const ProjectFile file = record->schema(example.type).file;
      // A window whose table file the copy lacks is skipped, because the byte comparison needs the
      // file as it was before.
      if (!fs::exists(fileOf(files, file))) continue;
      SCOPED_TRACE(example.name + " " + window);
      // The log is cleared so that the size checks count only this window's messages: one after
      // export, two after import.
      recorded.log.clear();
      const std::string before = fileBytes(file);
      auto d = open(window.c_str(), example.type);
      ASSERT_TRUE(d);
      const TableGrid loaded = d->grid();
      // Export and import use the same path, so the import reads exactly what the export just
      // wrote.
      exportTo = importFrom = QString::fromStdString((dir.path() / (example.name + "-" + window + ".csv")).string());
      click(*d, "Btn_ExportCsv");
      ASSERT_EQ(recorded.log.size(), 1);
      EXPECT_TRUE(recorded.lastText().startsWith("Exported ")) << recorded.lastText().toStdString();
      EXPECT_TRUE(suggestions.back().endsWith(".csv"));

      // Row 1's key and the last row's key are spoilt. The import must undo both, so it has to
      // empty the last row as well as rewrite row 1.
      d->setCell(1, d->schema().keyColumn, QStringLiteral("spoilt"));
      d->setCell(d->grid().rows() - 1, d->schema().keyColumn, QStringLiteral("a row too many"));
      click(*d, "Btn_ImportCsv");
      ASSERT_EQ(recorded.log.size(), 2);
      EXPECT_TRUE(recorded.lastText().startsWith("Imported ")) << recorded.lastText().toStdString();
      EXPECT_TRUE(sameGrid(d->grid(), loaded));
      // The import is one step: one undo gives back the two spoilt rows.
      d->model()->undoStack()->undo();
      EXPECT_EQ(d->cell(1, d->schema().keyColumn), QStringLiteral("spoilt"));
      EXPECT_EQ(d->cell(d->grid().rows() - 1, d->schema().keyColumn), QStringLiteral("a row too many"));
      d->model()->undoStack()->redo();
      EXPECT_TRUE(sameGrid(d->grid(), loaded));
      // The save on OK must reproduce the original bytes, which shows that the export and import
      // lost nothing the save writes.
      ok(*d);
      EXPECT_EQ(d->result(), QDialog::Accepted) << recorded.lastText().toStdString();
      EXPECT_EQ(fileBytes(file), before);
      ++windows;
    }
  }
  EXPECT_GE(windows, 30);
}

// The grid carries unsaved edits from here on. Every refused import must leave them in place, and
// the final export must contain them.
TEST_F(CsvWindows, ARefusedImportNamesRowAndColumnAndChangesNothing) {
  files = Set_Files(5, dir.path());
  auto d = open(kModbusReadReq_806, 5);
  d->setCell(1, 1, QStringLiteral("9"));
  d->setCell(1, 8, QStringLiteral("typed, not saved"));
  const TableGrid before = d->grid();
  // Columns in the CSV are separated by ';' and named by their header texts.
  const std::string header = "Slave ID;Type;Address;NPoint;Poll Time;Max Error;Registers / Status Map;Mnemonic\n";
  const struct {
    std::string csv;
    const char* message;
  } cases[] = {
      {header + "1;Coil Status;0;1;100;3;[1,1];\n2;Coil Status;0;1;0;3;[1,1];\n",
       "Nothing was imported from in.csv: Row 2, Poll Time: Poll Time must be between 1 and 100000000"},
      {header + "1;Coil Status;0;2;100;3;[1,1][1,9];\n",
       "Nothing was imported from in.csv: Row 1, Registers / Status Map: 3 - Map value out of range: pair 2 [1,9]; "
       "the byte must be 0 to 2000 and the bit 1 to 8"},
      {"Slave ID;Type;Adress\n",
       "Nothing was imported from in.csv: the header names an unknown column \"Adress\"; the table's columns: "
       "\"Slave ID\", \"Type\", \"Address\", \"NPoint\", \"Poll Time\", \"Max Error\", \"Registers / Status Map\", "
       "\"Mnemonic\""},
  };
  importFrom = QString::fromStdString((dir.path() / "in.csv").string());
  // In the first case row 1 is valid and row 2 is not, yet the grid stays equal to before: nothing
  // from the file is taken, not even its valid rows.
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFileAtomic(dir.path() / "in.csv", c.csv));
    click(*d, "Btn_ImportCsv");
    EXPECT_EQ(recorded.log.back().kind, RecordingMessages::Entry::Error);
    EXPECT_EQ(recorded.lastText().toStdString(), c.message);
    EXPECT_TRUE(sameGrid(d->grid(), before));
  }
  importFrom = QString::fromStdString((dir.path() / "gone.csv").string());
  click(*d, "Btn_ImportCsv");
  EXPECT_EQ(recorded.lastText().toStdString(), "Nothing was imported from gone.csv: the file does not exist");

  // An export that cannot be written says so; the grid's unsaved edits are
  // what a good export holds.
  exportTo = QString::fromStdString(dir.path().string());
  // The export target is the directory itself, which cannot be written as a file, so an Error must
  // be reported.
  click(*d, "Btn_ExportCsv");
  EXPECT_EQ(recorded.log.back().kind, RecordingMessages::Entry::Error);
  EXPECT_TRUE(recorded.lastText().startsWith("The table was not exported: ")) << recorded.lastText().toStdString();
  exportTo = QString::fromStdString((dir.path() / "out.csv").string());
  click(*d, "Btn_ExportCsv");
  // value_or("") turns a missing file into a failed find rather than an exception.
  EXPECT_NE(readFileBytes(dir.path() / "out.csv").value_or("").find("typed, not saved"), std::string::npos);
  saveSnapshot(d.get(), "TFModbusReadReq_806_csv_buttons");
}
