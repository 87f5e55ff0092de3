/*
 * Checks the shell's path and folder helpers. Set_Files maps a product type and a project folder
 * to the project's XML file names. createNewProject makes a project folder with its bin subfolder,
 * or returns an error text index. listProjects and the two searches pick a project from the folder
 * list, and ShellFolders lays out the program's folders. Each test that touches the disk works in
 * its own TempDir.
 */
#include "shell/projects.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;
using namespace tessaro;

namespace {

TEST(Projects, SetFilesType5AndType9) {
  const fs::path p = fs::path("PROJECTS") / "Pump";
  ProjectFiles five = Set_Files(5, p);
  const char* expected5[] = {"ParGen.xml",
                             "J1939_Receive.xml",
                             "Define_J1939_Rec.xml",
                             "J1939_Transmit.xml",
                             "Define_J1939_Tra.xml",
                             "Modbus_Write_Req.xml",
                             "Modbus_Read_Req.xml",
                             "Modbus_Read_Req_DM1.xml",
                             "Define_Alarms_DM1.xml",
                             "CANopen_TPDO.xml",
                             "CANopen_RPDO.xml",
                             "CANopen_Define_Server_SDO_Read.xml",
                             "CANopen_Define_Server_SDO_Write.xml",
                             "CANopen_Define_Client_SDO.xml",
                             "CANopen_Define_NodeGuard.xml",
                             "CANopen_Define_NG_J1939_Frames.xml",
                             "CAN_Define_Receive.xml",
                             "CAN_Define_Transmit.xml"};
  // ProjectFiles is indexed by position, in the order of the expected list above.
  for (std::size_t i = 0; i < kProjectFileCount; ++i) EXPECT_EQ(five[i], p / expected5[i]);

  // Type 9 swaps the four J1939 names for Cob names and keeps the others; type 7 uses the same
  // receive name.
  ProjectFiles nine = Set_Files(9, p);
  EXPECT_EQ(fileOf(nine, ProjectFile::J1939Receive), p / "RCobDef.xml");
  EXPECT_EQ(fileOf(nine, ProjectFile::DefineJ1939Rec), p / "RInfoCob.xml");
  EXPECT_EQ(fileOf(nine, ProjectFile::J1939Transmit), p / "TCobDef.xml");
  EXPECT_EQ(fileOf(nine, ProjectFile::DefineJ1939Tra), p / "TInfoCob.xml");
  EXPECT_EQ(fileOf(nine, ProjectFile::ModbusWriteReq), p / "Modbus_Write_Req.xml");
  EXPECT_EQ(fileOf(Set_Files(7, p), ProjectFile::J1939Receive), p / "RCobDef.xml");

  // No project: bare names, never a path at the root of the file system.
  EXPECT_EQ(fileOf(Set_Files(5, {}), ProjectFile::ParGen), fs::path("ParGen.xml"));
}

TEST(Projects, NewProjectErrorsAndUnsafeNames) {
  TempDir dir;
  const fs::path projects = dir.path() / "PROJECTS";
  fs::create_directory(projects);

  // The first creation succeeds and also makes a bin folder inside the project.
  NewProjectResult ok = createNewProject(projects, "Pump 1");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.projectPath, projects / "Pump 1");
  EXPECT_TRUE(fs::is_directory(projects / "Pump 1" / "bin"));

  struct Case {
    const char* name;
    int text;
  } cases[] = {
      {"", 31},       {" ", 31},         {"   ", 31},    {" \t ", 31},  // blanks only: like an empty name
      {"Pump 1", 30}, {"../Escape", 29}, {"..", 29},     {".", 29},
      {"a/b", 29},    {"a\\b", 29},      {"/tmp/x", 29}, {"x\ny", 29},
  };
  // An existing project gives 30. A name with a separator, a dot name, a newline or an absolute
  // path gives 29.
  for (const auto& c : cases) EXPECT_EQ(createNewProject(projects, c.name).errorText, c.text) << c.name;

  // A file (not a folder) of that name: the folder cannot be created.
  ASSERT_TRUE(writeFileAtomic(projects / "Taken", std::string("x")));
  // A plain file that already has the name gives the same 29 as an unsafe name.
  EXPECT_EQ(createNewProject(projects, "Taken").errorText, 29);
  // Without a PROJECTS folder nothing can be created, and nothing is.
  EXPECT_EQ(createNewProject(dir.path() / "missing", "P").errorText, 29);

  // Nothing was created outside PROJECTS.
  std::vector<std::string> outside;
  // Only PROJECTS may be left in the temporary folder, which shows that no rejected name such as
  // ../Escape made a folder beside it.
  for (auto& e : fs::directory_iterator(dir.path())) outside.push_back(e.path().filename().string());
  EXPECT_EQ(outside, std::vector<std::string>{"PROJECTS"});
  // The name is taken unchanged, blanks included.
  EXPECT_TRUE(createNewProject(projects, " Spaced ").ok());
  EXPECT_TRUE(fs::is_directory(projects / " Spaced "));
}

TEST(Projects, ListAndPreselection) {
  TempDir dir;
  const fs::path projects = dir.path();
  for (const char* n : {"PUMP", "beta", "Alpha"}) fs::create_directory(projects / n);
  ASSERT_TRUE(writeFileAtomic(projects / "notes.txt", std::string("not a project")));
  const auto list = listProjects(projects);
  // Only folders are listed, sorted without regard to case: Alpha, beta, PUMP.
  EXPECT_EQ(list, (std::vector<std::string>{"Alpha", "beta", "PUMP"}));

  // Both searches ignore case and return an index into list; -1 means no match or an empty list.
  EXPECT_EQ(Search_Open_Conf(list, "Pump"), 2);
  EXPECT_EQ(Search_Open_Conf(list, "Gamma"), -1);
  EXPECT_EQ(preselectedProject(list, "pump"), 2);
  EXPECT_EQ(preselectedProject(list, ""), 0);  // no active project: the first entry
  EXPECT_EQ(preselectedProject({}, "Pump"), -1);
  EXPECT_TRUE(listProjects(dir.path() / "missing").empty());
}

TEST(Projects, FoldersBesideTheProgram) {
  TempDir dir;
  ShellFolders f = ShellFolders::beside(dir.path());
  f.create();
  // The second call, over folders that already exist, leaves them in place.
  f.create();  // idempotent
  EXPECT_TRUE(fs::is_directory(dir.path() / "MASTER"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "PROJECTS"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "LANGUAGE"));
  EXPECT_EQ(f.settingsFile(), dir.path() / "Tessaro.xml");
}

}  // namespace
