/*
 * Converts between the clipboard's tab-separated text and blocks of cells, and works out what
 * pasting a block into a table grid would change, without touching the grid. formatCellBlock and
 * parseCellBlock are each other's reverse for any block. copyCells reads grid rows into a block.
 * planPaste lays the block over editableColumns, starting at the chosen column. It puts every cell
 * through cellEntryProblem, the same check typing uses, and returns either the changed cells or a
 * single refusal; the caller applies PastePlan.cells.
 */
#include "tables/cell_block.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace tessaro {

namespace {

// Without quotes, a tab or line break inside a cell would split it on parsing, and a leading quote
// would be read as an opening quote.
bool needsQuotes(const std::string& cell) { return cell.find_first_of("\t\r\n\"") != std::string::npos; }

}  // namespace

// Every row ends with '\n', the last one included, and an empty block gives empty text. Example:
// {{"a", "b\"c"}} becomes a<TAB>"b""c" followed by a line break.
std::string formatCellBlock(const CellBlock& block) {
  std::string out;
  for (const auto& row : block) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += '\t';
      const std::string& cell = row[c];
      if (!needsQuotes(cell)) {
        out += cell;
        continue;
      }
      out += '"';
      for (char ch : cell) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

// Makes one pass over the text. Characters collect in `cell`, endCell moves the cell into `row`,
// and endRow moves the row into `block`.
CellBlock parseCellBlock(std::string_view text) {
  CellBlock block;
  std::vector<std::string> row;
  std::string cell;
  std::size_t i = 0;
  // This is set as soon as a row has any character. Text without a final line break therefore
  // still gives its last row, and a final line break adds no empty row. "a\tb" gives {{"a","b"}},
  // "a\n" gives {{"a"}}, and "" gives no rows.
  bool rowOpen = false;
  auto endCell = [&] {
    row.push_back(std::move(cell));
    cell.clear();
  };
  auto endRow = [&] {
    endCell();
    block.push_back(std::move(row));
    row.clear();
    rowOpen = false;
  };
  while (i < text.size()) {
    rowOpen = true;
    // A quote opens a quoted cell only as the first character of a cell. Elsewhere it is kept as
    // text.
    if (cell.empty() && text[i] == '"') {
      // A quoted cell runs to the quote that is not doubled.
      std::size_t j = i + 1;
      std::string quoted;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '"') {
          if (j + 1 < text.size() && text[j + 1] == '"') {
            quoted += '"';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        quoted += text[j++];
      }
      if (closed) {
        cell = std::move(quoted);
        i = j;
        // Text after the closing quote belongs to the cell as it stands.
        while (i < text.size() && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') cell += text[i++];
        continue;
      }
      // No closing quote: the quote is an ordinary character.
    }
    const char ch = text[i];
    if (ch == '\t') {
      endCell();
      ++i;
    } else if (ch == '\r' || ch == '\n') {
      endRow();
      // "\r\n" counts as one line break; a lone '\r' also ends the row.
      i += (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    } else {
      cell += ch;
      ++i;
    }
  }
  if (rowOpen) endRow();
  return block;
}

// Column 0 is skipped outright, and other columns are skipped when marked hidden.
std::vector<int> editableColumns(const TableSchema& schema) {
  std::vector<int> out;
  for (std::size_t c = 1; c < schema.columns.size(); ++c)
    if (!schema.columns[c].hidden) out.push_back(static_cast<int>(c));
  return out;
}

// Row numbers below 1 or past the grid's last row are dropped. So are column numbers outside the
// grid, so a line can be shorter than `columns`.
CellBlock copyCells(const TableGrid& grid, const std::vector<int>& rows, const std::vector<int>& columns) {
  CellBlock block;
  for (int r : rows) {
    if (r < 1 || r >= grid.rows()) continue;
    std::vector<std::string> line;
    for (int c : columns)
      if (c >= 0 && c < grid.columns()) line.push_back(grid.cell(r, c));
    block.push_back(std::move(line));
  }
  return block;
}

// The checks run in a fixed order. The RowNumber editor is refused even for empty text. Control
// characters are reported before the XML check. Empty text then passes for every other editor.
// Drop-down text must match an item exactly, case included. Quoted clipboard cells can carry tabs
// and line breaks, and this check refuses them.
std::optional<std::string> cellEntryProblem(const ColumnSchema& column, std::string& text) {
  if (column.editor == CellEditor::RowNumber) return std::string("the row number cannot be changed");
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7F) {
      static const char digits[] = "0123456789ABCDEF";
      // The character is shown in two hex digits. Example: 0x1B gives digits[1] and digits[11], so
      // "0x1B".
      return std::string("the control character 0x") + digits[ch >> 4] + digits[ch & 0xF] + " cannot be entered";
    }
  if (const auto problem = xmlCharacterProblem(text)) return problem->what + ", cannot be entered";
  if (text.empty()) return std::nullopt;
  if (column.editor == CellEditor::CheckBox) {
    const std::string upper = toUpperAscii(text);
    if (upper != "Y" && upper != "N") return "a check box takes Y or N, not " + quotedForMessage(text);
    text = upper;
  } else if (column.editor == CellEditor::DropDown) {
    if (std::find(column.items.begin(), column.items.end(), text) == column.items.end())
      return quotedForMessage(text) + " is not one of the column's choices";
  }
  return std::nullopt;
}

PastePlan planPaste(const TableSchema& schema, const TextTable& texts, const TableGrid& grid, int row, int column,
                    const CellBlock& block) {
  PastePlan plan;
  plan.row = row;
  plan.column = column;
  const std::vector<int> columns = editableColumns(schema);
  // The paste starts at the first editable column at or right of `column`, so a hidden `column`
  // moves the start to the next visible one.
  const auto start = std::find_if(columns.begin(), columns.end(), [column](int c) { return c >= column; });
  // Example: with 11 grid rows (data rows 1 to 10) and `row` 8, three block rows fit, and the
  // message reports 10 table rows.
  const int rowsFit = std::max(0, grid.rows() - row);
  const int columnsFit = static_cast<int>(columns.end() - start);
  std::size_t width = 0;
  // The widest line sets the width. Shorter lines fill fewer columns and leave the rest unchanged.
  for (const auto& line : block) width = std::max(width, line.size());
  const int blockRows = static_cast<int>(block.size());
  if (blockRows == 0 || width == 0) {
    plan.refusal = "The clipboard holds no cells to paste.";
    return plan;
  }
  if (blockRows > rowsFit) {
    plan.refusal = "The block has " + std::to_string(blockRows) + " rows, but from row " + std::to_string(row) +
                   " down only " + std::to_string(rowsFit) + " fit in the table (" + std::to_string(grid.rows() - 1) +
                   " rows). Nothing was pasted.";
    return plan;
  }
  if (static_cast<int>(width) > columnsFit) {
    plan.refusal = "The block has " + std::to_string(width) + " columns, but from this column only " +
                   std::to_string(columnsFit) + " fit. Nothing was pasted.";
    return plan;
  }
  for (int r = 0; r < blockRows; ++r) {
    const auto& line = block[static_cast<std::size_t>(r)];
    for (std::size_t c = 0; c < line.size(); ++c) {
      const int gridRow = row + r;
      // Block column c goes to the c-th editable column from the start. Example: editable columns
      // {1, 2, 4} and `column` 2 send block columns 0 and 1 to grid columns 2 and 4.
      const int gridColumn = start[static_cast<std::ptrdiff_t>(c)];
      std::string text = line[c];
      if (const auto problem = cellEntryProblem(schema.columns[static_cast<std::size_t>(gridColumn)], text)) {
        // The cells gathered so far are dropped, and the plan points at the failing cell, so
        // nothing is pasted.
        plan.cells.clear();
        plan.row = gridRow;
        plan.column = gridColumn;
        plan.refusal = "Row " + std::to_string(gridRow) + ", " + columnHeader(schema, texts, gridColumn) + ": " +
                       *problem + ". Nothing was pasted.";
        return plan;
      }
      // Cells whose text already matches are left out, so an accepted plan can hold no cells.
      if (grid.cell(gridRow, gridColumn) != text) plan.cells.push_back({gridRow, gridColumn, std::move(text)});
    }
  }
  return plan;
}

}  // namespace tessaro
