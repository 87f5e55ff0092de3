#pragma once
// The updater's command line: COM port, CAN index, four option tokens,
// firmware file and bank folder.
// Splitting a command line into arguments is common/command_line.hpp.
#include <filesystem>
#include <string>
#include <vector>

namespace tessaro::canupdate {

struct UpdaterArgs {
  int PCount = 0;
  std::string Com_Port;
  int CAN_Baud = -1;  // -1 when argument 2 is not a number
  bool PFirm = false, PRFirm = false, PProj = false, PRProj = false;
  std::string Firm_File;
  std::string Proj_File;  // bank folder, ends with a separator

  bool anyWrite() const { return PFirm || PProj; }
  std::filesystem::path bank1() const;
  std::filesystem::path bank2() const;
};

UpdaterArgs parseUpdaterArgs(const std::vector<std::string>& args);

}  // namespace tessaro::canupdate
