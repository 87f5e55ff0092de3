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
  return dropDownColumn(attribute, headerText, width, {"0", "1"});
}

ColumnSchema optionalColumn(ColumnSchema column, std::string missingValue) {
  column.optional = true;
  column.missingValue = std::move(missingValue);
  return column;
}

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
    if (r > 0 && columns_ > 0) cells_[r][0] = std::to_string(r);
  }
}

void TableGrid::Delete_Row(int row) {
  if (row < 1 || row >= rows()) return;
  for (int r = row; r < rows() - 1; ++r)
    for (int c = 1; c < columns_; ++c) setCell(r, c, cell(r + 1, c));
  for (int c = 1; c < columns_; ++c) setCell(rows() - 1, c, {});
}

void TableGrid::Insert_Row(int row) {
  if (row < 1 || row >= rows()) return;
  for (int r = rows() - 2; r >= row; --r)
    for (int c = 1; c < columns_; ++c) setCell(r + 1, c, cell(r, c));
  for (int c = 1; c < columns_; ++c) setCell(row, c, {});
}

TableLoadResult loadTable(const TableSchema& schema, const std::filesystem::path& file, TableGrid& grid) {
  grid.clear();
  TableLoadResult result;
  // Every message of the load, in the order found.
  auto note = [&result](const std::string& text) {
    result.message += (result.message.empty() ? "" : "\n") + text;
  };
  XmlFile xml = loadXmlFile(file);
  if (xml.status == XmlFile::Status::Missing) return result;
  if (!xml.ok()) {
    result.ok = false;
    note("The file " + displayPath(file) + " cannot be read: " + xml.error);
    return result;
  }
  if (!xml.notWellFormed.empty())
    note("The file " + displayPath(file) + " is not well-formed XML (" + xml.notWellFormed +
         "); the table shows what could be read of it.");
  if (hidesContent(xml)) {
    note("The file " + displayPath(file) +
         " does not begin with its table element, so the table is shown empty; saving replaces the "
         "rows the file holds.");
    return result;
  }
  int row = 1;
  int total = 0;
  for (pugi::xml_node node : xml.root().children()) {
    ++total;
    if (row >= grid.rows()) continue;  // counted for the warning below
    for (std::size_t c = 1; c < schema.columns.size(); ++c) {
      const ColumnSchema& col = schema.columns[c];
      if (col.fixedValue) {
        grid.setCell(row, static_cast<int>(c), *col.fixedValue);
        continue;
      }
      pugi::xml_attribute a = node.attribute(col.attribute.c_str());
      if (a) {
        grid.setCell(row, static_cast<int>(c), a.value());
      } else if (col.optional) {
        grid.setCell(row, static_cast<int>(c), col.missingValue);
      } else {
        for (std::size_t k = 1; k < c; ++k) grid.setCell(row, static_cast<int>(k), {});  // no half rows
        result.ok = false;
        note("The file " + displayPath(file) + " cannot be read completely: row " + std::to_string(row) +
             " has no attribute \"" + col.attribute + "\".");
        return result;
      }
    }
    result.rowsRead = row;
    ++row;
  }
  if (total > grid.rows() - 1) {
    note("The file " + displayPath(file) + " holds " + std::to_string(total) + " rows; the table has room for " +
         std::to_string(grid.rows() - 1) + ". Only the first " + std::to_string(grid.rows() - 1) +
         " are shown, and saving keeps only those.");
  }
  return result;
}

std::vector<int> tableRows(const TableSchema& schema, const TableGrid& grid) {
  std::vector<int> rows;
  for (int r = 1; r < grid.rows(); ++r) {
    if (isBlank(grid.cell(r, schema.keyColumn))) {
      if (schema.extent == TableExtent::UpToFirstBlankKey) break;
      continue;
    }
    rows.push_back(r);
  }
  return rows;
}

void buildTableDocument(const TableSchema& schema, const TableGrid& grid, ProductType type,
                        pugi::xml_document& doc) {
  pugi::xml_node root;
  if (schema.writesVersionComment) {
    root = startXmlDocument(doc, schema.rootName.c_str(), versionComment(type));
  } else {
    doc.reset();
    root = doc.append_child(schema.rootName.c_str());
  }
  for (int r : tableRows(schema, grid)) {
    pugi::xml_node row = root.append_child("row");
    for (std::size_t c = 1; c < schema.columns.size(); ++c) {
      const ColumnSchema& col = schema.columns[c];
      row.append_attribute(col.attribute.c_str()) =
          col.fixedValue ? col.fixedValue->c_str() : grid.cell(r, static_cast<int>(c)).c_str();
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
  return {row, texts[schema.errorPrefixText] + std::to_string(row) + texts[messageText], false};
}

}  // namespace tessaro
