/*
 * Runs runUpdateCommand as the command-line tool would, capturing the exit code, standard output
 * and standard error. It runs against a temporary program folder holding empty updater programs
 * and firmware files. A successful run prints the updater program and its command line, and
 * NetLoader routes add a line naming the NetLoader.xml written. Argument errors give exit code 2,
 * while refusals such as a missing file, an unsplittable line or a route the type lacks give 1.
 * The tests also cover where firmware is looked up: a --master folder, or the per-user data folder
 * taken from XDG_DATA_HOME.
 */
#include "update/update_cli.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"
#include "update/update_command.hpp"

namespace tessaro {
namespace {

struct CliRun {
  int code;
  std::string out;
  std::string err;
};

// Uses fresh streams for each call, so a result holds only that call's output. The program folder
// is passed in, so updaters and firmware are looked up in the test's folder.
CliRun run(const std::vector<std::string>& args, const std::filesystem::path& programFolder) {
  std::ostringstream out, err;
  int code = runUpdateCommand(args, out, err, programFolder);
  return {code, out.str(), err.str()};
}

// The updater programs and firmware files the cases name, installed as
// empty files in `programFolder` and `master`: update-command refuses a
// command line for a program or firmware that is not there.
void install(const std::filesystem::path& programFolder, const std::filesystem::path& master) {
  // Each program name gets the native programSuffix, so the tool's lookup finds it on either
  // platform.
  for (const char* p : {"CAN_40806_Update", "USB_40806_Update", "TCP_40802_Update", "Ser_40808_Update",
                        "USB_40801_Update", "NetLoader"})
    ASSERT_TRUE(writeFileAtomic(programFolder / (std::string(p) + PathStyle::native().programSuffix), ""));
  // Sim40811.sim keeps its capital S because the type 10 route names it that way.
  for (const char* f : {"sim40806.sim", "sim40802.sim", "sim40808.sim", "sim40801.sim", "sim40803.sim", "Sim40811.sim"})
    ASSERT_TRUE(writeFileAtomic(master / f, ""));
}

class UpdateCli : public ::testing::Test {
 protected:
  // Creates the project and MASTER folders and installs the files. One test calls this again for
  // each case to put removed files back, so it must succeed when the folders and files already
  // exist.
  void SetUp() override {
    std::filesystem::create_directories(pathFromUtf8(project));
    std::filesystem::create_directories(dir.path() / "MASTER");
    install(dir.path(), dir.path() / "MASTER");
  }
  // dir is declared before prog and project because members are initialised in declaration order,
  // and both of those read dir.path().
  TempDir dir;
  std::string prog = utf8Of(dir.path());
  std::string project = utf8Of(dir.path() / "PROJECTS" / "Pump");
  // Uses the native separator, so the expected paths are built the same way the tool builds them
  // from native paths.
  char s = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string sep = std::string(1, s);
  // fw quotes a firmware path and ends with the blank that separates it from the bin argument.
  // bin("") yields the quoted bin folder ending in a separator, as the routes without a bank file
  // expect.
  std::string fw(const char* file) { return "\"" + prog + sep + "MASTER" + sep + file + "\" "; }
  std::string bin(const char* file) { return "\"" + project + sep + "bin" + sep + file + "\""; }
  std::string program(const char* name) { return prog + sep + name + PathStyle::native().programSuffix; }
};

TEST_F(UpdateCli, ReproducesTheDialogExamples) {
  struct {
    std::vector<std::string> args;
    std::string program;
    std::string commandLine;
  } cases[] = {
      {{"update-command", "--route", "can", "--port", "COM3", project},
       program("CAN_40806_Update"),
       "COM3 0 FW FR PW PR " + fw("sim40806.sim") + bin("")},
      {{"--type", "5", "--route", "can", "--port", "COM3", "--bitrate-index", "8", project},
       program("CAN_40806_Update"),
       "COM3 8 FW FR PW PR " + fw("sim40806.sim") + bin("")},
      {{"--route", "can", "--port", "COM3", "--options", "FW", project},
       program("CAN_40806_Update"),
       "COM3 0 FW NO NO NO " + fw("sim40806.sim") + bin("")},
      {{"--route", "usb", "--port", "COM4", "--update-option", "2", "--read-back", project},
       program("USB_40806_Update"),
       "\\\\.\\COM4 NO NO PW PR " + fw("sim40806.sim") + bin("")},
      {{"--type", "1", "--route", "tcp", "--ip", "192.168.2.205", project},
       program("TCP_40802_Update"),
       "192.168.2.205 2007 FW FR PW PR " + fw("sim40802.sim") + bin("bank.bin")},
      {{"--type", "7", "--route", "serial", "--port", "COM1", "--options", "fw,pw", project},
       program("Ser_40808_Update"),
       "\\\\.\\COM1 FW NO PW NO PG LP " + fw("sim40808.sim") + bin("")},
      {{"--type", "0", "--route", "usb", "--port", "COM2", project + sep},  // trailing separator ignored
       program("USB_40801_Update"),
       "\\\\.\\COM2 FW NO PW NO " + fw("sim40801.sim") + bin("bank.bin")},
  };
  for (const auto& c : cases) {
    CliRun r = run(c.args, dir.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Program: " + c.program + "\nCommand line: " + c.commandLine + "\n");
  }
  // None of these routes uses NetLoader, so no parameter file may appear.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "NetLoader.xml"));
}

TEST_F(UpdateCli, FirmwareComesFromTheMasterFolderTheConfiguratorUses) {
  // --master names it outright.
  const std::string other = utf8Of(dir.path() / "data" / "MASTER");
  std::filesystem::create_directories(pathFromUtf8(other));
  install(dir.path(), pathFromUtf8(other));
  // The firmware was installed under the other folder too, and --master makes the tool name it
  // from there.
  CliRun r = run({"--route", "can", "--port", "COM3", "--master", other, project}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"" + other + sep + "sim40806.sim\""), std::string::npos) << r.out;

  // A program folder that cannot be written: the per-user data folder's MASTER,
  // as the configurator installed there would use it.
  const char* old = std::getenv("XDG_DATA_HOME");
  // The variable is restored before any assertion. A failing ASSERT returns from the test and
  // would otherwise leave the variable changed for later tests.
  const std::string saved = old ? old : "";
  // (A folder that does not exist stands for one that cannot be written; its
  // updater is missing then, and the firmware is named in the same message.)
  setenv("XDG_DATA_HOME", utf8Of(dir.path() / "share").c_str(), 1);
  r = run({"--route", "can", "--port", "COM3", project}, dir.path() / "not-writable");
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  // Exit code 1 is expected because the updater is missing. The error still names the firmware
  // path, which shows which MASTER folder was chosen.
  ASSERT_EQ(r.code, 1) << r.err;
  // The per-user MASTER sits two fixed subfolders below the XDG_DATA_HOME set above.
  const std::string master = utf8Of(dir.path() / "share" / "Tarvex" / "Tessaro" / "MASTER");
  EXPECT_NE(r.err.find("The firmware file " + master + sep + "sim40806.sim was not found."), std::string::npos)
      << r.err;
}

TEST_F(UpdateCli, NetLoaderRoutesWriteTheParameterFile) {
  // Type 2 over TCP with firmware write and read back only takes the NetLoader route. The command
  // line is therefore empty, and a third line names the parameter file written.
  CliRun r = run({"--type", "2", "--route", "tcp", "--ip", "10.0.0.9", "--options", "FW,FR", project}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string xmlPath = prog + sep + "NetLoader.xml";
  EXPECT_EQ(r.out, "Program: " + program("NetLoader") + "\nCommand line: \nWrote " + xmlPath + "\n");
  std::string xml = readFileBytes(dir.path() / "NetLoader.xml").value_or("");
  EXPECT_NE(xml.find("<IP_Address_Dev>10.0.0.9</IP_Address_Dev>"), std::string::npos);
  EXPECT_NE(xml.find("<Ope_FileName>" + prog + sep + "MASTER" + sep + "sim40803.sim</Ope_FileName>"),
            std::string::npos);
  // No configuration box was given, so there is no bank operation and no bank1.bin.
  EXPECT_EQ(xml.find("bank1.bin"), std::string::npos);

  // A second run overwrites the same file. Type 10 over Ethernet with entry 1 has a single
  // firmware operation with no WID elements, and that operation sends the device to its
  // application.
  r = run({"--type", "10", "--route", "ethernet", "--ip", "10.0.0.10", "--update-option", "1", project}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  xml = readFileBytes(dir.path() / "NetLoader.xml").value_or("");
  EXPECT_NE(xml.find("Sim40811.sim"), std::string::npos);
  EXPECT_EQ(xml.find("Ope_WID_Data"), std::string::npos);
  EXPECT_NE(xml.find("<Ope_GoToApp_After>1</Ope_GoToApp_After>"), std::string::npos);
}

// Argument errors exit with 2, and a type that lacks the chosen route exits with 1. Each error is
// matched by a substring of standard error, and nothing reaches standard output.
TEST_F(UpdateCli, RefusesBadArguments) {
  struct {
    std::vector<std::string> args;
    int code;
    const char* errorPart;
  } cases[] = {
      {{project}, 2, "--route is required"},
      {{"--route", "can", "--port", "COM3"}, 2, "project folder"},
      {{"--route", "can", project}, 2, "needs --port"},
      {{"--route", "fax", project}, 2, "unknown route"},
      {{"--type", "11", "--route", "can", "--port", "COM1", project}, 2, "unknown product type"},
      {{"--route", "can", "--port", "COM1", "--bitrate-index", "12", project}, 2, "--bitrate-index"},
      {{"--route", "can", "--port", "COM1", "--options", "FW,XX", project}, 2, "unknown option"},
      {{"--route", "usb", "--options", "FW", "--update-option", "1", project}, 2, "exclude"},
      {{"--route", "usb", "--update-option", "3", project}, 2, "--update-option"},
      {{"--type", "1", "--route", "tcp", "--ip", "10.0.0", project}, 2, "not an IPv4 address"},
      {{"--type", "1", "--route", "tcp", project}, 2, "needs --ip"},
      {{"--route", "can", "--port"}, 2, "--port needs a value"},
      {{"--type", "7", "--route", "can", "--port", "COM1", project}, 1, "has no can update route"},
      {{"--type", "5", "--route", "tcp", "--ip", "1.2.3.4", project}, 1, "has no tcp update route"},
  };
  for (const auto& c : cases) {
    CliRun r = run(c.args, dir.path());
    EXPECT_EQ(r.code, c.code) << c.errorPart;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The updater splits its command line at blanks and groups by double
// quotes: a double quote in the port or in a quoted path, or a blank in the
// port, would hand it other arguments than meant. Such a line is refused, as
// is a project that does not exist.
TEST_F(UpdateCli, RefusesALineTheUpdaterCannotSplitAndAMissingProject) {
  // A real project folder whose name contains double quotes, created so that its existence does
  // not decide the case.
  const std::string quoted = utf8Of(dir.path() / "PROJECTS" / "Pump \"2\"");
  std::filesystem::create_directories(pathFromUtf8(quoted));
  struct {
    std::vector<std::string> args;
    const char* errorPart;
  } cases[] = {
      {{"--route", "can", "--port", "COM3\" X", project}, "The port COM3\" X contains a double quote"},
      {{"--route", "usb", "--port", "COM\"4", project}, "contains a double quote"},
      {{"--route", "can", "--port", "COM 3", project}, "The port COM 3 contains a blank"},
      {{"--route", "can", "--port", "COM3", quoted}, "The project folder"},
      {{"--route", "can", "--port", "COM3", "--master", utf8Of(dir.path() / "M\"A"), project}, "The firmware folder"},
      {{"--route", "can", "--port", "COM3", utf8Of(dir.path() / "PROJECTS" / "Gone")}, "does not exist"},
  };
  for (const auto& c : cases) {
    CliRun r = run(c.args, dir.path());
    EXPECT_EQ(r.code, 1) << c.errorPart << "\n" << r.err;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The quoted-project case reports the double quote, and the missing-project case names the
  // folder Gone.
  EXPECT_NE(run(cases[3].args, dir.path()).err.find("contains a double quote"), std::string::npos);
  EXPECT_NE(run(cases[5].args, dir.path()).err.find("Gone does not exist"), std::string::npos);
}

TEST_F(UpdateCli, ReportsAFailedWrite) {
  // A separate program folder keeps the fixture's own files untouched. sim40808K.sim is added
  // because type 7 over TCP names it.
  const std::filesystem::path folder = dir.path() / "station";
  std::filesystem::create_directories(folder / "MASTER");
  install(folder, folder / "MASTER");
  ASSERT_TRUE(writeFileAtomic(folder / "MASTER" / "sim40808K.sim", ""));
  std::filesystem::create_directories(folder / "NetLoader.xml");  // a folder where the file goes
  // The NetLoader route then cannot write its file, and the failure gives exit code 1 with the
  // file named in the error.
  CliRun r = run({"--type", "7", "--route", "tcp", "--ip", "1.2.3.4", project}, folder);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("NetLoader.xml"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// A command line is only printed for an updater program and a firmware file
// that are there, and for a project folder that is a folder; otherwise exit
// code 1 names what is missing or wrong, and no NetLoader.xml is written.
TEST_F(UpdateCli, RefusesAMissingUpdaterOrFirmwareAndAProjectThatIsAFile) {
  const std::string suffix = PathStyle::native().programSuffix;
  const std::filesystem::path projectFile = dir.path() / "PROJECTS" / "Pump.xml";
  ASSERT_TRUE(writeFileAtomic(projectFile, "<x/>"));
  struct {
    const char* name;
    std::filesystem::path removed;
    std::vector<std::string> args;
    std::string errorPart;
  } cases[] = {
      {"updater program",
       dir.path() / ("CAN_40806_Update" + suffix),
       {"--route", "can", "--port", "COM3", project},
       "The updater program " + program("CAN_40806_Update") + " was not found."},
      {"firmware",
       dir.path() / "MASTER" / "sim40806.sim",
       {"--route", "can", "--port", "COM3", project},
       "The firmware file " + prog + sep + "MASTER" + sep + "sim40806.sim was not found."},
      {"NetLoader program",
       dir.path() / ("NetLoader" + suffix),
       {"--type", "10", "--route", "ethernet", "--ip", "10.0.0.10", project},
       "The updater program " + program("NetLoader") + " was not found."},
      {"project that is a file",
       {},
       {"--route", "can", "--port", "COM3", utf8Of(projectFile)},
       "the project folder " + utf8Of(projectFile) + " is not a folder"},
  };
  // SetUp runs again so each case starts with every file in place. The removal must succeed, or
  // the case would not test the missing file.
  for (const auto& c : cases) {
    SetUp();  // every file back in place
    if (!c.removed.empty()) {
      ASSERT_TRUE(std::filesystem::remove(c.removed)) << c.name;
    }
    CliRun r = run(c.args, dir.path());
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    // Even the NetLoader case fails before writing its parameter file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NetLoader.xml")) << c.name;
  }
  // Without firmware writing, no firmware file is needed.
  std::filesystem::remove(dir.path() / "MASTER" / "sim40806.sim");
  EXPECT_EQ(run({"--route", "can", "--port", "COM3", "--options", "PW,PR", project}, dir.path()).code, 0);
}

}  // namespace
}  // namespace tessaro
