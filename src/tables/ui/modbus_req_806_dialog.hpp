#pragma once
// The table windows of the Modbus master gateway built on TableDialog: the
// J1939 receive and transmit tables and the Modbus read and write request
// tables, the latter with their "Map" button and the double-click on the map
// column that open the map window.
#include <functional>
#include <memory>
#include <string>

#include "tables/modbus_req_806.hpp"
#include "tables/ui/table_dialog.hpp"

class QWidget;

namespace tessaro {

using ProjectFilesSource = std::function<ProjectFiles()>;

// Adds `Btn_RegMap` and the double-click on the map column to a request
// table window (`Set_Map`); `files` gives the active project's files.
void attachMapEditing(TableDialog& dialog, const RequestTableRules& rules, ProjectFilesSource files);

// "TFReceive_J1939_803", "TFTransmit_J1939_803", "TFModbusReadReq_806" or
// "TFModbusWriteReq_806"; nullptr for any other window name.
std::unique_ptr<TableDialog> createTableDialog806(const std::string& windowName, ProductType type,
                                                  const TextTable& texts, ProjectFilesSource files,
                                                  QWidget* parent = nullptr);
bool isTableDialog806(const std::string& windowName);

// Shows one of those windows modally; true when it closed with OK (its file
// saved), false on Cancel or for an unknown window name.
bool showTableDialog806(QWidget* parent, const std::string& windowName, ProductType type, const TextTable& texts,
                        const ProjectFiles& files);

}  // namespace tessaro
