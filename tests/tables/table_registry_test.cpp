// The table registry against the catalogue: every record is a window some
// product type opens, is created at start-up, and names the files it writes.
#include "tables/table_registry.hpp"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "tables/table_checks.hpp"

namespace tessaro {
namespace {

bool createdAtStartUp(const std::string& window) {
  const auto& order = dialogStartUpOrder();
  return std::find(order.begin(), order.end(), window) != order.end();
}

TEST(TableRegistry, EveryRecordIsAWindowOfTheCatalogue) {
  for (const TableRecord& r : tableRegistry()) {
    SCOPED_TRACE(r.window);
    EXPECT_TRUE(createdAtStartUp(r.window));
    EXPECT_EQ(findTableRecord(r.window), &r) << "registered twice";
    EXPECT_TRUE(r.isGrid() ? r.validate != nullptr : r.check != nullptr);
    bool opened = false;
    for (ProductType type : kProductTypes) {
      const auto windows = windowsOfType(type);
      if (std::find(windows.begin(), windows.end(), r.window) == windows.end()) continue;
      opened = true;
      EXPECT_FALSE(filesOf(r, type).empty()) << "type " << type;
      if (r.isGrid()) {
        EXPECT_EQ(r.schema(type).window, r.window) << "type " << type;
      }
    }
    EXPECT_TRUE(opened) << "no product type opens it";
  }
}

TEST(TableRegistry, ChecksCoverEveryRegisteredWindowOfAType) {
  for (ProductType type : kProductTypes) {
    const ProjectTableChecks checks = projectTableChecks(type);
    for (const std::string& w : checks.unchecked) EXPECT_EQ(findTableRecord(w), nullptr) << w << " type " << type;
  }
  // The Modbus master: its settings and four tables, in the order of its steps.
  std::vector<std::string> tables;
  for (const TableCheck& c : projectTableChecks(5).checks) tables.push_back(c.table);
  EXPECT_EQ(tables, (std::vector<std::string>{"ParGen.xml", "J1939_Receive.xml", "Modbus_Write_Req.xml",
                                              "J1939_Transmit.xml", "Modbus_Read_Req.xml"}));
  EXPECT_TRUE(projectTableChecks(5).unchecked.empty());
}

TEST(Catalogue, WindowsOfATypeOnceEachAndStartUpOrderCreatesEachReachableWindowOnce) {
  EXPECT_EQ(windowsOfType(7), (std::vector<std::string>{"TFParGen", "TFReceiveJ1939", "TFReceive_J1939_Frame_805",
                                                        "TFDefineRecJ1939", "TFTransmit_J1939_Frame_Atmel_808",
                                                        "TFTransmit_J1939_Frame_805", "TFDefineTransJ1939"}));
  EXPECT_TRUE(windowsOfType(11).empty());
  // Reached by a step button, as a registered table window, by the map window
  // (the register window), or by the main window itself and its update flow.
  std::set<std::string> reachable = {"TFConf_Regs_806", "TFNew_Project", "TFOpenConf", "TFAbout", "TFSoftOptions",
                                     "TFBootCAN",       "TFBootTCP",     "TFBootSer",  "TFBoot"};
  for (ProductType type : kProductTypes)
    for (const std::string& w : windowsOfType(type)) reachable.insert(w);
  for (const TableRecord& r : tableRegistry()) reachable.insert(r.window);
  const auto& order = dialogStartUpOrder();
  const std::set<std::string> created(order.begin(), order.end());
  EXPECT_EQ(created.size(), order.size()) << "a window is created twice";
  EXPECT_EQ(created, reachable);
}

}  // namespace
}  // namespace tessaro
