/*
 * Lays out the working folders beside the program and maps each project file slot to its path
 * inside a project folder. Set_Files builds the paths through projectFileName, which swaps in
 * other names for some product types, and fileOf later picks one path by slot. New projects are
 * checked and made as direct children of PROJECTS. The open dialog lists those children and
 * preselects the active one by a case-blind match.
 */
#include "shell/projects.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace tessaro {

namespace fs = std::filesystem;

ShellFolders ShellFolders::beside(const fs::path& programFolder) {
  return {programFolder, programFolder / "MASTER", programFolder / "PROJECTS", programFolder / "LANGUAGE"};
}

void ShellFolders::create() const {
  std::error_code ec;
  // Errors go to ec and are ignored, so one folder that exists or cannot be made does not stop the
  // others. The program folder itself is not created.
  for (const auto* p : {&master, &projects, &language}) fs::create_directory(*p, ec);
}

fs::path ShellFolders::settingsFile() const { return program / "Tessaro.xml"; }

const char* projectFileName(ProductType type, ProjectFile f) {
  static const char* const names[kProjectFileCount] = {
      "ParGen.xml",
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
      "CAN_Define_Transmit.xml",
  };
  static const char* const atmelNames[4] = {"RCobDef.xml", "RInfoCob.xml", "TCobDef.xml", "TInfoCob.xml"};
  const auto i = static_cast<std::size_t>(f);
  const ProductInfo* p = productInfo(type);
  // For a product whose info has cobFiles, slots 1 to 4 take the four names in order:
  // J1939Transmit (3) gives "TCobDef.xml". A type with no info keeps the standard names.
  if (p && p->cobFiles && i >= 1 && i <= 4) return atmelNames[i - 1];
  return names[i];
}

ProjectFiles Set_Files(ProductType type, const fs::path& projectPath) {
  ProjectFiles files;
  for (std::size_t i = 0; i < kProjectFileCount; ++i)
    files[i] = projectPath / projectFileName(type, static_cast<ProjectFile>(i));
  return files;
}

namespace {

// A plain folder name: no separators, not "." or "..", no control
// characters, and it stays a direct child of PROJECTS.
bool isPlainFolderName(const std::string& name) {
  if (name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
  }
  const fs::path p(name);
  // The path check catches what the character loop cannot: a name the path library reads as having
  // a root, or as not being a single element.
  return !p.has_root_path() && p.has_filename() && p.filename() == p;
}

}  // namespace

NewProjectResult createNewProject(const fs::path& projectsFolder, const std::string& name) {
  // Blanks only would make a folder whose name cannot be seen.
  if (isBlank(name)) return {31, {}};
  if (!isPlainFolderName(name)) return {29, {}};
  const fs::path project = projectsFolder / name;
  std::error_code ec;
  // An existing folder is reported before creating. So when create_directory fails below, the
  // cause is something else, such as a plain file of that name, and the result is 29.
  if (fs::is_directory(project, ec)) return {30, {}};
  if (!fs::create_directory(project, ec) || ec) return {29, {}};
  fs::create_directories(project / "bin", ec);  // a failure shows later, when banks are written
  return {0, project};
}

std::vector<std::string> listProjects(const fs::path& projectsFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing or unreadable PROJECTS folder stops the loop at once and gives an empty list. An
  // entry whose type cannot be read is skipped.
  for (fs::directory_iterator it(projectsFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code dirEc;
    if (!it->is_directory(dirEc)) continue;
    auto u8 = it->path().filename().u8string();
    names.emplace_back(u8.begin(), u8.end());
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = toUpperAscii(a), ub = toUpperAscii(b);
    // Names equal except for case fall back to byte order so the order is stable: "ABC" sorts
    // before "abc".
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

int Search_Open_Conf(const std::vector<std::string>& list, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (equalsIgnoreCaseAscii(list[i], name)) return static_cast<int>(i);
  return -1;
}

int preselectedProject(const std::vector<std::string>& list, const std::string& activeName) {
  if (list.empty()) return -1;
  const int found = Search_Open_Conf(list, activeName);
  // An active name that is not in the list preselects the first entry.
  return found >= 0 ? found : 0;
}

}  // namespace tessaro
