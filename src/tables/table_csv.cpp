/*
 * Converts a grid table to CSV text and reads such text back into a grid. Export writes a
 * byte-order mark, then a header of column captions, then one record per row that `tableRows`
 * lists. Each field is quoted only where needed. Import parses the text (choosing the separator
 * from the first record) and maps the header to grid columns. It fills a fresh grid with defaults
 * and cell text, then refuses rows that would not be saved and anything the table's validator
 * rejects. Only once every step passes is the caller's grid replaced, so any refusal leaves it as
 * it was.
 */
#include "tables/table_csv.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace tessaro {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool needsQuotes(std::string_view field) {
  // Both separator kinds are quoted whatever separator is in use, so reading back can detect the
  // separator from the header.
  if (field.find_first_of(";,\"\r\n") != std::string_view::npos) return true;
  // The cast to unsigned char keeps UTF-8 bytes above 127 from counting as blanks. A field
  // starting or ending with a space or control byte (value 32 or less) is quoted so trimming
  // readers keep it.
  return !field.empty() &&
         (static_cast<unsigned char>(field.front()) <= 32 || static_cast<unsigned char>(field.back()) <= 32);
}

void appendField(std::string& out, std::string_view field) {
  if (!needsQuotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    // Each quote is doubled inside the quotes: the field a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The separator of a CSV text: the one of ';' and ',' its first record holds
// more of outside quotes.
char detectSeparator(std::string_view text) {
  int semicolons = 0, commas = 0;
  bool quoted = false;
  for (char c : text) {
    // Quote state is tracked before the line-break test, so a line break inside a quoted caption
    // does not end the header.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    if (c == ';') ++semicolons;
    if (c == ',') ++commas;
  }
  // A tie with at least one semicolon picks ';'. For example, "a;b,c" gives 1 against 1 and so
  // ';', while a header with no separators gives ','.
  return semicolons > 0 && semicolons >= commas ? ';' : ',';
}

bool allEmpty(const std::vector<std::string>& fields) {
  return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

std::string quotedName(const std::string& name) { return "\"" + name + "\""; }

std::string columnList(const TableSchema& schema, const TextTable& texts) {
  std::string list;
  for (int c : csvColumns(schema)) list += (list.empty() ? "" : ", ") + quotedName(columnHeader(schema, texts, c));
  return list;
}

// Which grid column each field of the header stands for (0: a column that is
// left out: the row numbers, or an unnamed column without data).
struct HeaderMap {
  // One entry per header field, in header order. A non-empty `error` means the header is refused.
  std::vector<int> columns;
  std::string error;
};

HeaderMap mapHeader(const TableSchema& schema, const TextTable& texts, const std::vector<CsvRecord>& records) {
  HeaderMap m;
  // Expects at least one record; tableFromCsv refuses an empty file before calling this.
  const std::vector<std::string>& names = records.front().fields;
  const std::vector<int> wanted = csvColumns(schema);
  // Records the error with the list of expected captions and returns a copy of `m`. Each caller
  // returns that copy at once.
  auto fail = [&](const std::string& why) {
    m.error = "the header " + why + "; the table's columns: " + columnList(schema, texts);
    return m;
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = trimView(names[i]);
    int found = -1;
    for (int c : wanted) {
      const std::string& attribute = schema.columns[static_cast<std::size_t>(c)].attribute;
      // A caption matches case-insensitively after trimming, while an attribute name must match
      // exactly.
      if (equalsIgnoreCaseAscii(name, trimView(columnHeader(schema, texts, c))) || name == attribute) {
        found = c;
        break;
      }
    }
    // Column 0's caption is the row-number column. A field naming it, or an empty field, maps to 0
    // and its data is ignored.
    if (found < 0 && (equalsIgnoreCaseAscii(name, trimView(columnHeader(schema, texts, 0))) || name.empty())) {
      // The row numbers are the grid's own; an unnamed column may only be empty.
      const bool unused = name.empty() && std::all_of(records.begin() + 1, records.end(), [i](const CsvRecord& r) {
                            return i >= r.fields.size() || r.fields[i].empty();
                          });
      if (name.empty() && !unused) return fail("has a column without a name (column " + std::to_string(i + 1) + ")");
      m.columns.push_back(0);
      continue;
    }
    if (found < 0) return fail("names an unknown column " + quotedName(std::string(name)));
    if (std::find(m.columns.begin(), m.columns.end(), found) != m.columns.end())
      return fail("names the column " + quotedName(std::string(name)) + " twice");
    m.columns.push_back(found);
  }
  for (int c : wanted) {
    const ColumnSchema& col = schema.columns[static_cast<std::size_t>(c)];
    // Hidden columns may be left out; tableFromCsv then fills their cells with the column's
    // missing value.
    if (col.hidden || std::find(m.columns.begin(), m.columns.end(), c) != m.columns.end()) continue;
    return fail("lacks the column " + quotedName(columnHeader(schema, texts, c)));
  }
  return m;
}

std::string rowsAtFault(const TableSchema& schema, const TextTable& texts, const TableGrid& grid) {
  const UnsavedRows unsaved = unsavedRows(schema, grid);
  if (unsaved.rows.empty()) return {};
  const std::string key = quotedName(columnHeader(schema, texts, schema.keyColumn));
  const bool one = unsaved.rows.size() == 1;
  const std::string rows = (one ? "row " : "rows ") + rowListText(unsaved.rows);
  // For example, gapRow 3 and rows {5} give "the table ends at row 3, whose "Key" is empty, so row
  // 5 would not be saved".
  if (unsaved.gapRow > 0)
    return "the table ends at row " + std::to_string(unsaved.gapRow) + ", whose " + key + " is empty, so " + rows +
           " would not be saved";
  return rows + (one ? " holds data but its " : " hold data but their ") + key + " is empty, so " +
         (one ? "it" : "they") + " would not be saved";
}

}  // namespace

std::vector<int> csvColumns(const TableSchema& schema) {
  std::vector<int> out;
  // Starts at 1 to skip the row-number column. Fixed-value columns are left out because import
  // restores them.
  for (std::size_t c = 1; c < schema.columns.size(); ++c)
    if (!schema.columns[c].fixedValue) out.push_back(static_cast<int>(c));
  return out;
}

std::string tableToCsv(const TableSchema& schema, const TableGrid& grid, const TextTable& texts, char separator) {
  const std::vector<int> columns = csvColumns(schema);
  std::string out(kBom);
  // Header and data rows share this helper, so both get the same separator, quoting and CR LF
  // ending.
  auto record = [&](auto fieldOf) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) out += separator;
      appendField(out, fieldOf(columns[i]));
    }
    out += "\r\n";
  };
  record([&](int c) { return columnHeader(schema, texts, c); });
  for (int r : tableRows(schema, grid)) record([&](int c) { return grid.cell(r, c); });
  return out;
}

CsvText parseCsv(std::string_view text) {
  CsvText result;
  // The UTF-8 mark is stripped first. FF FE or FE FF at the start are the two UTF-16 byte-order
  // marks, which are refused.
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'))) {
    result.error = "line 1: the file is UTF-16; save it as UTF-8 CSV";
    return result;
  }
  result.separator = detectSeparator(text);
  const char sep = result.separator;
  // Counts physical lines, including line breaks inside quoted fields, so each record's `line` is
  // where it starts.
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    CsvRecord record;
    record.line = line;
    for (;;) {  // one field
      std::string field;
      // A field is quoted only when its first character is a quote. A quote further in is kept as
      // plain text.
      if (i < n && text[i] == '"') {
        // Kept so an unclosed field is reported at the line where it opened, not at the end of the
        // text.
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= n) {
            result.error = "line " + std::to_string(opened) + ": a quoted field is not closed";
            return result;
          }
          const char c = text[i++];
          if (c == '"') {
            if (i < n && text[i] == '"') {
              field += '"';
              ++i;
              continue;
            }
            break;
          }
          // Only LF advances the line count inside quotes. A CR inside quotes stays in the field
          // as it is.
          if (c == '\n') ++line;
          field += c;
        }
        // After a closing quote only a separator, a line end or the end of the text may follow, so
        // "ab"c is refused.
        if (i < n && text[i] != sep && text[i] != '\r' && text[i] != '\n') {
          result.error = "line " + std::to_string(line) + ": text follows the closing quote of a field";
          return result;
        }
      } else {
        while (i < n && text[i] != sep && text[i] != '\r' && text[i] != '\n') field += text[i++];
      }
      record.fields.push_back(std::move(field));
      // A trailing separator yields one more empty field: "a;" gives ["a", ""].
      if (i < n && text[i] == sep) {
        ++i;
        continue;
      }
      break;
    }
    // End of the record: CR LF, LF, a lone CR, or the end of the text.
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
    // An empty text gives no records and no error. A final line break does not add an empty
    // record, because the loop ends at the end of the text.
    ++line;
    result.records.push_back(std::move(record));
  }
  return result;
}

std::optional<std::string> cellTextProblem(std::string_view text) {
  // Passes on only the problem's text.
  if (const auto problem = xmlCharacterProblem(text)) return problem->what;
  return std::nullopt;
}

CsvImportResult tableFromCsv(const TableRules& rules, const TextTable& texts, ProductType type, std::string_view csv,
                             TableGrid& grid) {
  const TableSchema& schema = rules.schema;
  CsvImportResult result;
  // Records the refusal and its location. It returns the result with `ok` still false, leaving
  // `grid` alone.
  auto refuse = [&](std::string why, int row = 0, int column = 0) {
    result.error = std::move(why);
    result.row = row;
    result.column = column;
    return result;
  };
  CsvText parsed = parseCsv(csv);
  if (!parsed.error.empty()) return refuse(parsed.error);
  std::vector<CsvRecord>& records = parsed.records;
  // Blank lines at the end are no rows.
  while (!records.empty() && allEmpty(records.back().fields)) records.pop_back();
  if (records.empty()) return refuse("the file is empty; its first line must name the columns");
  const HeaderMap header = mapHeader(schema, texts, records);
  if (!header.error.empty()) return refuse(header.error);
  // The header record is not a row.
  const int rows = static_cast<int>(records.size()) - 1;
  if (rows > schema.dataRows())
    return refuse("the file holds " + std::to_string(rows) + " rows; the table has room for " +
                  std::to_string(schema.dataRows()) + ", so only rows 1-" + std::to_string(schema.dataRows()) +
                  " would fit");

  TableGrid filled(schema);
  for (std::size_t c = 1; c < schema.columns.size(); ++c) {
    const ColumnSchema& col = schema.columns[c];
    const bool named =
        std::find(header.columns.begin(), header.columns.end(), static_cast<int>(c)) != header.columns.end();
    // Fixed-value columns get their value, and columns the header left out (only hidden ones get
    // past mapHeader) get `missingValue`. This happens in every imported row before any field is
    // read.
    if (col.fixedValue || !named)
      for (int r = 1; r <= rows; ++r) filled.setCell(r, static_cast<int>(c), col.fixedValue.value_or(col.missingValue));
  }
  for (int r = 1; r <= rows; ++r) {
    const CsvRecord& record = records[static_cast<std::size_t>(r)];
    const std::string where = "row " + std::to_string(r) + " (line " + std::to_string(record.line) + ")";
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const std::string& field = record.fields[i];
      // Fields past the header are allowed only when empty, as trailing separators leave them.
      // Otherwise the row is refused with no column.
      if (i >= header.columns.size()) {
        if (field.empty()) continue;
        return refuse(where + " has " + std::to_string(record.fields.size()) + " fields; the header names " +
                          std::to_string(header.columns.size()),
                      r);
      }
      const int c = header.columns[i];
      if (c == 0) continue;
      // Each cell goes through the same character check as typing or pasting.
      if (const auto problem = cellTextProblem(field))
        return refuse(
            where + ", column " + quotedName(columnHeader(schema, texts, c)) + ": " + *problem + ", cannot be entered",
            r, c);
      filled.setCell(r, c, field);
    }
  }
  if (std::string lost = rowsAtFault(schema, texts, filled); !lost.empty()) {
    const UnsavedRows unsaved = unsavedRows(schema, filled);
    // Points at the gap row when there is one, otherwise at the first row with a blank key, always
    // in the key column.
    return refuse(lost, unsaved.gapRow > 0 ? unsaved.gapRow : unsaved.rows.front(), schema.keyColumn);
  }
  // A record may have no validator; the table then passes on the checks above.
  if (rules.validate) {
    if (const std::optional<ValidationError> e = rules.validate(filled, texts, type))
      return refuse(validationStatusLine(schema, texts, *e), e->row, e->column);
  }
  grid = std::move(filled);
  result.ok = true;
  // Counts the rows `tableRows` finds in the new grid, which is not necessarily the number of
  // records read.
  result.rows = static_cast<int>(tableRows(schema, grid).size());
  return result;
}

}  // namespace tessaro
