// tessaro-cli import-dbc: J1939 messages of a CAN database into a frame
// table of a project, with the window's checks; a refusal changes nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/import_dbc.hpp"
#include "cli/project_check.hpp"
#include "cli_run.hpp"
#include "common/atomic_file.hpp"
#include "compiler/image_registry.hpp"
#include "compiler/project_source.hpp"
#include "example_projects.hpp"
#include "shell/project_vocabulary.hpp"
#include "tables/dbc_import.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
namespace fs = std::filesystem;
using test::CliRun;

namespace {

const fs::path kDbc = fs::path(TESSARO_TEST_DATA) / "tables" / "engine.dbc";

// A negative column means the schema has no such attribute. The marker text then makes the
// EXPECT_EQ fail with a readable value instead of indexing the grid with -1.
std::string cellOf(const TableSchema& schema, const TableGrid& grid, int row, const char* attribute) {
  const int c = schema.columnOf(attribute);
  return c < 0 ? "<no column>" : grid.cell(row, c);
}

CliRun importDbc(std::vector<std::string> args, std::optional<ProductType> type = std::nullopt) {
  return test::captured([&](std::ostream& out, std::ostream& err) { return runImportDbc(args, type, 5, out, err); });
}

// Gives each test a fresh copy of Pump whose bin folder exists and is empty.
fs::path copyOfPump(const TempDir& dir) {
  const fs::path p = test::copyExample(test::exampleDir("Pump"), dir.path());
  fs::remove_all(p / "bin");
  fs::create_directories(p / "bin");
  return p;
}

}  // namespace

TEST(DbcImportCommand, AddsRowsThatCheckAndBuild) {
  TempDir dir;
  const fs::path pump = copyOfPump(dir);
  const CliRun rx = importDbc({pump.string(), "J1939_Receive.xml", kDbc.string(), "--all"});
  ASSERT_EQ(rx.code, 0) << rx.err;
  // DiagRequest's identifier 0x07DF fits in 11 bits, so --all reports it as left out instead of
  // refusing the whole import.
  EXPECT_NE(rx.out.find("Left out DiagRequest (identifier 0x07DF): a standard 11-bit identifier"), std::string::npos);
  EXPECT_NE(rx.out.find("Added 7 rows to J1939_Receive.xml (rows 6-12)"), std::string::npos) << rx.out;
  const CliRun tx = importDbc({pump.string(), "TFTransmit_J1939_803", kDbc.string(), "--messages", "TSC1,ETC1"});
  ASSERT_EQ(tx.code, 0) << tx.err;
  EXPECT_TRUE(fs::exists(pump / "dbc" / "engine.dbc"));

  const TableSchema rxs = receiveJ1939_803Schema(5), txs = transmitJ1939_803Schema(5);
  TableGrid rxg(rxs), txg(txs);
  ASSERT_TRUE(loadTable(rxs, pump / "J1939_Receive.xml", rxg).ok);
  ASSERT_TRUE(loadTable(txs, pump / "J1939_Transmit.xml", txg).ok);
  EXPECT_EQ(cellOf(rxs, rxg, 6, attr::PGN), "0xF004");
  EXPECT_EQ(cellOf(rxs, rxg, 12, attr::Mnemonic), "PropB_DP1");
  // The source address 0x27 is stored in decimal: 2*16 + 7 = 39.
  EXPECT_EQ(cellOf(rxs, rxg, 9, attr::SourceAddress), "39");  // TSC1, from address 0x27
  EXPECT_EQ(cellOf(txs, txg, 4, attr::PGN), "0x0000");        // TSC1: its destination is not in the PGN
  EXPECT_EQ(cellOf(txs, txg, 4, attr::Priority), "3");
  EXPECT_EQ(cellOf(txs, txg, 4, attr::SourceAddress), "39");
  EXPECT_EQ(cellOf(txs, txg, 4, attr::SendTimer), "10");
  EXPECT_EQ(cellOf(txs, txg, 5, attr::PGN), "0xF002");

  // After both imports, check finds neither errors nor warnings, and the type-5 image builds
  // without throwing, so the added rows satisfy both.
  const ProjectCheckReport report = checkProject(pump, 5);
  EXPECT_EQ(report.errors(), 0u);
  EXPECT_EQ(report.warnings(), 0u);
  EXPECT_NO_THROW(findImage(5)->build(ProjectFolder(pump)));

  const std::vector<DbcFile> kept = projectDatabases(pump);
  ASSERT_EQ(kept.size(), 1u);
  const DbcMessage* eec1 = findJ1939Message(kept, 0, 0xF004, 0);
  ASSERT_NE(eec1, nullptr);
  EXPECT_EQ(eec1->name, "EEC1");
  // The same PGN with 1 instead of 0 as the last argument finds nothing, so the lookup matches on
  // more than the PGN.
  EXPECT_EQ(findJ1939Message(kept, 0, 0xF004, 1), nullptr);
}

TEST(DbcImportCommand, RefusalsLeaveTheTableFileUntouched) {
  TempDir dir;
  const fs::path pump = copyOfPump(dir);
  const auto before = readFileBytes(pump / "J1939_Receive.xml");
  const fs::path notDbc = dir.path() / "notes.dbc";
  ASSERT_TRUE(writeFileAtomic(notDbc, std::string("hello\n")));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string error;
  };
  const std::string p = pump.string(), dbc = kDbc.string();
  // Exit code 2 marks an argument problem (no choice of messages, both --all and --messages, a
  // missing database argument, an unknown option); exit code 1 marks refused content or files.
  const Case cases[] = {
      {{p, "J1939_Receive.xml", dbc, "--messages", "DiagRequest"}, 1, "a standard 11-bit identifier"},
      {{p, "J1939_Receive.xml", dbc, "--messages", "EEC1,Nope"}, 1, "has no message Nope"},
      {{p, "J1939_Receive.xml", dbc, "--messages", "EEC1,EEC1"}, 1, "message EEC1 is named twice"},
      {{p, "Modbus_Read_Req.xml", dbc, "--all"}, 1, "Modbus_Read_Req.xml holds no J1939 frames"},
      {{p, "Nothing.xml", dbc, "--all"}, 1, "the project has no table Nothing.xml in product type 5"},
      {{p, "J1939_Receive.xml", notDbc.string(), "--all"}, 1, "not a CAN database"},
      {{p, "J1939_Receive.xml", (dir.path() / "none.dbc").string(), "--all"}, 1, "the file does not exist"},
      {{(dir.path() / "NoProject").string(), "J1939_Receive.xml", dbc, "--all"}, 1, "is not a project folder"},
      {{p, "J1939_Receive.xml", dbc}, 2, "nothing added"},
      {{p, "J1939_Receive.xml", dbc, "--all", "--messages", "EEC1"}, 2, "Usage"},
      {{p, "J1939_Receive.xml"}, 2, "Usage"},
      {{p, "J1939_Receive.xml", dbc, "--bogus"}, 2, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    const CliRun r = importDbc(c.args);
    EXPECT_EQ(r.code, c.code) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    // The receive file is compared after every case, so one case writing it would be caught at
    // that case.
    EXPECT_EQ(readFileBytes(pump / "J1939_Receive.xml"), before) << c.error;
  }
  // The folder's product type wins; a --type against it is refused.
  const CliRun other = importDbc({p, "J1939_Receive.xml", dbc, "--all"}, 4);
  EXPECT_EQ(other.code, 2);
  EXPECT_NE(other.err.find("is of product type 5"), std::string::npos) << other.err;
  EXPECT_EQ(readFileBytes(pump / "J1939_Receive.xml"), before);
  // No dbc folder exists, so no refused import got as far as copying the database.
  EXPECT_FALSE(fs::exists(pump / "dbc"));
  // Without a choice the messages are listed.
  EXPECT_NE(importDbc({p, "J1939_Receive.xml", dbc}).out.find("EEC1 (PGN 0xF004, SA 0), 8 bytes, 20 ms, 4 signals"),
            std::string::npos);
}
