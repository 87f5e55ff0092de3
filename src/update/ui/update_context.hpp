#pragma once
// What the update dialogs take from the main window: the product type, the
// texts, the folders, and the collaborators they call (start a program, list
// the COM ports, ping, the last IP address).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "shell/catalogue.hpp"
#include "shell/texts.hpp"
#include "update/ping_check.hpp"
#include "update/update_command.hpp"

namespace tessaro {

struct UpdateDialogContext {
  ProductType type = 5;
  const TextTable* texts = nullptr;     // English defaults when null
  QString swCode;                       // the displayed SW code for `L_SW_Code`
  std::filesystem::path programFolder;  // the updaters; NetLoader.xml is written here
  std::filesystem::path masterFolder;   // the firmware files; empty: the program folder's MASTER
  std::function<std::filesystem::path()> projectPath;

  // `Start_Program`: starts the updater and waits for it.
  std::function<void(const std::string& program, const std::string& commandLine)> startProgram;
  std::function<std::vector<std::string>()> listComPorts;
  EchoFunction echo;  // one ICMP echo with the 400 ms time-out
  MillisecondClock clock = steadyMilliseconds;
  std::function<std::string()> lastIpAddress;
  std::function<void(const std::string&)> setLastIpAddress;

  const std::string& text(int index) const;
  QString qtext(int index) const { return QString::fromStdString(text(index)); }
  UpdateFolders folders() const;
};

}  // namespace tessaro
