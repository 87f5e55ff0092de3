// tessaro-cli table export|import: a project table as CSV and back, with the
// window's checks; a refusal leaves the table file as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/table_command.hpp"
#include "cli_run.hpp"
#include "common/atomic_file.hpp"
#include "example_projects.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
namespace fs = std::filesystem;
using test::CliRun;

namespace {

// Runs the table command in process with 5 as its product type argument, capturing the exit code
// and both streams.
CliRun table(std::vector<std::string> args, std::optional<ProductType> type = std::nullopt) {
  return test::captured([&](std::ostream& out, std::ostream& err) { return runTableCommand(args, type, 5, out, err); });
}

// value_or puts marker text in place of an unreadable file, so comparisons fail with a visible
// value instead of dereferencing an empty optional.
std::string bytesOf(const fs::path& file) { return readFileBytes(file).value_or("<unreadable>"); }

}  // namespace

// Every grid table is exported to CSV and imported back, and the table file must come out byte for
// byte as it was.
TEST(TableCommand, EveryGridTableOfEveryExampleSurvivesARoundTripByteForByte) {
  int tables = 0;
  for (const test::ExampleProject& example : test::exampleProjects()) {
    SCOPED_TRACE(example.name);
    ASSERT_GE(example.type, 0);
    TempDir dir;
    const fs::path project = test::copyExample(example.dir, dir.path());
    for (const std::string& window : windowsOfType(example.type)) {
      const TableRecord* record = findTableRecord(window);
      // Windows with no record, non-grid records and windows not opened for this project are
      // skipped. The file name is mapped per type from the schema's file.
      if (!record || !record->isGrid() || !openedForProject(example.type, window, project)) continue;
      const std::string file = projectFileName(example.type, record->schema(example.type).file);
      if (!fs::exists(project / file)) continue;
      SCOPED_TRACE(file);
      const std::string before = bytesOf(project / file);
      const fs::path csv = dir.path() / (window + ".csv");
      const CliRun out = table({"export", project.string(), file, csv.string()});
      ASSERT_EQ(out.code, 0) << out.err;
      // Rows were exported: a round trip of an empty table would prove little.
      const std::string exported = bytesOf(csv);
      // More than one newline means at least one row beyond the header line.
      EXPECT_GT(std::count(exported.begin(), exported.end(), '\n'), 1);
      const CliRun in = table({"import", project.string(), window, csv.string()});
      ASSERT_EQ(in.code, 0) << in.err;
      EXPECT_EQ(bytesOf(project / file), before);
      ++tables;
    }
  }
  // The floor of 30 keeps the skips above from silently emptying the loop.
  EXPECT_GE(tables, 30);
}

TEST(TableCommand, ExportAndImportSayWhatTheyDid) {
  TempDir dir;
  const fs::path pump = test::copyExample(test::exampleDir("Pump"), dir.path());
  const fs::path csv = dir.path() / "read.csv";
  const CliRun out = table({"export", pump.string(), "TFModbusReadReq_806", csv.string()});
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_EQ(out.out, "Exported 4 rows of Modbus_Read_Req.xml to " + displayPath(csv) + "\n");
  // The export starts with the UTF-8 byte order mark (3 bytes) and separates columns with
  // semicolons: 3 + 18 characters = 21.
  EXPECT_EQ(bytesOf(csv).substr(0, 21), "\xEF\xBB\xBFSlave ID;Type;Addr");

  // Two rows through a spreadsheet that writes commas.
  ASSERT_TRUE(writeFileAtomic(csv,
                              "Slave ID,Type,Address,NPoint,Poll Time,Max Error,Registers / Status Map,Mnemonic\n"
                              "1,Coil Status,0,1,100,3,\"[7,1]\",first\n"
                              "2,Holding Register,4,1,100,3,\"[1,2]\",second\n"));
  // The file written above has commas as separators, quoted cells holding commas and no byte order
  // mark, and the import accepts all three.
  const CliRun in = table({"import", pump.string(), "Modbus_Read_Req.xml", csv.string()});
  ASSERT_EQ(in.code, 0) << in.err;
  EXPECT_EQ(in.out, "Imported 2 rows into Modbus_Read_Req.xml\n");
  const std::string saved = bytesOf(pump / "Modbus_Read_Req.xml");
  EXPECT_NE(saved.find("Mnemonic=\"second\""), std::string::npos);
  // Two rows imported and the old text gone shows the import replaces the table's rows instead of
  // appending to them.
  EXPECT_EQ(saved.find("Pressure"), std::string::npos) << "the old rows are replaced";
}

TEST(TableCommand, RefusalsChangeNothing) {
  TempDir dir;
  const fs::path pump = test::copyExample(test::exampleDir("Pump"), dir.path());
  const fs::path csv = dir.path() / "in.csv";
  const std::string before = bytesOf(pump / "Modbus_Read_Req.xml");
  // The header uses the column titles as the export writes them, separated by semicolons.
  const std::string header = "Slave ID;Type;Address;NPoint;Poll Time;Max Error;Registers / Status Map;Mnemonic\n";
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> args;
    int code;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"the window's check",
       header + "1;Coil Status;0;2;100;3;[7,1];\n",
       {},
       1,
       "table import: " + displayPath(csv) +
           ": Row 1, Registers / Status Map: 4 - Wrong number of map pairs: 1 pairs for 2 points; "
           "Modbus_Read_Req.xml is unchanged\n"},
      {"a cell typing refuses",
       header + "1;Coil Status;0;1;100;3;[7,1];a\x01\n",
       {},
       1,
       "table import: " + displayPath(csv) +
           ": row 1 (line 2), column \"Mnemonic\": the control character 0x01, which XML does not allow, cannot be "
           "entered; Modbus_Read_Req.xml is unchanged\n"},
      {"no such table",
       header,
       {"import", pump.string(), "Nothing.xml", csv.string()},
       1,
       "table import: the project has no table Nothing.xml in product type 5; its tables: "},
      {"no such CSV file",
       "",
       {"import", pump.string(), "Modbus_Read_Req.xml", (dir.path() / "none.csv").string()},
       1,
       "table import: " + displayPath(dir.path() / "none.csv") + ": the file does not exist\n"},
      {"a verb that is none",
       header,
       {"merge", pump.string(), "Modbus_Read_Req.xml", csv.string()},
       2,
       "Usage: tessaro-cli"},
      {"an option that is none",
       header,
       {"import", "--fast", pump.string(), "Modbus_Read_Req.xml", csv.string()},
       2,
       "table: unknown option --fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeFileAtomic(csv, c.csv));
    const std::vector<std::string> args =
        c.args.empty() ? std::vector<std::string>{"import", pump.string(), "Modbus_Read_Req.xml", csv.string()}
                       : c.args;
    const CliRun r = table(args);
    EXPECT_EQ(r.code, c.code);
    // Only the start of standard error is compared, because the no-table message goes on to list
    // the type's tables.
    EXPECT_EQ(r.err.substr(0, c.error.size()), c.error);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(bytesOf(pump / "Modbus_Read_Req.xml"), before);
  }

  // Type 2 given against a folder of type 5 is a usage error. The CSV at this point holds only the
  // last case's header.
  const CliRun contradicted = table({"import", pump.string(), "Modbus_Read_Req.xml", csv.string()}, 2);
  EXPECT_EQ(contradicted.code, 2) << "the folder names type 5";

  // An export that cannot be written says so and leaves what stands there.
  fs::create_directories(dir.path() / "a folder");
  // The export target is an existing folder: exit code 1, the error names it, and the folder is
  // left standing.
  const CliRun blocked = table({"export", pump.string(), "Modbus_Read_Req.xml", (dir.path() / "a folder").string()});
  EXPECT_EQ(blocked.code, 1);
  EXPECT_NE(blocked.err.find("a folder"), std::string::npos) << blocked.err;
  EXPECT_TRUE(fs::is_directory(dir.path() / "a folder"));

  EXPECT_EQ(table({"--help"}).code, 0);
}
