#pragma once
// Checks the main window runs on the active project's files before opening
// dialogs or writing files: the DM1 buttons of the Modbus TCP master and the
// PROFIBUS module budget.
#include "shell/projects.hpp"

namespace tessaro {

// `Check_DM1_Enable`: true when ParGen.xml holds J1939_Send_DM1 "1" directly
// under its root; false for a missing file, element or any other text.
bool dm1SendingEnabled(const std::filesystem::path& parGenPath);

// `Check_Modules_Creation` (PROFIBUS slave): 0 when the project fits, else the
// text index of the message to show (717, 718 or 719).
int Check_Modules_Creation(const ProjectFiles& files);

}  // namespace tessaro
