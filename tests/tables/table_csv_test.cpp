// Tables as CSV: what the export writes, and what the import takes, refuses
// and reports; a refused import leaves the grid as it was.
#include <gtest/gtest.h>

#include "table_test_util.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/table_csv.hpp"

using namespace tessaro;

namespace {

using test::texts;

// Each helper pairs a product type 5 schema with its validator, the rules an import checks rows
// against.
TableRules readRequests() { return {modbusReadReq806Schema(5), validateModbusReadReq806}; }
TableRules receiveFrames() { return {receiveJ1939_803Schema(5), validateReceiveJ1939_803}; }

// The header the export writes for the read request table, with captions joined by ';' and ended
// by CR LF; the import cases reuse it.
const char* const kRequestHeader =
    "Slave ID;Type;Address;NPoint;Poll Time;Max Error;Registers / Status Map;Mnemonic\r\n";

// The grid a sentinel row marks, so that a refusal can be seen to change nothing.
TableGrid markedGrid(const TableSchema& schema) {
  // Only cell (1, 1) is marked; a refused import must leave it as it is.
  TableGrid g(schema);
  g.setCell(1, 1, "untouched");
  return g;
}

// Cells from column 1 on; column 0 is left out.
std::vector<std::string> row(const TableGrid& g, int r) {
  std::vector<std::string> out;
  for (int c = 1; c < g.columns(); ++c) out.push_back(g.cell(r, c));
  return out;
}

}  // namespace

// Row 2 has a blank Slave ID and is left out, while row 3 is still written, as the save skips such
// rows. The export starts with the UTF-8 byte order mark, ends each line with CR LF, quotes fields
// holding a semicolon, a comma, a quote, a line break or a leading blank, and doubles inner
// quotes; a line break inside a field stays a bare LF.
TEST(TableCsv, ExportWritesCaptionsAndTheRowsOkSaves) {
  const TableSchema s = modbusReadReq806Schema(5);
  TableGrid g(s);
  const std::vector<std::string> first = {"1", "Holding Register", "0", "2", "100", "3", "[1,2][3,4]", "a; \"b\""};
  for (std::size_t c = 0; c < first.size(); ++c) g.setCell(1, static_cast<int>(c) + 1, first[c]);
  g.setCell(2, 8, "below a blank Slave ID: not saved");
  g.setCell(3, 1, " 2");
  g.setCell(3, 8, "two\nlines");
  EXPECT_EQ(tableToCsv(s, g, texts()), std::string("\xEF\xBB\xBF") + kRequestHeader +
                                           "1;Holding Register;0;2;100;3;\"[1,2][3,4]\";\"a; \"\"b\"\"\"\r\n"
                                           "\" 2\";;;;;;;\"two\nlines\"\r\n");
  // With ',' as separator the header changes to match; substr(3, ...) skips the three-byte mark.
  EXPECT_EQ(tableToCsv(s, g, texts(), ',').substr(3, 24), "Slave ID,Type,Address,NP");
}

TEST(TableCsv, ImportReadsSeparatorsQuotesAndLineEnds) {
  const std::vector<std::string> expected = {"1", "Coil Status", "0", "2", "100", "3", "[1,1][1,2]", "x;y, \"z\"\nend"};
  struct Case {
    const char* name;
    std::string csv;
  };
  // All four texts must give the same single row: the separator is found from the text, CR LF and
  // LF both end a line, the mark and trailing blank lines are optional, headers match captions or
  // attribute names in any case and order, and a leading "N°" column and an empty last column are
  // dropped.
  const Case cases[] = {
      {"semicolons, CR LF, BOM", std::string("\xEF\xBB\xBF") + kRequestHeader +
                                     "1;Coil Status;0;2;100;3;\"[1,1][1,2]\";\"x;y, \"\"z\"\"\nend\"\r\n"},
      {"commas, LF, no BOM",
       "Slave ID,Type,Address,NPoint,Poll Time,Max Error,Registers / Status Map,Mnemonic\n"
       "1,Coil Status,0,2,100,3,\"[1,1][1,2]\",\"x;y, \"\"z\"\"\nend\"\n\n\n"},
      {"columns in another order, by caption or attribute, any case",
       "mnemonic;Regs_Status_Map;max error;POLL TIME;NPoint;Address;Type;Slave ID\r\n"
       "\"x;y, \"\"z\"\"\nend\";\"[1,1][1,2]\";3;100;2;0;Coil Status;1"},
      {"the row numbers and an empty column are left out",
       "N\xC2\xB0;Slave ID;Type;Address;NPoint;Poll Time;Max Error;Registers / Status Map;Mnemonic;\r\n"
       "7;1;Coil Status;0;2;100;3;[1,1][1,2];\"x;y, \"\"z\"\"\nend\";\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableGrid g = markedGrid(modbusReadReq806Schema(5));
    // A later row filled before the import must be empty after it.
    g.setCell(5, 1, "an old row");
    const CsvImportResult r = tableFromCsv(readRequests(), texts(), 5, c.csv, g);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(row(g, 1), expected);
    EXPECT_EQ(g.cell(5, 1), "") << "every old row is replaced";
  }
}

TEST(TableCsv, ParseReportsWhereTheTextIsNotCsv) {
  const std::pair<std::string, std::string> cases[] = {
      {"a;b\r\n1;\"open\r\nstill open", "line 2: a quoted field is not closed"},
      {"a;b\n\"x\"y;2", "line 2: text follows the closing quote of a field"},
      {"\xFF\xFE"
       "a\0;\0",
       "line 1: the file is UTF-16; save it as UTF-8 CSV"},
  };
  // Errors give the 1-based line where the text stops being CSV; a text starting with FF FE is
  // refused as UTF-16.
  for (const auto& [text, error] : cases) EXPECT_EQ(parseCsv(text).error, error) << text;
  const CsvText t = parseCsv("a,b;c\n\"1\n2\";x\n3");  // one ";" beats one ","; the quoted line break counts
  EXPECT_EQ(t.separator, ';');
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.records[1].fields, (std::vector<std::string>{"1\n2", "x"}));
  EXPECT_EQ(t.records[2].line, 4);
}

TEST(TableCsv, ImportRefusalsNameTheRowAndColumnAndChangeNothing) {
  const std::string header = kRequestHeader;
  const std::string good = "1;Coil Status;0;1;100;3;[1,1];ok\r\n";
  struct Case {
    const char* name;
    TableRules rules;
    std::string csv;
    std::string error;
    int row, column;
  };
  const Case cases[] = {
      {"not CSV", readRequests(), header + "1;\"x", "line 2: a quoted field is not closed", 0, 0},
      {"empty", readRequests(), "\r\n\r\n", "the file is empty; its first line must name the columns", 0, 0},
      {"unknown column", readRequests(), "Slave;Type\r\n",
       "the header names an unknown column \"Slave\"; the table's columns: \"Slave ID\", \"Type\", \"Address\", "
       "\"NPoint\", \"Poll Time\", \"Max Error\", \"Registers / Status Map\", \"Mnemonic\"",
       0, 0},
      {"missing column", readRequests(), "Slave ID;Type;Address;NPoint;Poll Time;Max Error;Mnemonic\r\n",
       "the header lacks the column \"Registers / Status Map\"; the table's columns: \"Slave ID\", \"Type\", "
       "\"Address\", \"NPoint\", \"Poll Time\", \"Max Error\", \"Registers / Status Map\", \"Mnemonic\"",
       0, 0},
      {"a column twice", readRequests(), "Slave ID;Type;SlaveID\r\n",
       "the header names the column \"SlaveID\" twice; the table's columns: \"Slave ID\", \"Type\", \"Address\", "
       "\"NPoint\", \"Poll Time\", \"Max Error\", \"Registers / Status Map\", \"Mnemonic\"",
       0, 0},
      {"data under an unnamed column", readRequests(),
       header.substr(0, header.size() - 2) + ";\r\n" + good.substr(0, good.size() - 2) + ";x\r\n",
       "the header has a column without a name (column 9); the table's columns: \"Slave ID\", \"Type\", "
       "\"Address\", \"NPoint\", \"Poll Time\", \"Max Error\", \"Registers / Status Map\", \"Mnemonic\"",
       0, 0},
      {"more fields than the header", readRequests(), header + good + "1;Coil Status;0;1;100;3;[1,1];ok;extra\r\n",
       "row 2 (line 3) has 9 fields; the header names 8", 2, 0},
      {"a control character", readRequests(), header + good + "1;Coil Status;0;1;100;3;[1,1];bell\x07\r\n",
       "row 2 (line 3), column \"Mnemonic\": the control character 0x07, which XML does not allow, cannot be "
       "entered",
       2, 8},
      {"a byte that is not UTF-8", readRequests(), header + "1;Coil Status;0;1;100;3;[1,1];\xE9t\xE9\r\n",
       "row 1 (line 2), column \"Mnemonic\": ", 1, 8},
      {"the table's check", readRequests(), header + good + "1;Coil Status;70000;1;100;3;[1,1];\r\n",
       "Row 2, Address: Address must be between 0 and 65535", 2, 3},
      {"the map check", readRequests(), header + good + good + "1;Coil Status;0;2;100;3;[1,1][5,0];\r\n",
       "Row 3, Registers / Status Map: 3 - Map value out of range: pair 2 [5,0]; the byte must be 0 to 2000 and the "
       "bit 1 to 8",
       3, 7},
      {"rows below the end of the table", receiveFrames(),
       "Data Page;PGN;Source Address;Transport Protocol;Start Byte;Num Bytes;Cancel Data;Mnemonic\n"
       "0;0xF004;0;N;;;N;EEC1\n;;;;;;;\n0;0xFEEE;0;N;;;N;ET1\n",
       "the table ends at row 2, whose \"PGN\" is empty, so row 3 would not be saved", 2, 2},
      {"a row without its key", readRequests(), header + good + ";;;;;;;lost\r\n",
       "row 2 holds data but its \"Slave ID\" is empty, so it would not be saved", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableGrid g = markedGrid(c.rules.schema);
    // The receive table ends at its first blank PGN, so a row after a blank one is refused; the
    // request table skips rows with a blank Slave ID, so such a row holding data is refused.
    const CsvImportResult r = tableFromCsv(c.rules, texts(), 5, c.csv, g);
    EXPECT_FALSE(r.ok);
    // Only the start of the error is compared, so the UTF-8 case fixes where the message points,
    // not how it shows the byte.
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.column, c.column);
    // Even refusals found in late rows, such as row 3 of the map check, leave cell (1, 1)
    // untouched, so the earlier rows that passed were not written either.
    EXPECT_EQ(g.cell(1, 1), "untouched");
  }
}

// dataRows() is 480 here; Slave IDs cycle through 1 to 247 by r % 247 + 1, so row 480 holds 480 %
// 247 + 1 = 234.
TEST(TableCsv, ImportTakesAFullTableAndRefusesOneRowMore) {
  const TableSchema s = modbusReadReq806Schema(5);
  std::string csv = kRequestHeader;
  for (int r = 1; r <= s.dataRows(); ++r) csv += std::to_string(r % 247 + 1) + ";Coil Status;0;1;100;3;[1,1];\r\n";
  TableGrid g(s);
  const CsvImportResult full = tableFromCsv(readRequests(), texts(), 5, csv, g);
  ASSERT_TRUE(full.ok) << full.error;
  EXPECT_EQ(full.rows, 480);
  EXPECT_EQ(g.cell(480, 1), std::to_string(480 % 247 + 1));

  csv += "1;Coil Status;0;1;100;3;[1,1];\r\n";
  // One row more is refused as a whole, with the count and the range of rows that would fit.
  const CsvImportResult over = tableFromCsv(readRequests(), texts(), 5, csv, g);
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.error, "the file holds 481 rows; the table has room for 480, so only rows 1-480 would fit");
}

TEST(TableCsv, AHiddenColumnMayBeLeftOut) {
  // Type 2 hides the default values of the transmit frames; a CSV without
  // them gives the cell a file without the attribute gives.
  const TableRules rules{transmitJ1939_803Schema(2), validateTransmitJ1939_803};
  // columnOf gives the grid column of an attribute, which must be above 0 here.
  const int defaults = rules.schema.columnOf("DefaultValues");
  ASSERT_GT(defaults, 0);
  ASSERT_TRUE(rules.schema.columns[static_cast<std::size_t>(defaults)].hidden);
  std::string header;
  // Builds the header of every CSV column but DefaultValues, joined with ';'.
  for (int c : csvColumns(rules.schema))
    if (c != defaults) header += (header.empty() ? "" : ";") + columnHeader(rules.schema, texts(), c);
  TableGrid g(rules.schema);
  g.setCell(1, defaults, "old");
  // A header with no rows imports, and the left-out hidden column takes the empty value an absent
  // DefaultValues attribute gives, replacing "old".
  const CsvImportResult r = tableFromCsv(rules, texts(), 2, header + "\n", g);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(g.cell(1, defaults), "");
}
