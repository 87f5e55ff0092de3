// The table registry against the catalogue: every record is a window some
// product type opens, is created at start-up, and names the files it writes.
#include "tables/table_registry.hpp"

#include <algorithm>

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

TEST(Catalogue, WindowsOfATypeOnceEachAndStartUpOrderComplete) {
  EXPECT_EQ(windowsOfType(7), (std::vector<std::string>{"TFParGen", "TFReceiveJ1939", "TFReceive_J1939_Frame_805",
                                                        "TFDefineRecJ1939", "TFTransmit_J1939_Frame_Atmel_808",
                                                        "TFTransmit_J1939_Frame_805", "TFDefineTransJ1939"}));
  EXPECT_TRUE(windowsOfType(11).empty());
  for (ProductType type : kProductTypes)
    for (const std::string& w : windowsOfType(type)) EXPECT_TRUE(createdAtStartUp(w)) << w;
  EXPECT_EQ(dialogStartUpOrder().size(), 33u);
}

}  // namespace
}  // namespace tessaro
