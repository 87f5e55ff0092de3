#pragma once
// The extra of the Modbus request table windows: their "Map" button and the
// double-click on the map column that open the map window.
#include <functional>

#include "tables/modbus_master_requests.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_windows.hpp"

class QWidget;

namespace tessaro {

// Adds `Btn_RegMap` and the double-click on the map column to a request
// table window (`Set_Map`); `files` gives the active project's files.
void attachMapEditing(TableDialog& dialog, const RequestTableRules& rules, const ProjectFilesSource& files);

}  // namespace tessaro
