/*
 * Carries out the table subcommand. The arguments are split into four positionals,
 * findCommandTable resolves the product type and the named table, and loadProjectTable reads the
 * table file into a grid. Export turns that grid into CSV and writes the CSV atomically. Import
 * reads the CSV under a size cap, lets tableFromCsv take it into the loaded grid under the table's
 * rules, and only then calls saveTable, so a refusal at any earlier step leaves the table file as
 * it was.
 */
#include "cli/table_command.hpp"

#include <filesystem>

#include "cli/command_table.hpp"
#include "common/atomic_file.hpp"
#include "shell/texts.hpp"
#include "tables/project_table.hpp"
#include "tables/table_csv.hpp"

namespace tessaro {

namespace fs = std::filesystem;

const char* const kTableHelp =
    "Usage: tessaro-cli [--type N] table export|import PROJECT_DIR TABLE FILE.csv\n"
    "\n"
    "export writes the table as its window's OK saves it to a CSV file: a header row of the\n"
    "window's column captions, one line a row, fields separated by \";\", UTF-8.\n"
    "import replaces the table's rows by those of a CSV file and saves the table file. The\n"
    "separator (\";\" or \",\") is taken from the header row, which must name the window's\n"
    "columns by caption, in any order. Every cell passes the checks typing has, the table\n"
    "the checks of the window's OK; on a refusal the row and column are named and the\n"
    "table file stays as it is.\n"
    "  TABLE   the table file's name (J1939_Receive.xml) or its window's name\n"
    "Exit codes: 0 done, 1 refused (nothing changed), 2 usage error.\n";

namespace {

// The largest CSV read: far above a full table of the longest cells.
constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t{32} << 20;

}  // namespace

int runTableCommand(const std::vector<std::string>& args, std::optional<ProductType> given, ProductType fallback,
                    std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  for (const std::string& a : args) {
    // --help or -h anywhere, even after other words, ends the run with exit 0 before anything else
    // is checked.
    if (a == "--help" || a == "-h") {
      out << kTableHelp;
      return 0;
    }
    // Any other word starting with "--" is refused; a single-dash word such as "-" is kept as a
    // positional.
    if (a.rfind("--", 0) == 0) {
      err << "table: unknown option " << a << "\n" << kTableHelp;
      return 2;
    }
    positional.push_back(a);
  }
  // Exactly four positionals are needed: the verb, the project folder, the table and the CSV path.
  if (positional.size() != 4 || (positional[0] != "export" && positional[0] != "import")) {
    err << kTableHelp;
    return 2;
  }
  const bool exporting = positional[0] == "export";
  const std::string command = "table " + positional[0];
  const fs::path projectDir = positional[1];
  const fs::path csvPath = positional[3];
  const CommandTable found = findCommandTable(projectDir, positional[2], given, fallback);
  if (!found.table) {
    err << command << ": " << found.message << "\n";
    // The lookup chooses the exit code of its own refusals.
    return found.exitCode;
  }
  const ProductType type = found.type;
  const ProjectTable& table = *found.table;
  // Both ways start from the table file as its window shows it: an export
  // must hold all of it, and an import must not replace what the window
  // could not show without the user seeing it.
  LoadedProjectTable loaded = loadProjectTable(table);
  if (!loaded.grid) {
    err << command << ": " << loaded.error << "\n";
    return 1;
  }
  // Built on the first run and shared by every later call in the same process.
  static const TextTable texts;

  if (exporting) {
    const std::string csv = tableToCsv(table.rules.schema, *loaded.grid, texts);
    if (IoResult io = writeFileAtomic(csvPath, csv); !io) {
      err << command << ": " << io.message << "\n";
      return 1;
    }
    // The row count comes from tableRows over the same schema and grid that the CSV was made from.
    const std::size_t rows = tableRows(table.rules.schema, *loaded.grid).size();
    out << "Exported " << rows << (rows == 1 ? " row" : " rows") << " of " << table.fileName << " to "
        << displayPath(csvPath) << "\n";
    return 0;
  }

  // A CSV over 32 MiB (32 << 20 = 33554432 bytes) is refused before it is parsed.
  const ExistingFile raw = readExistingFile(csvPath, kMaxCsvBytes);
  if (raw.status != ExistingFile::Status::Ok) {
    err << command << ": " << displayPath(csvPath) << ": "
        << (raw.status == ExistingFile::Status::Missing ? "the file does not exist" : raw.error) << "\n";
    return 1;
  }
  // tableFromCsv is given the loaded grid, and that same grid is what saveTable writes next; on a
  // refusal nothing is saved.
  const CsvImportResult imported = tableFromCsv(table.rules, texts, type, raw.bytes, *loaded.grid);
  if (!imported.ok) {
    err << command << ": " << displayPath(csvPath) << ": " << imported.error << "; " << table.fileName
        << " is unchanged\n";
    return 1;
  }
  // Saving happens only after every cell and table check of the import has passed.
  if (IoResult io = saveTable(table.rules.schema, *loaded.grid, type, table.file); !io) {
    err << command << ": " << io.message << "\n";
    return 1;
  }
  out << "Imported " << imported.rows << (imported.rows == 1 ? " row" : " rows") << " into " << table.fileName << "\n";
  return 0;
}

}  // namespace tessaro
