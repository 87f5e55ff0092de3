#pragma once
// Blocks of cells as spreadsheets exchange them on the clipboard, and what a
// paste of such a block into a table grid would change.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/table.hpp"

namespace tessaro {

using CellBlock = std::vector<std::vector<std::string>>;

// Tab-separated text: a line break after each row, a tab between cells; a
// cell holding a tab, a line break or a quote is put in quotes, its quotes
// doubled.
std::string formatCellBlock(const CellBlock& block);
// The reverse, as spreadsheets write it: "\r\n" or "\n" ends a row, the line
// break after the last row is optional, a cell that starts with a quote is
// quoted. Empty text gives no rows.
CellBlock parseCellBlock(std::string_view text);

// The columns a user sees and edits, left to right (not hidden, not the row
// numbers).
std::vector<int> editableColumns(const TableSchema& schema);

// The cells of grid rows `rows` in `columns`, as a block.
CellBlock copyCells(const TableGrid& grid, const std::vector<int>& rows, const std::vector<int>& columns);

// Why `text` cannot go into a cell of `column` as typing would put it: a
// check box takes "Y", "N" or nothing, a drop-down one of its items or
// nothing, any cell no control character and nothing an XML file cannot
// hold. A check box's "y"/"n" are written upper case into `text`.
std::optional<std::string> cellEntryProblem(const ColumnSchema& column, std::string& text);

struct PasteCell {
  int row = 0, column = 0;
  std::string text;
};
struct PastePlan {
  std::vector<PasteCell> cells;  // only those that change
  // Set when nothing may be pasted: the message, and the cell to show (the
  // first cell that fails, or the one the block would start at).
  std::optional<std::string> refusal;
  int row = 0, column = 0;
};
// The block pasted with its top left cell at grid row `row`, visible column
// `column`: each block column goes to the next editable column. A block that
// does not fit (more rows than the table has from `row` down, more columns
// than there are to the right) or holds a cell that typing could not enter is
// refused whole.
PastePlan planPaste(const TableSchema& schema, const TextTable& texts, const TableGrid& grid, int row, int column,
                    const CellBlock& block);

}  // namespace tessaro
