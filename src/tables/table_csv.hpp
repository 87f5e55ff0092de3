#pragma once
// A grid table as CSV, for spreadsheets: a header row of the window's column
// captions, then the rows OK would save. Reading it back puts every cell
// through the checks typing has and the table through its window's OK check;
// a file that fails any of them changes nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/table.hpp"

namespace tessaro {

// The grid columns a CSV of the table holds, in grid order: every column
// whose cell the table file keeps, hidden ones included so that a round trip
// keeps what OK saves; not the row number and not a column of fixed value.
std::vector<int> csvColumns(const TableSchema& schema);

// UTF-8 with a byte-order mark (spreadsheets take the file as UTF-8 only
// then), records ended by CR LF. A field that holds a separator of either
// kind, a double quote, a line break or blanks at either end is quoted, so
// the separator can be told from the header alone and nothing is trimmed.
std::string tableToCsv(const TableSchema& schema, const TableGrid& grid, const TextTable& texts, char separator = ';');

// The records of a CSV text. The separator is ';' or ',', whichever of the
// two the header row holds more of outside quotes (',' when it holds none).
// Quoted fields may hold separators, line breaks and doubled quotes; a
// leading byte-order mark is skipped.
struct CsvRecord {
  std::vector<std::string> fields;
  int line = 0;  // line of the file where the record starts (from 1)
};
struct CsvText {
  std::vector<CsvRecord> records;
  char separator = ',';
  std::string error;  // "line N: ..." when the text is not CSV
};
CsvText parseCsv(std::string_view text);

// Why a text cannot stand in a cell (typed, pasted or imported): a character
// the table file could not hold. Nothing when it can.
std::optional<std::string> cellTextProblem(std::string_view text);

struct CsvImportResult {
  bool ok = false;
  std::string error;  // the refusal, naming the row and column at fault
  int row = 0;        // grid row at fault; 0 when the file or its header is
  int column = 0;     // grid column at fault; 0 when none
  int rows = 0;       // table rows read
};

// The table the CSV holds, replacing every row of `grid`. The header names
// the columns by caption (or by attribute name), in any order; a hidden
// column may be left out (its cells take the value a file without it
// gives). Refused, with `grid` unchanged: text that is not CSV, a header
// naming an unknown column, twice the same column or missing one, more rows
// than the table holds, a cell that typing would refuse, rows that OK would
// not save (below a gap, or with a blank key), and what the window's OK
// check refuses.
CsvImportResult tableFromCsv(const TableRules& rules, const TextTable& texts, ProductType type, std::string_view csv,
                             TableGrid& grid);

}  // namespace tessaro
