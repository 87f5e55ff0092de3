// tessaro-cli in process: the dispatch, the help made from the command table
// and the catalogue, and each command's output split into what goes to
// standard output and what to standard error.
#include "cli/tessaro_cli.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "cli_run.hpp"
#include "common/atomic_file.hpp"
#include "compiler/image_registry.hpp"
#include "example_projects.hpp"
#include "temp_dir.hpp"
#include "update/update_command.hpp"

using namespace tessaro;
namespace fs = std::filesystem;
using test::CliRun;

namespace {

// Runs the whole program in process with type 5 in the context and a program folder, empty by
// default. The update-command test passes a folder holding the updater files.
CliRun cli(const std::vector<std::string>& args, const fs::path& programFolder = {}) {
  return test::captured([&](std::ostream& out, std::ostream& err) {
    return runTessaroCli(args, out, err, CliContext{5, programFolder});
  });
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The trailing space is harmless: the text is used only in SCOPED_TRACE.
std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += a + " ";
  return s;
}

fs::path copyWithoutBin(const fs::path& example, const TempDir& dir) {
  const fs::path p = test::copyExample(example, dir.path());
  fs::remove_all(p / "bin");
  return p;
}

// A name with no command throws, so a misspelled name in a case table stops the test with that
// name.
const CliCommand& command(const std::string& name) {
  for (const CliCommand& c : cliCommands())
    if (name == c.name) return c;
  throw std::logic_error("no command " + name);
}

}  // namespace

// Help goes to standard output with exit code 0; a usage error goes to
// standard error with the help of the command it concerns, exit code 2.
TEST(TessaroCliInProcess, HelpAndUsageReachTheRightCommandAndStream) {
  // The cases show --help or -h winning over everything else on the line: unknown words after it,
  // another command's option, or "--" before the command.
  const std::string mainHelp = cliHelp();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;  // the usage line, empty for help
    std::string help;     // the help printed after it (or alone)
  } const cases[] = {
      {{"--help"}, 0, "", mainHelp},
      {{"-h", "frobnicate"}, 0, "", mainHelp},
      {{"check", "x", "--help"}, 0, "", command("check").help},
      {{"--json", "dump", "--help"}, 0, "", command("dump").help},
      {{"eds", "-h"}, 0, "", command("eds").help},
      {{"--help", "import-dbc"}, 0, "", command("import-dbc").help},
      {{"--type", "3", "--help", "table"}, 0, "", command("table").help},
      {{"--", "update-command", "--help"}, 0, "", command("update-command").help},
      {{"update-command", "--route", "can", "-h"}, 0, "", command("update-command").help},
      {{}, 2, "no command given", mainHelp},
      {{"frobnicate"}, 2, "unknown command frobnicate", mainHelp},
      {{"build"}, 2, "build takes one PROJECT_DIR", command("build").help},
      {{"check", "a", "b"}, 2, "check takes one PROJECT_DIR", command("check").help},
      {{"dump"}, 2, "dump needs at least one bank file", command("dump").help},
      {{"eds", "x"}, 2, "eds takes PROJECT_DIR and OUT.eds", command("eds").help},
      {{"eds", "--check"}, 2, "eds --check takes one FILE", command("eds").help},
      {{"gsd", "x"}, 2, "takes PROJECT_DIR and the file to write", command("gsd").help},
      {{"--bogus", "build", "x"}, 2, "unknown option --bogus", mainHelp},
      {{"build", "--bogus", "x"}, 2, "unknown option --bogus", command("build").help},
      {{"--json", "build", "x"}, 2, "--json belongs to dump", command("build").help},
      {{"--strict", "--json", "eds", "x"}, 2, "--json belongs to dump", command("eds").help},
      {{"check", "--check", "x"}, 2, "--check belongs to eds", command("check").help},
      {{"--strict", "table", "x"}, 2, "--strict belongs to check", command("table").help},
      {{"--type"}, 2, "--type needs a product type number", mainHelp},
      {{"--type=11", "build", "x"}, 2, "\"11\" is not a product type (0 to 10 or 1006)", mainHelp},
      {{"build", "--type", "x", "p"}, 2, "\"x\" is not a product type (0 to 10 or 1006)", mainHelp},
      {{"--type", "-1", "import-dbc", "p"}, 2, "\"-1\" is not a product type (0 to 10 or 1006)", mainHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliRun r = cli(c.args);
    // Help goes to standard output alone. A usage error goes to standard error as "tessaro-cli: ",
    // the message, a blank line, then the help. A bad --type gets the main help even when a
    // command is named.
    EXPECT_EQ(r.code, c.code);
    if (c.message.empty()) {
      EXPECT_EQ(r.out, c.help);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "tessaro-cli: " + c.message + "\n\n" + c.help);
    }
  }
}

// The program's help lists every command of the table, each summary in one
// column; each command's help names it; the texts that depend on the
// registries name what they hold.
TEST(TessaroCliInProcess, TheHelpIsMadeFromTheCommandTableAndTheRegistries) {
  const std::string help = cliHelp();
  std::istringstream lines(help);
  std::string line, previous;
  std::size_t listed = 0;
  while (std::getline(lines, line)) {
    for (const CliCommand& c : cliCommands())
      for (const auto& [synopsis, summary] : c.synopses)
        if (line.size() > 26 && line.substr(26) == summary) {
          ++listed;
          const std::string typed = "  " + std::string(synopsis);
          EXPECT_TRUE(line.rfind(typed, 0) == 0 || previous == typed) << line;
        }
    previous = line;
  }
  std::size_t synopses = 0;
  for (const CliCommand& c : cliCommands()) {
    synopses += c.synopses.size();
    EXPECT_TRUE(contains(c.help, std::string("tessaro-cli ") + c.name) ||
                contains(c.help, std::string("] ") + c.name + " "))
        << c.name;
    EXPECT_EQ(cli({c.name, "--help"}).out, c.help) << c.name;
  }
  // The count of matched lines must equal the count of all synopses, so each synopsis of each
  // command is listed.
  EXPECT_EQ(listed, synopses) << help;

  for (const DescriptorRecord& r : descriptorRegistry())
    EXPECT_TRUE(contains(command("check").help, deviceFileKindName(r.kind) + " for type " + std::to_string(r.type)));
  // Asserting type 4 has an EDS descriptor first ties the eds help's "(4)" to the registry.
  ASSERT_NE(findDescriptor(4, DeviceFileKind::EDS), nullptr);
  EXPECT_TRUE(contains(command("eds").help, "the CANopen gateway's (4)"));
}

TEST(TessaroCliInProcess, ProductTypesAreNamedAsRuns) {
  struct Case {
    std::vector<ProductType> types;
    const char* text;
  } const cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1006}, "0 to 10 or 1006"},
      {{5}, "5"},
      {{2, 1}, "1 or 2"},
      {{3, 1, 2}, "1 to 3"},
      {{0, 1, 2, 5, 7, 8, 9, 12, 14, 15}, "0 to 2, 5, 7 to 9, 12, 14 or 15"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(productTypesText(c.types), c.text);
  EXPECT_EQ(knownProductTypesText(), productTypesText({std::begin(kProductTypes), std::end(kProductTypes)}));

  // --type takes every type of the catalogue, and nothing else.
  for (ProductType t : kProductTypes) {
    // Each catalogue type gets past --type: the error is the missing PROJECT_DIR, not the type.
    const CliRun r = cli({"--type", std::to_string(t), "build"});
    EXPECT_EQ(r.err.rfind("tessaro-cli: build takes one PROJECT_DIR", 0), 0u) << t << ": " << r.err;
  }
  // These values sit just outside the catalogue's ends: below 0, above 10, and either side of
  // 1006.
  for (ProductType t : {-1, 11, 1005, 1007})
    EXPECT_TRUE(contains(cli({"--type", std::to_string(t), "build"}).err, "is not a product type")) << t;
}

// Every example project, in process: check, build, dump and its device
// file; results on standard output, nothing on standard error.
TEST(TessaroCliInProcess, EveryExampleChecksBuildsAndDumpsWithItsResultsOnStandardOutput) {
  const auto examples = test::exampleProjects();
  ASSERT_FALSE(examples.empty());
  for (const test::ExampleProject& e : examples) {
    SCOPED_TRACE(e.name);
    TempDir tmp;
    const fs::path dir = copyWithoutBin(e.dir, tmp);
    const CliRun check = cli({"check", dir.string()});
    EXPECT_EQ(check.code, 0) << check.out << check.err;
    EXPECT_TRUE(contains(check.out, "tables checked, no errors\n")) << check.out;

    const CliRun build = cli({"build", dir.string()});
    ASSERT_EQ(build.code, 0) << build.err;
    EXPECT_EQ(build.err, "");
    std::string listing;
    // The build output lists each bank file of the type, one per line with its size, in the order
    // bankFilesOf gives.
    for (const std::string& bank : bankFilesOf(e.type))
      listing +=
          displayPath(dir / "bin" / bank) + "  " + std::to_string(fs::file_size(dir / "bin" / bank)) + " bytes\n";
    EXPECT_EQ(build.out, listing);

    // A bank file does not say its type: dump is told.
    const CliRun dump =
        cli({"--type", std::to_string(e.type), "dump", "--json", (dir / "bin" / bankFilesOf(e.type).back()).string()});
    EXPECT_EQ(dump.code, 0) << dump.out << dump.err;
    EXPECT_TRUE(contains(dump.out, "\"ok\":true")) << dump.out;
    EXPECT_EQ(dump.err, "");

    // For each EDS file shipped in the example, eds must write an identical file with no warnings,
    // and --check of the shipped file must find no problems.
    for (const auto& f : fs::directory_iterator(e.dir)) {
      if (f.path().extension() != ".eds") continue;
      const fs::path out = tmp.path() / "written.eds";
      const CliRun eds = cli({"eds", dir.string(), out.string()});
      EXPECT_EQ(eds.code, 0) << eds.err;
      EXPECT_EQ(eds.out, displayPath(out) + "  " + std::to_string(fs::file_size(out)) + " bytes\n");
      EXPECT_EQ(eds.err, "") << "no warnings";
      EXPECT_EQ(readFileBytes(out), readFileBytes(f.path()));
      const CliRun conform = cli({"eds", "--check", f.path().string()});
      EXPECT_EQ(conform.out, displayPath(f.path()) + ": no problems found\n");
    }
  }
}

// What stops a command goes to standard error, nothing is written and the
// exit code says why.
TEST(TessaroCliInProcess, RefusalsGoToStandardErrorAndWriteNothing) {
  TempDir tmp;
  const fs::path pump = copyWithoutBin(test::exampleDir("Pump"), tmp);
  const fs::path crane = copyWithoutBin(test::exampleDir("Crane"), tmp);
  // The file is overwritten with a root named ModbusWriteRequest and SlaveID "x", which makes the
  // Pump build fail.
  ASSERT_TRUE(writeFileAtomic(pump / "Modbus_Read_Req.xml", std::string("<ModbusWriteRequest><row SlaveID=\"x\"/>"
                                                                        "</ModbusWriteRequest>")));
  const fs::path none = tmp.path() / "none";
  const fs::path out = tmp.path() / "out.file";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // the beginning of what standard error says
  } const cases[] = {
      {{"build", pump.string()}, 1, "Build failed: "},
      {{"--type", "5", "build", crane.string()},
       2,
       "tessaro-cli: The project " + displayPath(crane) + " is of product type 4 (its file product_type), not 5"},
      {{"check", none.string()}, 1, "The project folder " + displayPath(none) + " does not exist.\n"},
      {{"--type", "1006", "build", none.string()}, 1, ""},
      {{"dump", pump.string() + "/ParGen.xml"}, 1, "Cannot tell which bank "},
      {{"--type", "5", "eds", pump.string(), out.string()}, 1, "Product type 5 has no EDS file.\n"},
      {{"gsd", pump.string(), out.string()}, 1, "Product type 5 has no GSD file.\n"},
      {{"eds", "--check", none.string()}, 1, "Cannot check " + displayPath(none)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  // No refused command created bin in either copy or wrote the output file.
  EXPECT_FALSE(fs::exists(pump / "bin"));
  EXPECT_FALSE(fs::exists(crane / "bin"));
  EXPECT_FALSE(fs::exists(out));
}

// update-command finds the updater and writes NetLoader.xml in the folder
// the program stands in, and takes the type given before it unless its own
// --type follows.
TEST(TessaroCliInProcess, UpdateCommandWorksBesideTheProgramAndTakesTheTypeGivenBeforeIt) {
  TempDir program, master, tmp;
  const fs::path pump = copyWithoutBin(test::exampleDir("Pump"), tmp);
  // Empty files named as the two updater programs, with the platform's program suffix, are placed
  // in the program folder.
  for (const char* p : {"CAN_40806_Update", "NetLoader"})
    ASSERT_TRUE(writeFileAtomic(program.path() / (std::string(p) + PathStyle::native().programSuffix), ""));
  for (const char* f : {"sim40806.sim", "sim40803.sim"}) ASSERT_TRUE(writeFileAtomic(master.path() / f, ""));
  const std::string m = master.path().string();

  const CliRun can =
      cli({"update-command", "--route", "can", "--port", "COM7", "--master", m, pump.string()}, program.path());
  // With the context's type 5 and the can route, the output's first line names the updater program
  // in the program folder.
  EXPECT_EQ(can.code, 0) << can.err;
  EXPECT_TRUE(can.out.rfind("Program: " + (program.path() / "CAN_40806_Update").string() +
                                PathStyle::native().programSuffix + "\n",
                            0) == 0)
      << can.out;

  // Type 2 over tcp writes the NetLoader file beside the program.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--type", "2", "update-command", "--route", "tcp", "--ip", "10.0.0.9", "--master", m,
                                 pump.string()},
        std::vector<std::string>{"--type", "4", "update-command", "--type", "2", "--route", "tcp", "--ip", "10.0.0.9",
                                 "--master", m, pump.string()}}) {
    SCOPED_TRACE(joined(args));
    // The file is removed before each run, so the existence check shows this run wrote it.
    fs::remove(program.path() / "NetLoader.xml");
    const CliRun tcp = cli(args, program.path());
    EXPECT_EQ(tcp.code, 0) << tcp.err;
    EXPECT_TRUE(contains(tcp.out, "Wrote " + (program.path() / "NetLoader.xml").string())) << tcp.out;
    EXPECT_TRUE(fs::exists(program.path() / "NetLoader.xml"));
  }
  // The build's type (5) has no tcp route.
  const CliRun refused = cli({"update-command", "--route", "tcp", "--ip", "10.0.0.9", pump.string()}, program.path());
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.code, 0);
}
