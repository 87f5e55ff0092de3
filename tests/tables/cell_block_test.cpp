// Blocks of cells exchanged with spreadsheets, and what a paste would change.
#include <gtest/gtest.h>

#include "tables/cell_block.hpp"

using namespace tessaro;

namespace {

// Row number, text key, hidden column, check box, drop-down; four data rows.
TableSchema pasteSchema() {
  TableSchema s;
  s.window = "TFPaste";
  s.rootName = "Paste";
  s.gridRows = 5;
  ColumnSchema hidden = textColumn("Hidden", -1, 40);
  hidden.hidden = true;
  s.columns = {rowNumberColumn(74), textColumn("PGN", 76, 64), hidden, checkBoxColumn("Flag", 78, 64),
               dropDownColumn("Kind", -1, 64, {"Coil", "Holding Register"})};
  s.columns[4].fixedHeader = "Kind";
  return s;
}

TEST(CellBlock, SpreadsheetTextRoundTrips) {
  struct Case {
    const char* text;
    CellBlock block;
  } cases[] = {
      {"", {}},
      {"a\tb\n", {{"a", "b"}}},
      {"a\tb", {{"a", "b"}}},                      // no line break after the last row
      {"a\t\r\n\tc\r\n", {{"a", ""}, {"", "c"}}},  // CR LF, empty cells kept
      {"\"x\ty\"\t\"say \"\"hi\"\"\"\n", {{"x\ty", "say \"hi\""}}},
      {"\"two\nlines\"\tz\n", {{"two\nlines", "z"}}},
      {"\"open\tq\n", {{"\"open", "q"}}},  // a quote never closed is a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseCellBlock(c.text), c.block) << c.text;
    EXPECT_EQ(parseCellBlock(formatCellBlock(c.block)), c.block) << c.text;
  }
  EXPECT_EQ(formatCellBlock({{"a", "b\tc"}, {"", "\"q\""}}), "a\t\"b\tc\"\n\t\"\"\"q\"\"\"\n");
}

TEST(CellBlock, EntriesAreCheckedAsTypingChecksThem) {
  const TableSchema s = pasteSchema();
  struct Case {
    int column;
    std::string text;
    bool ok;
    std::string stored;
  } cases[] = {
      {1, "0xFE01", true, "0xFE01"}, {1, "", true, ""},      {1, "a\tb", false, ""}, {1, "bell\x07", false, ""},
      {1, "\x7F", false, ""},        {1, "\xFF", false, ""},  // not UTF-8
      {3, "y", true, "Y"},           {3, "N", true, "N"},    {3, "", true, ""},      {3, "yes", false, ""},
      {4, "Coil", true, "Coil"},     {4, "coil", false, ""}, {0, "7", false, ""},
  };
  for (Case c : cases) {
    std::string text = c.text;
    const auto problem = cellEntryProblem(s.columns[static_cast<std::size_t>(c.column)], text);
    EXPECT_EQ(!problem, c.ok) << c.column << " " << c.text;
    if (c.ok) {
      EXPECT_EQ(text, c.stored);
    }
  }
}

TEST(CellBlock, PasteFillsVisibleColumnsOrRefusesTheWholeBlock) {
  const TableSchema s = pasteSchema();
  const TextTable texts;
  TableGrid g(s);
  g.setCell(1, 1, "keep");

  // Block columns skip the hidden column; unchanged cells are left out.
  PastePlan p = planPaste(s, texts, g, 1, 1, {{"keep", "y", "Coil"}, {"0x2", "N", ""}});
  ASSERT_FALSE(p.refusal) << *p.refusal;
  std::vector<std::tuple<int, int, std::string>> cells;
  for (const auto& c : p.cells) cells.emplace_back(c.row, c.column, c.text);
  EXPECT_EQ(cells,
            (std::vector<std::tuple<int, int, std::string>>{{1, 3, "Y"}, {1, 4, "Coil"}, {2, 1, "0x2"}, {2, 3, "N"}}));

  // Starting at the row-number column pastes from the first visible column.
  p = planPaste(s, texts, g, 4, 0, {{"a"}});
  ASSERT_FALSE(p.refusal);
  ASSERT_EQ(p.cells.size(), 1u);
  EXPECT_EQ(p.cells[0].column, 1);

  // Three rows from row 3 of a four-row table: two fit.
  p = planPaste(s, texts, g, 3, 1, {{"a"}, {"b"}, {"c"}});
  ASSERT_TRUE(p.refusal);
  EXPECT_EQ(*p.refusal,
            "The block has 3 rows, but from row 3 down only 2 fit in the table (4 rows). Nothing was pasted.");
  EXPECT_TRUE(p.cells.empty());

  p = planPaste(s, texts, g, 1, 3, {{"Y", "Coil", "x"}});
  ASSERT_TRUE(p.refusal);
  EXPECT_EQ(*p.refusal, "The block has 3 columns, but from this column only 2 fit. Nothing was pasted.");

  // The first failing cell is named and shown; nothing is planned.
  p = planPaste(s, texts, g, 1, 1, {{"a", "Y", "Coil"}, {"b", "maybe", "Nope"}});
  ASSERT_TRUE(p.refusal);
  EXPECT_EQ(p.row, 2);
  EXPECT_EQ(p.column, 3);
  EXPECT_TRUE(p.cells.empty());
  EXPECT_NE(p.refusal->find("Row 2, "), std::string::npos) << *p.refusal;
  EXPECT_NE(p.refusal->find("a check box takes Y or N, not \"maybe\""), std::string::npos) << *p.refusal;

  EXPECT_TRUE(planPaste(s, texts, g, 1, 1, {}).refusal);
}

TEST(CellBlock, CopiedRowsPasteBackUnchanged) {
  const TableSchema s = pasteSchema();
  const TextTable texts;
  TableGrid g(s);
  g.setCell(1, 1, "0x1");
  g.setCell(1, 3, "Y");
  g.setCell(2, 4, "Holding Register");
  const CellBlock block = copyCells(g, {1, 2}, editableColumns(s));
  EXPECT_EQ(block, (CellBlock{{"0x1", "Y", ""}, {"", "", "Holding Register"}}));
  const PastePlan p = planPaste(s, texts, g, 3, 1, parseCellBlock(formatCellBlock(block)));
  ASSERT_FALSE(p.refusal);
  for (const auto& c : p.cells) g.setCell(c.row, c.column, c.text);
  EXPECT_EQ(copyCells(g, {3, 4}, editableColumns(s)), block);
}

}  // namespace
