#pragma once
// A project table as the user typed it: a grid of strings described by a
// schema (columns, attributes, root, size, key column). Loading, saving and
// the row operations are the same for every table; each table adds only its
// schema and its validator.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/atomic_file.hpp"
#include "shell/catalogue.hpp"
#include "shell/projects.hpp"
#include "shell/texts.hpp"

namespace tessaro {

enum class CellEditor { RowNumber, Text, DropDown, CheckBox };

// The frames of another table of the project, offered as drop-down items:
// item k (from 1, in the table's row order) is k + ";" followed by each of
// `attributes` of the frame's row and a ";" ("1;65262;0;"), the values as
// stored. The table file holds the number k of the chosen item.
struct FrameListSource {
  ProjectFile file = ProjectFile::J1939Receive;
  std::vector<std::string> attributes;
};

struct ColumnSchema {
  std::string attribute;    // empty for the row-number column
  int headerText = -1;      // text-table index of the header
  std::string fixedHeader;  // used when headerText is -1
  CellEditor editor = CellEditor::Text;
  std::vector<std::string> items;  // drop-down choices
  bool optional = false;           // may be missing from a row on load
  std::string missingValue;        // cell text when an optional attribute is missing
  int width = 64;                  // pixels
  bool hidden = false;
  // A frame-reference column (frameReferenceColumn): `items` are filled from
  // the project each time the table is loaded (fillProjectItems).
  std::optional<FrameListSource> frameList;
  // A column whose saved value is fixed in this product type: loading puts
  // this text into the cell whatever the file holds, saving writes it.
  std::optional<std::string> fixedValue;
};

// Column builders every schema is made of.
ColumnSchema rowNumberColumn(int headerText, int width = 40);
ColumnSchema textColumn(const char* attribute, int headerText, int width);
ColumnSchema checkBoxColumn(const char* attribute, int headerText, int width);
ColumnSchema dropDownColumn(const char* attribute, int headerText, int width, std::vector<std::string> items);
// The drop-down "0" / "1" of a J1939 data page.
ColumnSchema dataPageColumn(const char* attribute, int headerText, int width);
// A column that rows of earlier file versions may lack; such rows show `missingValue`.
ColumnSchema optionalColumn(ColumnSchema column, std::string missingValue = {});
// A drop-down of the frames of another project table. On load the cell shows
// item k when the attribute reads as k and the list has k items, else stays
// empty (a missing attribute included). On save the attribute holds k in
// decimal when the cell holds a ";" and its text before the first ";" reads
// as a number above 0; otherwise the row has no such attribute.
ColumnSchema frameReferenceColumn(const char* attribute, int headerText, int width, FrameListSource source);

// The items of a frame list from the table file `file` (none when the file is
// missing or unreadable; its root is the document's first node).
std::vector<std::string> frameListItems(const std::filesystem::path& file, const std::vector<std::string>& attributes);
// A hidden column that always holds and saves `value`.
ColumnSchema fixedColumn(ColumnSchema column, std::string value);

// The integer reading every validator uses: `Text_To_Int(cell, fallback)`
// within lo..hi; the value read goes to *value when given.
bool cellInRange(const std::string& cell, int fallback, int lo, int hi, int* value = nullptr);

// Which grid rows form the table when it is saved.
enum class TableExtent {
  UpToFirstBlankKey,  // rows from 1 down to the first row whose key cell is blank
  UpToFirstEmptyKey,  // the same, but only a key cell without any character ends it (" " does not)
  SkipBlankKeyRows,   // every row whose key cell is not blank
};

struct TableSchema {
  std::string window;  // "TFReceive_J1939_803"
  std::string gridName = "sga";
  ProjectFile file = ProjectFile::J1939Receive;
  std::string rootName;  // root element written
  // On load, the root is the document's top-level element named rootName
  // (anywhere among the document's nodes) instead of its first node.
  bool rootByName = false;
  bool writesVersionComment = true;
  int gridRows = 251;                 // header row included
  std::vector<ColumnSchema> columns;  // column 0 is the row number
  int keyColumn = 1;
  TableExtent extent = TableExtent::UpToFirstBlankKey;

  // Texts of the dialog.
  int captionText = -1;
  int descriptionText = -1;
  int okText = -1, cancelText = -1, deleteRowText = -1, insertRowText = -1;  // -1: no button
  int deleteQuestionText = -1;                                               // "Are you sure to delete the Row number "
  int deleteQuestionSuffixText = -1;                                         // "?" in some dialogs
  int errorPrefixText = -1;                                                  // "Error in row " / "Error row "
  int clientWidth = 780, clientHeight = 337;

  int dataRows() const { return gridRows - 1; }
  int columnOf(const std::string& attribute) const;  // -1 when none
};

// Fills the items of every frame-reference column of `schema` from the project.
void fillProjectItems(TableSchema& schema, const ProjectFiles& files);

// Grid rows 0..gridRows-1; row 0 is the header row and holds nothing here.
class TableGrid {
 public:
  explicit TableGrid(const TableSchema& schema);

  int rows() const { return static_cast<int>(cells_.size()); }
  int columns() const { return columns_; }
  const std::string& cell(int row, int col) const {
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  }
  void setCell(int row, int col, std::string text) {
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
  }

  // Row numbers in column 0, every other cell empty.
  void clear();
  // `Delete_Row`: rows below move up one; the last row becomes empty.
  void Delete_Row(int row);
  // `Insert_Row`: rows from `row` move down one (the last row's content is
  // lost); `row` becomes empty.
  void Insert_Row(int row);

  // The two halves of the row operations, for an editor that reports each
  // change and can take it back: takeRow removes grid row `row` (1..rows()-1)
  // and returns its cells, leaving one row less; putRow puts `cells` (blank
  // when empty) in as grid row `row` (1..rows()), moving the rows from there
  // down one. Rows keep the number in column 0 they had until renumber():
  // a view is told of the move first and of the new numbers after.
  std::vector<std::string> takeRow(int row);
  void putRow(int row, std::vector<std::string> cells);
  void renumber();

 private:
  int columns_;
  std::vector<std::vector<std::string>> cells_;
};

struct TableLoadResult {
  bool ok = true;
  std::string message;  // error (required attribute missing, malformed file) or warning
  int rowsRead = 0;
  // False when the grid does not show all the file holds (a malformed file,
  // a row without a required attribute, rows beyond the grid, rows hidden
  // behind a declaration): saving would then lose what was not shown.
  bool complete = true;
};

// Clears the grid, then fills it from the file. A missing file gives an
// empty table. A row without a required attribute stops the load; the rows
// read so far stay. Rows beyond the grid are not shown and are reported.
TableLoadResult loadTable(const TableSchema& schema, const std::filesystem::path& file, TableGrid& grid);

// Rows that form the table (grid row numbers, ascending).
std::vector<int> tableRows(const TableSchema& schema, const TableGrid& grid);

// The document to save: root, version comment (when the table writes one),
// one row per table row with the attributes in column order.
void buildTableDocument(const TableSchema& schema, const TableGrid& grid, ProductType type, pugi::xml_document& doc);
IoResult saveTable(const TableSchema& schema, const TableGrid& grid, ProductType type,
                   const std::filesystem::path& file);

// A failed validation: the grid row and the whole message to show.
struct ValidationError {
  int row = 0;
  std::string message;
  bool informationBox = false;  // shown as a plain information box (map codes)
  int column = 0;               // the grid column of the failed test; 0 when none
  std::string detail;           // what the test wanted, said in full (the dialog's status line); for a
                                // bare code, what the code means here
};
using TableValidator = std::function<std::optional<ValidationError>(const TableGrid&, const TextTable&, ProductType)>;

// A table's schema and validator as they apply to one project.
struct TableRules {
  TableSchema schema;
  TableValidator validate;
};

// "Error in row " + row + "!! ..." from the schema's prefix text, for a test
// that is about the row or the table rather than one cell; the detail is the
// test's own message.
ValidationError rowError(const TableSchema& schema, const TextTable& texts, int row, int messageText);
// The same for the test of `column`.
ValidationError rowError(const TableSchema& schema, const TextTable& texts, int row, int column, int messageText);

// "Row 3, PGN: PGN must be between 0x0000 and 0xFFFF": where the test failed
// and what it wanted, for the line under the grid.
std::string validationStatusLine(const TableSchema& schema, const TextTable& texts, const ValidationError& error);

// The text of the message box of a failed validation: the message, and for
// a bare code (a map check) the code followed by the row, the column and
// what the code means there.
std::string validationBoxText(const TableSchema& schema, const TextTable& texts, const ValidationError& error);

// Header text of a column.
std::string columnHeader(const TableSchema& schema, const TextTable& texts, int column);

// Whether a row holds anything the user entered: a cell that is not blank,
// a check box counting only when ticked.
bool rowHasData(const TableSchema& schema, const TableGrid& grid, int row);

// Rows that hold data but are not part of the table, so saving drops them:
// rows below the first blank key (and that row itself), or rows whose key
// is blank in a table that skips them. `gapRow` is the first blank-key row
// of a table that ends there (0 otherwise).
struct UnsavedRows {
  std::vector<int> rows;
  int gapRow = 0;
};
UnsavedRows unsavedRows(const TableSchema& schema, const TableGrid& grid);

// Row numbers for a message: "4, 6, 9-12".
std::string rowListText(const std::vector<int>& rows);

// Before a file that did not load completely is replaced: a copy of it
// beside it, "<name>.bak" (or "<name>.bak2", ... when that exists already;
// an earlier backup is never overwritten).
struct BackupResult {
  IoResult io;
  std::filesystem::path backup;
};
BackupResult backupTableFile(const std::filesystem::path& file);

}  // namespace tessaro
