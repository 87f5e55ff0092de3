#pragma once
// Projects: one folder per project under PROJECTS, its bin folder for the
// bank files, and the names of its table files.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"

namespace tessaro {

// The working folders beside the program.
struct ShellFolders {
  std::filesystem::path program;
  std::filesystem::path master;
  std::filesystem::path projects;
  std::filesystem::path language;

  static ShellFolders beside(const std::filesystem::path& programFolder);
  // Creates MASTER, PROJECTS and LANGUAGE when missing (one level each).
  void create() const;
  std::filesystem::path settingsFile() const;
};

// The project files in `Set_Files` order.
enum class ProjectFile {
  ParGen,
  J1939Receive,
  DefineJ1939Rec,
  J1939Transmit,
  DefineJ1939Tra,
  ModbusWriteReq,
  ModbusReadReq,
  ModbusReadReqDM1,
  DefineAlarmsDM1,
  CANopenTPDO,
  CANopenRPDO,
  CANopenServerSDORead,
  CANopenServerSDOWrite,
  CANopenClientSDO,
  CANopenNodeGuard,
  CANopenNGJ1939Frames,
  CANReceive,
  CANTransmit,
};
inline constexpr std::size_t kProjectFileCount = 18;
using ProjectFiles = std::array<std::filesystem::path, kProjectFileCount>;

const char* projectFileName(ProductType type, ProjectFile f);
// `Set_Files`: the 18 paths of a project; with no project (empty path) the
// bare file names.
ProjectFiles Set_Files(ProductType type, const std::filesystem::path& projectPath);
inline const std::filesystem::path& fileOf(const ProjectFiles& files, ProjectFile f) {
  return files[static_cast<std::size_t>(f)];
}

// New project: 0 when created, else the index of the message to show
// (31 empty or blanks-only name, 30 folder exists, 29 name refused). Nothing is ever
// created outside `projectsFolder`.
struct NewProjectResult {
  int errorText = 0;
  std::filesystem::path projectPath;
  bool ok() const { return errorText == 0; }
};
NewProjectResult createNewProject(const std::filesystem::path& projectsFolder, const std::string& name);

// The sub-folders of PROJECTS (directories only), sorted without regard to case.
std::vector<std::string> listProjects(const std::filesystem::path& projectsFolder);

// `Search_Open_Conf`: first entry equal to `name` ignoring case, -1 when none.
int Search_Open_Conf(const std::vector<std::string>& list, const std::string& name);
// Entry the open dialog selects first: the active project, else the first
// entry; -1 for an empty list.
int preselectedProject(const std::vector<std::string>& list, const std::string& activeName);

}  // namespace tessaro
