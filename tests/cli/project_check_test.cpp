// tessaro-cli check, in process: the table checks, the build in memory and
// the device file, each refusal with file, row and attribute; warnings for
// what the build leaves out; the product type a project folder names.
#include "cli/project_check.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/project_type.hpp"
#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

struct Checked {
  int code = -1;
  std::string out, err;
};

// A copy of an example project to damage.
struct ExampleCopy {
  // tmp is declared before dir because members are initialised in declaration order, and dir's
  // initialiser reads tmp.path().
  TempDir tmp;
  fs::path dir;
  ProductType type;
  // The type is passed to checkProject as given; it is not read from the copied folder.
  ExampleCopy(const std::string& name, ProductType type) : dir(tmp.path() / name), type(type) {
    fs::copy(fs::path(TESSARO_SOURCE_DIR) / "examples" / name, dir, fs::copy_options::recursive);
  }
  // Replaces only the first occurrence of from. The assertion makes a case whose text no longer
  // appears in the example fail visibly instead of checking an undamaged project.
  void edit(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = *readFileBytes(dir / file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
    // Binary mode keeps the file's line endings as they were.
    std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << text;
  }
  // The exit code is whatever printCheckReport returns. The cases show strict turning a report
  // with warnings into exit code 1.
  Checked check(bool strict = false) const {
    std::ostringstream out, err;
    Checked c;
    c.code = printCheckReport(checkProject(dir, type), strict, out, err);
    c.out = out.str();
    c.err = err.str();
    return c;
  }
};

// Errors end with "(the build stops here)" and exit 1. Warnings exit 0 unless strict, and end with
// what the build leaves out or which device file cannot be written.
TEST(ProjectCheck, WhatTheBuildOrTheDeviceFileRefusesIsReportedWithFileRowAndAttribute) {
  struct Case {
    const char* project;
    ProductType type;
    const char* file;
    std::string from, to;  // to "-": the file is removed
    bool strict;
    int code;
    std::string line;  // a whole line of the output
  } const cases[] = {
      // Passed by the table checks alone, refused by the build: errors.
      {"Pump", 5, "Modbus_Read_Req.xml", "SlaveID=\"1\"", "SlaveID=\"\"", false, 1,
       "Modbus_Read_Req.xml: row 1: attribute \"SlaveID\": \"\" is not a valid integer value  (the build stops here)"},
      {"Compressor", 2, "Define_Alarms_DM1.xml", "<row Position=\"0\"", "<row Position=\"\"", false, 1,
       "Define_Alarms_DM1.xml: row 1: attribute \"Position\": \"\" is not a valid integer value  (the build stops "
       "here)"},
      {"ProfibusLink", 8, "J1939_Transmit.xml", "NumByte=\"8\"", "NumByte=\"65536\"", false, 1,
       "J1939_Transmit.xml: row 1: attribute \"NumByte\": 65536 does not fit the 16-bit field of the transmit slot (0 "
       "to 65535)  (the build stops here)"},
      {"GensetTcp", 7, "ParGen.xml", "<IP1>192</IP1>", "<IP1></IP1>", false, 1,
       "ParGen.xml: element IP1: \"\" is not a valid integer value  (the build stops here)"},
      // What the build leaves out: warnings, exit code 0 unless --strict.
      {"EngineMonitor", 0, "Define_J1939_Rec.xml", "<row Num_Frame=\"0\" Mod_Index=\"40001\"",
       "<row Num_Frame=\"9\" Mod_Index=\"40001\"", false, 0,
       "warning: Define_J1939_Rec.xml: row 1: Modbus register 40001 belongs to row 10 of J1939_Receive.xml, which is "
       "no longer there; the build leaves the register out"},
      {"EngineMonitor", 0, "Define_J1939_Rec.xml", "<row Num_Frame=\"0\" Mod_Index=\"40001\"",
       "<row Num_Frame=\"9\" Mod_Index=\"40001\"", true, 1, "5 tables checked, no errors, 1 warning"},
      {"Crane", 4, "CANopen_Define_Server_SDO_Read.xml", "<row NrPdo=\"2\" Index=\"0x2002\"",
       "<row NrPdo=\"9\" Index=\"0x2002\"", false, 0,
       "warning: CANopen_Define_Server_SDO_Read.xml: row 1: attribute \"NrPdo\": its NrPdo names no frame of "
       "J1939_Receive.xml (it has 5 frames); the build leaves the object out, and the window's OK removes it"},
      // The device file cannot be written: a warning, the banks still build.
      {"Crane", 4, "CANopen_Define_Server_SDO_Read.xml", "Dimension=\"2\"", "Dimension=\"\"", false, 0,
       "warning: CANopen_Define_Server_SDO_Read.xml: row 1: attribute \"Dimension\": \"\" is not a valid integer "
       "value  (the EDS file cannot be written)"},
      {"Crane", 4, "CANopen_Define_Server_SDO_Write.xml", "Index=\"0x3001\" SubIndex=\"0\" Dimension=\"0\"",
       "Index=\"0x2002\" SubIndex=\"0\" Dimension=\"0\"", false, 0,
       "warning: CANopen_Define_Server_SDO_Write.xml: row 1: attribute \"Dimension\": Index 0x2002, SubIndex 0 is "
       "also row 1 of CANopen_Define_Server_SDO_Read.xml with Dimension 2, and one object cannot have two sizes  "
       "(the EDS file cannot be written)"},
      {"Crane", 4, "CANopen_Define_Server_SDO_Write.xml", "Index=\"0x3001\" SubIndex=\"0\" Dimension=\"0\"",
       "Index=\"0x2002\" SubIndex=\"0\" Dimension=\"2\"", false, 0, "9 tables checked, no errors"},
      {"ProfibusLink", 8, "ParGen.xml", "", "-", false, 0,
       "warning: GSD file: Error! Please set the Set Communication Parameter before to create the GSD file  (the GSD "
       "file cannot be written)"},
  };
  // Each case damages its own fresh copy, so no edit carries into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ExampleCopy p(c.project, c.type);
    // With "-", from is unused; the ProfibusLink case leaves it empty.
    if (c.to == "-")
      fs::remove(p.dir / c.file);
    else
      p.edit(c.file, c.from, c.to);
    const Checked r = p.check(c.strict);
    EXPECT_EQ(r.code, c.code) << r.out;
    // Appending the newline means the expected text must end a line of the output.
    EXPECT_NE(r.out.find(c.line + "\n"), std::string::npos) << r.out;
    // Every finding, errors included, goes to the output stream; standard error stays empty.
    EXPECT_EQ(r.err, "");
  }
}

TEST(ProjectCheck, ABinFolderTheBanksCannotBeWrittenIntoIsAnError) {
  ExampleCopy p("Pump", 5);
  // The link's target is never created, so the link dangles.
  fs::create_symlink(p.tmp.path() / "gone", p.dir / "bin");
  const Checked r = p.check();
  EXPECT_EQ(r.code, 1);
  // The whole output is this one line: no table summary follows this error.
  EXPECT_EQ(r.out, "bin: Cannot write the bank files: " + displayPath(p.dir / "bin") + " is a symbolic link to " +
                       displayPath(p.tmp.path() / "gone") + ", which does not exist.\n");
}

TEST(ProjectCheck, EveryExampleAsItStandsPassesWithoutWarnings) {
  for (const auto& [name, type] : std::vector<std::pair<std::string, ProductType>>{
           {"Compressor", 2}, {"Crane", 4}, {"EngineMonitor", 0}, {"GensetTcp", 7}, {"ProfibusLink", 8}}) {
    ExampleCopy p(name, type);
    // Strict mode turns any warning into exit code 1; the second expectation also looks for the
    // word itself.
    const Checked r = p.check(true);
    EXPECT_EQ(r.code, 0) << name << "\n" << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << name << "\n" << r.out;
  }
}

TEST(ProjectType, TheFolderNamesTheTypeAndAContradictingTypeIsRefused) {
  struct Case {
    const char* file;  // nullptr: no product_type file
    std::optional<ProductType> given;
    bool ok;
    ProductType type;
    std::string says;
  } const cases[] = {
      {nullptr, std::nullopt, true, 5, ""},
      {nullptr, 4, true, 4, ""},
      {"4\n", std::nullopt, true, 4, ""},
      {"4\n", 4, true, 4, ""},
      {" 1006 \r\n", std::nullopt, true, 1006, ""},
      {"4\n", 5, false, 0, "is of product type 4 (its file product_type), not 5; leave out --type or give --type 4."},
      {"abc", std::nullopt, false, 0, "names no product type (0 to 10 or 1006): \"abc\""},
      {"11", 11, false, 0, "names no product type"},
      {"", std::nullopt, false, 0, "names no product type (0 to 10 or 1006): \"\""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.file) std::ofstream(dir.path() / "product_type") << c.file;
    // 5 is the fallback when neither the folder nor the caller names a type, as the first case
    // shows.
    const ProjectTypeChoice choice = chooseProjectType(dir.path(), c.given, 5);
    EXPECT_EQ(choice.ok, c.ok) << (c.file ? c.file : "none") << ": " << choice.message;
    if (c.ok) {
      // A refused choice's type is not compared, since those cases give 0 only as a filler.
      EXPECT_EQ(choice.type, c.type);
    }
    // For accepted cases, says is empty and find always matches at 0, so only refusals have their
    // message text checked.
    EXPECT_NE(choice.message.find(c.says), std::string::npos) << choice.message;
  }
  // A long text is cut in the message; a folder in the file's place is named.
  TempDir dir;
  // Sixty sevens: the message quotes the first 20, then "..." and the length.
  std::ofstream(dir.path() / "product_type") << std::string(60, '7');
  EXPECT_NE(chooseProjectType(dir.path(), std::nullopt, 5).message.find("\"77777777777777777777...\" (60 characters)"),
            std::string::npos);
  fs::remove(dir.path() / "product_type");
  // A folder named product_type cannot be read as a file, which gives a different message from
  // text that names no type.
  fs::create_directory(dir.path() / "product_type");
  const ProjectTypeChoice folder = chooseProjectType(dir.path(), std::nullopt, 5);
  EXPECT_FALSE(folder.ok);
  EXPECT_NE(folder.message.find("Cannot read the product type of the project"), std::string::npos) << folder.message;
}

}  // namespace
