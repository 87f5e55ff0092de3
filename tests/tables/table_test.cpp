/*
 * Tests the grid tables, where an XML file of row elements maps onto a TableGrid laid out by a
 * TableSchema. Each test builds the small schema, fills a grid with setCell or writes a file into
 * a TempDir, then runs one step: loadTable, buildTableDocument or saveTable, row editing, rowError
 * and validationStatusLine, unsavedRows, or backupTableFile. Results are read back through
 * column(), which skips grid row 0. Column 0 holds the row numbers and the data columns start at
 * 1, so the PGN key is column 1.
 */
#include "tables/table.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "common/xml_file.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

// A small table: key "PGN", a check box and an optional column.
TableSchema smallSchema(TableExtent extent = TableExtent::UpToFirstBlankKey) {
  // The later tests fix what each field does. gridRows 5 gives four data rows: every column()
  // result here has four entries. keyColumn 1 makes PGN the key that decides where the saved table
  // ends. optionalColumn's "N" is filled in when a row lacks Extra, while a missing Flag stops the
  // load. The second argument of textColumn is a text id: the status-line test overrides STR76,
  // and the PGN column's name changes with it.
  TableSchema s;
  s.window = "TFSmall";
  s.rootName = "Small";
  s.gridRows = 5;
  s.columns = {rowNumberColumn(74), textColumn("PGN", 76, 64), checkBoxColumn("Flag", 78, 64),
               optionalColumn(textColumn("Extra", 819, 64), "N")};
  s.keyColumn = 1;
  s.extent = extent;
  s.errorPrefixText = 87;
  return s;
}

std::vector<std::string> column(const TableGrid& g, int c) {
  std::vector<std::string> v;
  for (int r = 1; r < g.rows(); ++r) v.push_back(g.cell(r, c));
  return v;
}

// The first file shows that values are kept verbatim, with the leading blank of " 0x1FEF1"
// included. It also shows that an element named x is read as a row just like row, and that an
// empty Flag is accepted. Rows without Extra get the default "N". The second file has a row
// without Flag, which fails the load: row 1 stays, and rows 2 and 3 of the earlier load are
// cleared instead of being kept.
TEST(Table, LoadFillsRowsOptionalDefaultsAndStopsAtAMissingAttribute) {
  TempDir dir;
  const auto file = dir.path() / "small.xml";
  const auto s = smallSchema();
  TableGrid g(s);

  ASSERT_TRUE(writeFileAtomic(file, std::string("<Small><row PGN=\" 0x1FEF1\" Flag=\"Y\" Extra=\"e\"/>"
                                                "<row PGN=\"2\" Flag=\"\"/><x PGN=\"3\" Flag=\"N\"/></Small>")));
  TableLoadResult r = loadTable(s, file, g);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(column(g, 1), (std::vector<std::string>{" 0x1FEF1", "2", "3", ""}));
  EXPECT_EQ(column(g, 3), (std::vector<std::string>{"e", "N", "N", ""}));
  EXPECT_EQ(column(g, 0), (std::vector<std::string>{"1", "2", "3", "4"}));

  ASSERT_TRUE(writeFileAtomic(file, std::string("<Small><row PGN=\"1\" Flag=\"Y\"/><row PGN=\"2\"/>"
                                                "<row PGN=\"3\" Flag=\"N\"/></Small>")));
  r = loadTable(s, file, g);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.complete);
  EXPECT_NE(r.message.find("row 2 has no attribute \"Flag\""), std::string::npos) << r.message;
  EXPECT_EQ(column(g, 1), (std::vector<std::string>{"1", "", "", ""}));
}

// The stale cell is overwritten on each load, which shows that loadTable clears the grid first. An
// XML declaration, comments and processing instructions around or between the rows count as no
// rows and raise no message.
TEST(Table, WhatAnXmlToolWritesAroundTheRowsIsSkipped) {
  TempDir dir;
  const auto s = smallSchema();
  TableGrid g(s);
  g.setCell(1, 1, "stale");
  for (std::string text :
       {"<?xml version=\"1.0\"?><Small><row PGN=\"1\" Flag=\"Y\"/><row PGN=\"2\" Flag=\"N\"/></Small>",
        "<!-- c -->\n<Small>\n<!-- d --><row PGN=\"1\" Flag=\"Y\"/>\n<?pi x?><row PGN=\"2\" Flag=\"N\"/></Small>"}) {
    ASSERT_TRUE(writeFileAtomic(dir.path() / "f.xml", text));
    const TableLoadResult r = loadTable(s, dir.path() / "f.xml", g);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.rowsRead, 2);
    EXPECT_EQ(column(g, 1), (std::vector<std::string>{"1", "2", "", ""}));
  }
  // Text beside the rows is shown as a problem of the file: OK keeps a copy of it first.
  ASSERT_TRUE(writeFileAtomic(dir.path() / "f.xml", std::string("<Small><row PGN=\"1\" Flag=\"Y\"/>\nnote</Small>")));
  // Stray text still gives ok, so the rows are shown, but complete turns false. The message names
  // the line and the element.
  const TableLoadResult r = loadTable(s, dir.path() / "f.xml", g);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.rowsRead, 1);
  EXPECT_EQ(r.message, "The file " + displayPath(dir.path() / "f.xml") +
                           " holds what it has no place for (line 2: the text \"note\" directly inside the table "
                           "element \"Small\", where only rows stand); the table shows what could be read of it.");
  g.setCell(1, 1, "stale");
  // A missing file is not an error: the result is ok and the grid is emptied.
  EXPECT_TRUE(loadTable(s, dir.path() / "none.xml", g).ok);
  EXPECT_EQ(g.cell(1, 1), "");
}

// Two failure modes. A truncated file fails, and its message names the file. Six rows for four
// data rows still loads (ok), but not completely: rows 1 to 4 are kept, and the message gives the
// count found.
TEST(Table, MalformedFileAndTooManyRowsAreReported) {
  TempDir dir;
  const auto s = smallSchema();
  TableGrid g(s);
  ASSERT_TRUE(writeFileAtomic(dir.path() / "bad.xml", std::string("<Small><row PGN=\"1\"")));
  TableLoadResult bad = loadTable(s, dir.path() / "bad.xml", g);
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.complete);
  EXPECT_NE(bad.message.find("bad.xml"), std::string::npos);

  std::string many = "<Small>";
  for (int i = 1; i <= 6; ++i) many += "<row PGN=\"" + std::to_string(i) + "\" Flag=\"N\"/>";
  ASSERT_TRUE(writeFileAtomic(dir.path() / "many.xml", many + "</Small>"));
  TableLoadResult r = loadTable(s, dir.path() / "many.xml", g);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.complete);
  EXPECT_NE(r.message.find("holds 6 rows"), std::string::npos) << r.message;
  EXPECT_EQ(column(g, 1), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// The dialogs stay lenient with a file that is not well-formed XML: they show
// what could be read, and say what is wrong, with the line.
TEST(Table, FileThatIsNotWellFormedLoadsAsFarAsItCanAndSaysWhy) {
  TempDir dir;
  const auto s = smallSchema();
  TableGrid g(s);
  ASSERT_TRUE(
      writeFileAtomic(dir.path() / "amp.xml",
                      std::string("<Small>\n<row PGN=\"1\" Flag=\"Y\"/>\n<row PGN=\"R&D\" Flag=\"N\"/></Small>")));
  TableLoadResult r = loadTable(s, dir.path() / "amp.xml", g);
  EXPECT_TRUE(r.ok);
  EXPECT_NE(r.message.find("amp.xml is not well-formed XML (line 3: a bare \"&\""), std::string::npos) << r.message;
  EXPECT_EQ(column(g, 1), (std::vector<std::string>{"1", "R&D", "", ""}));
}

// The key "  " counts as blank, so the save stops before row 2 and row 3 is not written. The
// trailing blank of "0x1FEF1 " is written unchanged. Extra is written as "" because the cell was
// never set, so the "N" default only applies on load. The third argument sets the version comment:
// 5 gives 1.402 and 2 gives 1.204.
TEST(Table, SaveWritesRowsUpToTheFirstBlankKeyExactly) {
  const auto s = smallSchema();
  TableGrid g(s);
  g.setCell(1, 1, "0x1FEF1 ");
  g.setCell(1, 2, "Y");
  g.setCell(2, 1, "  ");  // blank key ends the table
  g.setCell(3, 1, "3");
  pugi::xml_document doc;
  buildTableDocument(s, g, 5, doc);
  EXPECT_EQ(serializeXml(doc), "<Small><row PGN=\"0x1FEF1 \" Flag=\"Y\" Extra=\"\"/></Small><!--SW_VERSION = 1.402-->");

  // Row 1 blank: root and comment only, whatever the rows below hold.
  g.setCell(1, 1, "");
  // Row 1 is now blank, so UpToFirstBlankKey writes no rows, even though row 3 still holds "3".
  buildTableDocument(s, g, 2, doc);
  EXPECT_EQ(serializeXml(doc), "<Small/><!--SW_VERSION = 1.204-->");

  // Tables that skip blank keys save the rows below them without a gap.
  const auto skip = smallSchema(TableExtent::SkipBlankKeyRows);
  // In this mode rows 1 and 2 both have blank keys and are skipped, and only row 3 is written. Its
  // Flag is empty because only row 1's Flag was set.
  buildTableDocument(skip, g, 5, doc);
  EXPECT_EQ(serializeXml(doc), "<Small><row PGN=\"3\" Flag=\"\" Extra=\"\"/></Small><!--SW_VERSION = 1.402-->");
}

// The four data rows hold p1..p4 in PGN, and each case edits its own copy of the grid.
TEST(Table, DeleteAndInsertRows) {
  const auto s = smallSchema();
  TableGrid g(s);
  for (int r = 1; r <= 4; ++r) g.setCell(r, 1, "p" + std::to_string(r));

  TableGrid del = g;
  // Rows below move up and the last row is left empty. Row numbers in column 0 stay 1..4, because
  // they belong to positions, not to contents.
  del.Delete_Row(1);
  EXPECT_EQ(column(del, 1), (std::vector<std::string>{"p2", "p3", "p4", ""}));
  EXPECT_EQ(column(del, 0), (std::vector<std::string>{"1", "2", "3", "4"}));

  TableGrid ins = g;
  // Rows from 2 down move one place lower and row 2 is left empty. The grid keeps its size, so p4
  // falls off the end.
  ins.Insert_Row(2);  // the last row's content is lost
  EXPECT_EQ(column(ins, 1), (std::vector<std::string>{"p1", "", "p2", "p3"}));

  TableGrid last = g;
  last.Delete_Row(4);
  EXPECT_EQ(column(last, 1), (std::vector<std::string>{"p1", "p2", "p3", ""}));
  // Row 0 and row 9 are outside the data rows 1..4, so both calls leave the grid unchanged.
  last.Insert_Row(0);  // not a data row: nothing happens
  last.Delete_Row(9);
  EXPECT_EQ(column(last, 1), (std::vector<std::string>{"p1", "p2", "p3", ""}));
}

// Taking a row out and putting it back where it was restores the grid
// exactly, row numbers included: what an undone Delete Row relies on.
TEST(Table, TakenRowPutBackRestoresTheGrid) {
  // takeRow, unlike Delete_Row, shrinks the grid by one row and leaves the row numbers stale until
  // renumber is called. The returned vector holds every cell of the row, with the row number at
  // index 0 and PGN at index 1.
  const auto s = smallSchema();
  TableGrid g(s);
  for (int r = 1; r <= 4; ++r) g.setCell(r, 1, "p" + std::to_string(r));
  TableGrid edited = g;
  std::vector<std::string> taken = edited.takeRow(2);
  EXPECT_EQ(edited.rows(), g.rows() - 1);
  EXPECT_EQ(column(edited, 0), (std::vector<std::string>{"1", "3", "4"}));
  edited.renumber();
  EXPECT_EQ(column(edited, 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(taken[1], "p2");
  edited.putRow(2, taken);
  edited.renumber();
  EXPECT_EQ(column(edited, 1), column(g, 1));
  EXPECT_EQ(column(edited, 0), column(g, 0));

  // Out of range: nothing changes.
  EXPECT_TRUE(edited.takeRow(0).empty());
  // Valid rows run from 1 to rows() - 1, so rows() itself is out of range and returns an empty
  // vector. putRow at rows() + 1 is likewise ignored, which the size check below confirms.
  EXPECT_TRUE(edited.takeRow(edited.rows()).empty());
  edited.putRow(edited.rows() + 1, {});
  EXPECT_EQ(edited.rows(), g.rows());
}

// rowError prefixes the text with the id passed as the last argument with "Error in row N!! ". A
// default TextTable already supplies the English text for 89.
TEST(Table, RowErrorMessageShape) {
  const auto s = smallSchema();
  TextTable texts;
  ValidationError e = rowError(s, texts, 3, 89);
  EXPECT_EQ(e.row, 3);
  EXPECT_EQ(e.message, "Error in row 3!! PGN must be between 0x0000 and 0xFFFF");
}

TEST(Table, StatusLineNamesRowColumnAndWhatTheTestWanted) {
  const auto s = smallSchema();
  TextTable texts;
  // The overload with a column keeps the same message and records the column. validationStatusLine
  // then places the row, the column name and the message into text 834, whose %1, %2 and %3 are
  // the row, the column caption and the message. The override below shows this.
  ValidationError e = rowError(s, texts, 3, 1, 89);
  EXPECT_EQ(e.message, "Error in row 3!! PGN must be between 0x0000 and 0xFFFF");  // the box is unchanged
  EXPECT_EQ(e.column, 1);
  EXPECT_EQ(validationStatusLine(s, texts, e), "Row 3, PGN: PGN must be between 0x0000 and 0xFFFF");
  // The line follows the language like every other text.
  texts.applyLanguageText("STR834 = %2 (Zeile %1): %3\nSTR76 = PGN-Nummer");
  EXPECT_EQ(validationStatusLine(s, texts, e), "PGN-Nummer (Zeile 3): PGN must be between 0x0000 and 0xFFFF");
}

// Rows that OK would drop without a word: below the first blank key, or
// with a blank key in a table that skips such rows.
TEST(Table, UnsavedRowsAreTheRowsWithDataOutsideTheTable) {
  // Rules traced by the cases. With UpToFirstBlankKey, gapRow is the first blank-key row, and only
  // when something is lost; otherwise it is 0. A row is unsaved when it lies at or below the gap
  // and has data. Flag "N" and the blank Extra " " do not count as data, and the empty row 3 of
  // the third case is not listed. With SkipBlankKeyRows there is no gap, and only blank-key rows
  // with data are listed.
  struct Case {
    const char* name;
    TableExtent extent;
    std::vector<std::vector<std::string>> rows;  // PGN, Flag, Extra of rows 1..4
    std::vector<int> unsaved;
    int gapRow;
  } const cases[] = {
      {"no gap", TableExtent::UpToFirstBlankKey, {{"1", "", ""}, {"2", "", ""}}, {}, 0},
      {"rows 1, 2 and 4 filled", TableExtent::UpToFirstBlankKey, {{"1"}, {"2"}, {""}, {"4"}}, {4}, 3},
      {"the gap row itself holds data",
       TableExtent::UpToFirstBlankKey,
       {{"1"}, {" ", "Y"}, {""}, {"", "", "x"}},
       {2, 4},
       2},
      {"a cleared check box is no data", TableExtent::UpToFirstBlankKey, {{"1"}, {"", "N", " "}}, {}, 0},
      {"row 1 blank", TableExtent::UpToFirstBlankKey, {{""}, {"2"}, {"3"}}, {2, 3}, 1},
      {"skipped rows with data", TableExtent::SkipBlankKeyRows, {{"1"}, {"", "Y"}, {""}, {"4"}}, {2}, 0},
  };
  for (const auto& c : cases) {
    const auto s = smallSchema(c.extent);
    TableGrid g(s);
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      for (std::size_t k = 0; k < c.rows[r].size(); ++k)
        g.setCell(static_cast<int>(r) + 1, static_cast<int>(k) + 1, c.rows[r][k]);
    const UnsavedRows u = unsavedRows(s, g);
    EXPECT_EQ(u.rows, c.unsaved) << c.name;
    EXPECT_EQ(u.gapRow, c.gapRow) << c.name;
  }
  // Runs of consecutive rows collapse into "first-last". For example, 4, 5, 6 becomes "4-6", and
  // an empty list gives an empty string.
  EXPECT_EQ(rowListText({4}), "4");
  EXPECT_EQ(rowListText({2, 4, 5, 6, 9, 10}), "2, 4-6, 9-10");
  EXPECT_EQ(rowListText({}), "");
}

// The backup copies the file bytes without parsing them: this content is not even well-formed XML.
TEST(Table, BackupKeepsTheOriginalAndNeverOverwritesAnEarlierOne) {
  TempDir dir;
  const auto file = dir.path() / "J1939_Receive.xml";
  ASSERT_TRUE(writeFileAtomic(file, std::string("<ReceiveJ1939><row PGN=\"1\"/>")));
  const BackupResult first = backupTableFile(file);
  ASSERT_TRUE(first.io) << first.io.message;
  EXPECT_EQ(first.backup, dir.path() / "J1939_Receive.xml.bak");
  EXPECT_EQ(readFileBytes(first.backup), readFileBytes(file));

  ASSERT_TRUE(writeFileAtomic(file, std::string("second")));
  const BackupResult second = backupTableFile(file);
  ASSERT_TRUE(second.io);
  // A backup already exists, so the next name is .bak2. The first backup keeps its old content, as
  // the next check shows.
  EXPECT_EQ(second.backup, dir.path() / "J1939_Receive.xml.bak2");
  EXPECT_EQ(readFileBytes(second.backup), std::optional<std::string>("second"));
  EXPECT_EQ(readFileBytes(first.backup), std::optional<std::string>("<ReceiveJ1939><row PGN=\"1\"/>"));

  // A file that cannot be read gives no backup and says so.
  const BackupResult none = backupTableFile(dir.path() / "missing.xml");
  // A file that cannot be read fails with io false, and the message names that file.
  EXPECT_FALSE(none.io);
  EXPECT_NE(none.io.message.find("missing.xml"), std::string::npos);
}

TEST(Table, SaveFailureIsReportedAndNothingElseChanges) {
  TempDir dir;
  const auto s = smallSchema();
  TableGrid g(s);
  g.setCell(1, 1, "1");
  // The folder "gone" does not exist, so the save fails. The saves that follow show the failure
  // left no mark, and they round-trip PGN "1" through a fresh grid.
  IoResult r = saveTable(s, g, 5, dir.path() / "gone" / "small.xml");
  EXPECT_FALSE(r);
  EXPECT_TRUE(saveTable(s, g, 5, dir.path() / "small.xml"));
  TableGrid back(s);
  EXPECT_TRUE(loadTable(s, dir.path() / "small.xml", back).ok);
  EXPECT_EQ(back.cell(1, 1), "1");
}

}  // namespace
