/*
 * Builds table schemas from column builders and keeps a TableGrid, whose row 0 is the header and
 * whose rows 1.. carry their number in column 0. It loads XML rows into the grid, selects which
 * grid rows form the table, and writes them back as row elements. Frame-reference columns take
 * their items from fillProjectItems, which must run before loadTable; otherwise every reference
 * loads as an empty cell. It also formats validation messages, finds rows that saving would drop,
 * and makes backups before a file is replaced.
 */
#include "tables/table.hpp"

#include "common/text.hpp"
#include "common/xml_file.hpp"

namespace tessaro {

int TableSchema::columnOf(const std::string& attribute) const {
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c].attribute == attribute) return static_cast<int>(c);
  return -1;
}

ColumnSchema rowNumberColumn(int headerText, int width) {
  ColumnSchema c;
  c.headerText = headerText;
  c.editor = CellEditor::RowNumber;
  c.width = width;
  return c;
}

ColumnSchema textColumn(const char* attribute, int headerText, int width) {
  ColumnSchema c;
  c.attribute = attribute;
  c.headerText = headerText;
  c.width = width;
  return c;
}

ColumnSchema checkBoxColumn(const char* attribute, int headerText, int width) {
  ColumnSchema c = textColumn(attribute, headerText, width);
  c.editor = CellEditor::CheckBox;
  return c;
}

ColumnSchema dropDownColumn(const char* attribute, int headerText, int width, std::vector<std::string> items) {
  ColumnSchema c = textColumn(attribute, headerText, width);
  c.editor = CellEditor::DropDown;
  c.items = std::move(items);
  return c;
}

ColumnSchema dataPageColumn(const char* attribute, int headerText, int width) {
  // Because dataPageColumn passes through dropDownColumn, a data page offers exactly the items "0"
  // and "1".
  return dropDownColumn(attribute, headerText, width, {"0", "1"});
}

ColumnSchema optionalColumn(ColumnSchema column, std::string missingValue) {
  column.optional = true;
  column.missingValue = std::move(missingValue);
  return column;
}

ColumnSchema frameReferenceColumn(const char* attribute, int headerText, int width, FrameListSource source) {
  // The column starts with no items; fillProjectItems fills them later from the referenced table.
  ColumnSchema c = dropDownColumn(attribute, headerText, width, {});
  c.optional = true;
  c.frameList = std::move(source);
  return c;
}

// Each item is numbered in row order, e.g. attributes {a, b} give "1;65262;0;". A missing
// attribute leaves an empty field, as in "2;;0;". Item k sits at index k-1, which is where
// frameReferenceCell looks for it.
std::vector<std::string> frameListItems(const std::filesystem::path& file, const std::vector<std::string>& attributes) {
  std::vector<std::string> items;
  XmlFile xml = loadXmlFile(file);
  // A missing or unreadable file yields no items, so every reference to it loads as an empty cell.
  if (!xml.ok()) return items;
  int k = 0;
  for (pugi::xml_node row : rowElements(xml.root())) {
    std::string item = std::to_string(++k) + ";";
    for (const std::string& a : attributes) item += std::string(row.attribute(a.c_str()).value()) + ";";
    items.push_back(std::move(item));
  }
  return items;
}

void fillProjectItems(TableSchema& schema, const ProjectFiles& files) {
  for (ColumnSchema& c : schema.columns)
    if (c.frameList) c.items = frameListItems(fileOf(files, c.frameList->file), c.frameList->attributes);
}

namespace {

// The cell a frame-reference attribute loads into.
std::string frameReferenceCell(const ColumnSchema& col, const char* value) {
  const int k = Text_To_Int(value, -1);
  // With 3 items, "2" gives items[1], while "0", "4" or unreadable text give an empty cell.
  if (k < 1 || static_cast<std::size_t>(k) > col.items.size()) return {};
  return col.items[static_cast<std::size_t>(k) - 1];
}

// The number a frame-reference cell saves as; nullopt for no attribute.
std::optional<int> frameReferenceNumber(const std::string& cell) {
  // Only the text before the first ";" is read, so "3;65262;0;" saves as 3.
  const std::size_t semicolon = cell.find(';');
  if (semicolon == std::string::npos) return std::nullopt;
  const int k = Text_To_Int(cell.substr(0, semicolon), -1);
  if (k <= 0) return std::nullopt;
  return k;
}

// The element a table's rows hang from.
pugi::xml_node tableRoot(const TableSchema& schema, const XmlFile& xml) {
  if (schema.rootByName && xml.root().name() != schema.rootName) return {};
  return xml.root();
}

}  // namespace

ColumnSchema fixedColumn(ColumnSchema column, std::string value) {
  column.fixedValue = std::move(value);
  column.hidden = true;
  return column;
}

bool cellInRange(const std::string& cell, int fallback, int lo, int hi, int* value) {
  const int v = Text_To_Int(cell, fallback);
  if (value) *value = v;
  return v >= lo && v <= hi;
}

TableGrid::TableGrid(const TableSchema& schema)
    : columns_(static_cast<int>(schema.columns.size())),
      cells_(static_cast<std::size_t>(schema.gridRows), std::vector<std::string>(schema.columns.size())) {
  clear();
}

void TableGrid::clear() {
  for (std::size_t r = 0; r < cells_.size(); ++r) {
    for (auto& c : cells_[r]) c.clear();
    // Row 0 stays empty, and rows 1..gridRows-1 get "1", "2" and so on. The check on columns_
    // avoids writing into a row that has no cells.
    if (r > 0 && columns_ > 0) cells_[r][0] = std::to_string(r);
  }
}

void TableGrid::Delete_Row(int row) {
  if (row < 1 || row >= rows()) return;
  // The grid keeps its size: with 251 rows, deleting row 5 leaves 250, and putRow(250) appends a
  // blank row to make 251 again.
  takeRow(row);
  putRow(rows(), {});
  renumber();
}

void TableGrid::Insert_Row(int row) {
  if (row < 1 || row >= rows()) return;
  // The last row is dropped first so that inserting a blank row at `row` keeps the row count. When
  // `row` was the last row, putRow simply appends.
  takeRow(rows() - 1);
  putRow(row, {});
  renumber();
}

std::vector<std::string> TableGrid::takeRow(int row) {
  if (row < 1 || row >= rows()) return {};
  std::vector<std::string> taken = std::move(cells_[static_cast<std::size_t>(row)]);
  cells_.erase(cells_.begin() + row);
  return taken;
}

void TableGrid::putRow(int row, std::vector<std::string> cells) {
  // `row` may equal rows() to append. The cells are padded or cut to the column count.
  if (row < 1 || row > rows()) return;
  cells.resize(static_cast<std::size_t>(columns_));
  cells_.insert(cells_.begin() + row, std::move(cells));
}

void TableGrid::renumber() {
  if (columns_ == 0) return;
  for (int r = 1; r < rows(); ++r) cells_[static_cast<std::size_t>(r)][0] = std::to_string(r);
}

TableLoadResult loadTable(const TableSchema& schema, const std::filesystem::path& file, TableGrid& grid) {
  // Clearing first means content from an earlier load never survives, even when the load fails or
  // the file is missing.
  grid.clear();
  TableLoadResult result;
  // Every message of the load, in the order found.
  auto note = [&result](const std::string& text) { result.message += (result.message.empty() ? "" : "\n") + text; };
  XmlFile xml = loadXmlFile(file, XmlTexts::Normalised, XmlLayout::Table);
  // A missing file counts as an empty table that is ok and complete.
  if (xml.status == XmlFile::Status::Missing) return result;
  if (!xml.ok()) {
    result.ok = false;
    result.complete = false;
    note("The file " + displayPath(file) + " cannot be read: " + xml.error);
    return result;
  }
  // A reading note marks the load incomplete, but the readable rows are still loaded.
  if (std::string n = readingNote(file, xml, "the table shows what could be read of it"); !n.empty()) {
    result.complete = false;
    note(n);
  }
  // `row` is the next grid row to fill; `total` counts every row element, including those that
  // find no room.
  int row = 1;
  int total = 0;
  for (pugi::xml_node node : rowElements(tableRoot(schema, xml))) {
    ++total;
    if (row >= grid.rows()) continue;  // counted for the warning below
    // Column 0 holds the row number and is never read from the file.
    for (std::size_t c = 1; c < schema.columns.size(); ++c) {
      const ColumnSchema& col = schema.columns[c];
      if (col.fixedValue) {
        grid.setCell(row, static_cast<int>(c), *col.fixedValue);
        continue;
      }
      pugi::xml_attribute a = node.attribute(col.attribute.c_str());
      // Frame references are checked before presence, so a missing attribute gives an empty cell
      // rather than an error.
      if (col.frameList) {
        grid.setCell(row, static_cast<int>(c), frameReferenceCell(col, a.value()));
      } else if (a) {
        grid.setCell(row, static_cast<int>(c), a.value());
      } else if (col.optional) {
        grid.setCell(row, static_cast<int>(c), col.missingValue);
      } else {
        // Only columns before c were filled for this row, because clear() emptied the rest.
        // rowsRead still names the last complete row.
        for (std::size_t k = 1; k < c; ++k) grid.setCell(row, static_cast<int>(k), {});  // no half rows
        result.ok = false;
        result.complete = false;
        note("The file " + displayPath(file) + " cannot be read completely: row " + std::to_string(row) +
             " has no attribute \"" + col.attribute + "\".");
        return result;
      }
    }
    result.rowsRead = row;
    ++row;
  }
  // With gridRows 251 and 260 row elements, 250 rows are shown and the load is marked incomplete.
  if (total > grid.rows() - 1) {
    result.complete = false;
    note("The file " + displayPath(file) + " holds " + std::to_string(total) + " rows; the table has room for " +
         std::to_string(grid.rows() - 1) + ". Only the first " + std::to_string(grid.rows() - 1) +
         " are shown, and saving keeps only those.");
  }
  return result;
}

std::vector<int> tableRows(const TableSchema& schema, const TableGrid& grid) {
  std::vector<int> rows;
  for (int r = 1; r < grid.rows(); ++r) {
    const std::string& key = grid.cell(r, schema.keyColumn);
    // For keys "A", "", "B": UpToFirstBlankKey gives [1] and SkipBlankKeyRows gives [1, 3]. A key
    // of " " ends only UpToFirstBlankKey.
    if (schema.extent == TableExtent::UpToFirstEmptyKey ? key.empty() : isBlank(key)) {
      if (schema.extent != TableExtent::SkipBlankKeyRows) break;
      continue;
    }
    rows.push_back(r);
  }
  return rows;
}

void buildTableDocument(const TableSchema& schema, const TableGrid& grid, ProductType type, pugi::xml_document& doc) {
  pugi::xml_node root;
  if (schema.writesVersionComment) {
    root = startXmlDocument(doc, schema.rootName.c_str(), versionComment(type));
  } else {
    // This branch resets the document itself, so a reused document holds only the new root.
    doc.reset();
    root = doc.append_child(schema.rootName.c_str());
  }
  // Column 0 is never written. A frame-reference cell without a usable number leaves its attribute
  // out.
  for (int r : tableRows(schema, grid)) {
    pugi::xml_node row = root.append_child("row");
    for (std::size_t c = 1; c < schema.columns.size(); ++c) {
      const ColumnSchema& col = schema.columns[c];
      const std::string& cell = grid.cell(r, static_cast<int>(c));
      if (col.fixedValue) {
        row.append_attribute(col.attribute.c_str()) = col.fixedValue->c_str();
      } else if (!col.frameList) {
        row.append_attribute(col.attribute.c_str()) = cell.c_str();
      } else if (const std::optional<int> k = frameReferenceNumber(cell)) {
        row.append_attribute(col.attribute.c_str()) = std::to_string(*k).c_str();
      }
    }
  }
}

IoResult saveTable(const TableSchema& schema, const TableGrid& grid, ProductType type,
                   const std::filesystem::path& file) {
  pugi::xml_document doc;
  buildTableDocument(schema, grid, type, doc);
  return saveXmlFile(file, doc);
}

ValidationError rowError(const TableSchema& schema, const TextTable& texts, int row, int messageText) {
  ValidationError e;
  e.row = row;
  // The prefix, the row number and the message text are joined as they are, e.g. "Error in row " +
  // "3" + "!! ...". The detail keeps the message text alone.
  e.message = texts[schema.errorPrefixText] + std::to_string(row) + texts[messageText];
  e.detail = texts[messageText];
  return e;
}

ValidationError rowError(const TableSchema& schema, const TextTable& texts, int row, int column, int messageText) {
  ValidationError e = rowError(schema, texts, row, messageText);
  e.column = column;
  return e;
}

std::string columnHeader(const TableSchema& schema, const TextTable& texts, int column) {
  // An out-of-range column gives an empty header. A header index of -1 falls back to fixedHeader.
  if (column < 0 || column >= static_cast<int>(schema.columns.size())) return {};
  const ColumnSchema& c = schema.columns[static_cast<std::size_t>(column)];
  return c.headerText >= 0 ? texts[c.headerText] : c.fixedHeader;
}

namespace {

// What a failed test wanted, without the "!! " its message starts with.
std::string wantedText(const ValidationError& error) {
  std::string_view detail = trimView(error.detail.empty() ? error.message : error.detail);
  // The messages begin with "!! " to follow "Error in row N"; alone they read better without.
  while (!detail.empty() && detail.front() == '!') detail.remove_prefix(1);
  return std::string(trimView(detail));
}

// A message that is nothing but a number (the map check's code) says what is
// wrong only through the detail.
bool bareCode(const ValidationError& error) {
  // A bare code needs an information box, a non-empty detail, and a message made only of digits,
  // such as "17".
  return error.informationBox && !error.detail.empty() && !error.message.empty() &&
         error.message.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string validationStatusLine(const TableSchema& schema, const TextTable& texts, const ValidationError& error) {
  // For a bare code the line reads "17 - <meaning>", so the number is not lost.
  const std::string wanted = bareCode(error) ? error.message + " - " + wantedText(error) : wantedText(error);
  return formatText(texts[TextId::ValidationStatusLine],
                    {std::to_string(error.row), columnHeader(schema, texts, error.column), wanted});
}

std::string validationBoxText(const TableSchema& schema, const TextTable& texts, const ValidationError& error) {
  // Any other error shows its message unchanged.
  if (!bareCode(error)) return error.message;
  return error.message + " - " +
         formatText(texts[TextId::ValidationStatusLine],
                    {std::to_string(error.row), columnHeader(schema, texts, error.column), wantedText(error)});
}

bool rowHasData(const TableSchema& schema, const TableGrid& grid, int row) {
  if (row < 1 || row >= grid.rows()) return false;
  for (int c = 1; c < grid.columns(); ++c) {
    const std::string& v = grid.cell(row, c);
    // A check box counts only when it holds "Y", ignoring case and surrounding spaces: " y "
    // counts, "N" does not.
    if (schema.columns[static_cast<std::size_t>(c)].editor == CellEditor::CheckBox) {
      if (toUpperAscii(trimView(v)) == "Y") return true;
    } else if (!isBlank(v)) {
      return true;
    }
  }
  return false;
}

UnsavedRows unsavedRows(const TableSchema& schema, const TableGrid& grid) {
  UnsavedRows out;
  const std::vector<int> saved = tableRows(schema, grid);
  std::size_t next = 0;
  // The grid rows are walked alongside the ascending list of saved rows; each row not in that list
  // is a candidate.
  for (int r = 1; r < grid.rows(); ++r) {
    if (next < saved.size() && saved[next] == r) {
      ++next;
      continue;
    }
    // Example: keys in rows 1-3, row 4 blank, data in row 6. The saved rows are [1, 2, 3], gapRow
    // is 4 and rows is [6]. UpToFirstEmptyKey tables never get a gapRow.
    if (out.gapRow == 0 && schema.extent == TableExtent::UpToFirstBlankKey) out.gapRow = r;
    if (rowHasData(schema, grid, r)) out.rows.push_back(r);
  }
  // Without dropped data there is nothing to warn about, so the gap is not reported.
  if (out.rows.empty()) out.gapRow = 0;
  return out;
}

std::string rowListText(const std::vector<int>& rows) {
  std::string out;
  // Only runs rising by exactly 1 are merged: [4, 6, 9, 10, 11, 12] gives "4, 6, 9-12", while [3,
  // 2] gives "3, 2".
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(rows[i]);
    if (j > i) out += "-" + std::to_string(rows[j]);
    i = j + 1;
  }
  return out;
}

BackupResult backupTableFile(const std::filesystem::path& file) {
  BackupResult r;
  std::error_code ec;
  // A second name for the original costs nothing, however large the file
  // (the save replaces the file by a new one and leaves the original to it);
  // a copy is made where the file system has no such names.
  const bool linkable = std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec));
  // The names tried are "<name>.bak", then ".bak2" up to ".bak999".
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path candidate = file;
    candidate += n == 1 ? ".bak" : ".bak" + std::to_string(n);
    // An error while checking for a name counts as taken, so a name whose state is unknown is
    // never written.
    if (std::filesystem::exists(candidate, ec) || ec) continue;
    if (linkable) {
      // If the link fails, the same free name is filled by a copy instead.
      std::filesystem::create_hard_link(file, candidate, ec);
      if (!ec) {
        r.backup = candidate;
        return r;
      }
    }
    const std::optional<std::string> bytes = readFileBytes(file);
    if (!bytes) {
      r.io = IoResult::failure("The file " + displayPath(file) + " cannot be read.");
      return r;
    }
    r.io = writeFileAtomic(candidate, *bytes);
    // The backup path is set only when the atomic write reports success.
    if (r.io) r.backup = candidate;
    return r;
  }
  r.io = IoResult::failure("There is no free backup name beside " + displayPath(file) + ".");
  return r;
}

}  // namespace tessaro
