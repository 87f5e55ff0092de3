#pragma once
// The project dialogs and the update flow of the configurator, registered in
// the main window under their window names. main() and the tests call the
// same function, so a test drives exactly what the program runs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "update/ui/update_device_ui.hpp"

class QDialog;

namespace tessaro {

class TFTessaroFirmWare;
class TFParGen;

struct ProjectDialogOptions {
  // The COM port list of the update dialogs; empty: the machine's ports.
  std::function<std::vector<std::string>()> listComPorts;
};

// What was created, for callers that want to look at it; the dialogs belong
// to the main window and live as long as it does.
struct ProjectDialogs {
  std::vector<std::string> windows;  // registered windows, in the order they were created
  TFParGen* parGen = nullptr;
  std::map<std::string, QDialog*> tables;
  std::shared_ptr<UpdateDialogSet> update;
};

// Creates, in the start-up order of the windows, every project dialog of the
// main window's product type (`TFParGen`, the table windows of the table
// registry, the update dialogs) and registers each
// under its window name with the Set_Lang that a change of language calls,
// and the "Update Device" action: build the banks, then the update dialog of
// the route.
ProjectDialogs registerProjectDialogs(TFTessaroFirmWare& main, const ProjectDialogOptions& options = {});

}  // namespace tessaro
