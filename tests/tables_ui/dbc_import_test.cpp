// "Import from DBC…" in every J1939 frame table window: the rows a user
// ticks are added as one step, kept by OK, named by their tool tips.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include "table_window_test.hpp"

#include "tables/j1939_frames.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/modbus_slave_j1939.hpp"
#include "tables/modbus_slave_mapping.hpp"
#include "tables/ui/dbc_import.hpp"
#include "tables/ui/modbus_master_registers_dialog.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// Every DBC test reads this one file; the import copies it into the project's dbc folder under the
// same name, which the tests check there and in the status text.
const std::filesystem::path kDbc = std::filesystem::path(TESSARO_TEST_DATA) / "tables" / "engine.dbc";

class DbcImportWindows : public test::TableWindowTest {
 protected:
  DbcImportWindows() : TableWindowTest(std::nullopt) {}
  void SetUp() override {
    TableWindowTest::SetUp();
    // The file chooser hook returns the test database at once, so clicking the import button opens
    // no file dialog.
    setDbcFileChooser([](QWidget*) { return QString::fromStdString(kDbc.string()); });
    // The picker ticks each name in `ticked` on the real message list and returns what the list
    // then reports as chosen. A name whose row cannot be ticked drops out here, just as it would
    // for a user.
    setDbcMessagePicker([this](DbcImportDialog& list) -> std::optional<std::vector<const DbcMessage*>> {
      for (const std::string& name : ticked) list.setChosen(name, true);
      return list.chosen();
    });
  }
  // Both hooks are reset to empty functions before the base tear-down, so the test chooser and
  // picker do not reach later tests.
  void TearDown() override {
    setDbcFileChooser({});
    setDbcMessagePicker({});
    TableWindowTest::TearDown();
  }
  // Creates the project folder first, because the first test points projectDir at a fresh
  // subfolder for each window before opening it.
  std::unique_ptr<TableDialog> open(const char* window, ProductType type) {
    std::filesystem::create_directories(projectDir);
    files = Set_Files(type, projectDir);
    return TableWindowTest::open(window, type);
  }
  std::vector<std::string> ticked;
  // Initialised from the base fixture's temporary folder; tests may point it elsewhere before
  // calling open.
  std::filesystem::path projectDir = dir.path();
};

}  // namespace

TEST_F(DbcImportWindows, EveryJ1939FrameWindowAddsTheTickedMessagesAndOkKeepsThem) {
  struct Window {
    const char* window;
    ProductType type;
    ProjectFile file;
  } const windows[] = {
      {kReceiveJ1939_803, 5, ProjectFile::J1939Receive},
      {kTransmitJ1939_803, 5, ProjectFile::J1939Transmit},
      {kReceiveJ1939, 0, ProjectFile::J1939Receive},
      {kTransmitJ1939, 0, ProjectFile::J1939Transmit},
      {kReceiveJ1939Frame805, 4, ProjectFile::J1939Receive},
      {kTransmitJ1939Frame805, 10, ProjectFile::J1939Transmit},
      {kTransmitJ1939FrameAtmel808, 7, ProjectFile::J1939Transmit},
  };
  // DiagRequest is the message that cannot be ticked, so two of the three names become rows, as
  // the status text below expects.
  ticked = {"ET1", "EEC1", "DiagRequest"};  // the 11-bit message cannot be ticked
  for (const Window& w : windows) {
    SCOPED_TRACE(w.window);
    // Each window gets its own folder, so the database copy and the project file of one window
    // cannot satisfy the checks of the next.
    projectDir = dir.path() / w.window;
    // Cleared so that the single expected message is this window's import note.
    recorded.log.clear();
    auto d = open(w.window, w.type);
    ASSERT_TRUE(d);
    const int pgn = d->schema().columnOf("PGN");
    QPushButton* import = button(d.get(), "Btn_ImportDbc");
    ASSERT_NE(import, nullptr);
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_EQ(recorded.log.size(), 1);
    EXPECT_EQ(recorded.lastText(), "Added 2 rows from engine.dbc (rows 1-2); OK saves them, Cancel drops them.");
    EXPECT_EQ(d->cell(1, pgn), "0xF004");  // in the order of the file
    EXPECT_EQ(d->cell(2, pgn), "0xFEEE");
    // The PGN names its message from the copy the project keeps.
    const QString note = d->model()->indexOf(1, pgn).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(note.startsWith("EEC1 \u2014 Electronic Engine Controller 1")) << note.toStdString();
    // Row 3 received nothing, so its PGN cell has no message name to show.
    EXPECT_TRUE(d->model()->indexOf(3, pgn).data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(projectDir / "dbc" / "engine.dbc"));

    // The rows came in as one step: one undo takes both back, one redo both in.
    d->model()->undoStack()->undo();
    EXPECT_EQ(d->cell(1, pgn), "");
    EXPECT_EQ(d->cell(2, pgn), "");
    // The import was the only edit, so undoing it leaves the model unmodified again.
    EXPECT_FALSE(d->model()->isModified());
    d->model()->undoStack()->redo();
    EXPECT_EQ(d->cell(2, pgn), "0xFEEE");

    // The bytes are taken after redo, so the two rows are back in the model and OK has to write
    // them.
    const std::string before = fileBytes(w.file);
    ok(*d);
    EXPECT_EQ(d->result(), QDialog::Accepted) << recorded.lastText().toStdString();
    EXPECT_NE(fileBytes(w.file), before);
    EXPECT_NE(fileBytes(w.file).find("0xF004"), std::string::npos);
  }
}

TEST_F(DbcImportWindows, ARefusedImportChangesNothingAndSaysWhy) {
  // The 29 rows filled below leave row 30 as the only free row under the 244-byte budget.
  auto d = open(kReceiveJ1939Frame805, 8);  // 30 frames, 244 bytes
  for (int r = 1; r <= 29; ++r) {
    d->setCell(r, 1, "0");
    d->setCell(r, 2, "0xFEEE");
    d->setCell(r, 3, "0");
  }
  DbcReadResult db = readDbcFile(kDbc);
  ASSERT_TRUE(db.file);
  const TableGrid before = d->grid();
  // VI is refused because it would have to go into row 30 and break the byte budget; the text
  // names the message, its PGN and source address, then the window's own budget error.
  EXPECT_FALSE(importDbcMessages(*d, kDbc, {db.file->find("VI")}));
  EXPECT_EQ(recorded.lastText(),
            "Nothing was added from engine.dbc: VI (PGN 0xFEEC, SA 0): Error in row 30!! The Configuration use more "
            "of 244 bytes");
  // Two messages with room for one: the whole import is refused, not a partial one.
  EXPECT_FALSE(importDbcMessages(*d, kDbc, {db.file->find("EEC1"), db.file->find("ET1")}));
  EXPECT_NE(recorded.lastText().indexOf("so 1 of the 2 messages fit"), -1) << recorded.lastText().toStdString();
  for (int r = 0; r < before.rows(); ++r)
    for (int c = 0; c < before.columns(); ++c) ASSERT_EQ(d->grid().cell(r, c), before.cell(r, c));
  // A refused import also leaves the project without a dbc folder, so the database is not copied.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "dbc"));

  // Windows without J1939 frames have no such button.
  auto requests = open(kModbusReadReq_806, 5);
  EXPECT_EQ(button(requests.get(), "Btn_ImportDbc"), nullptr);
}

TEST_F(DbcImportWindows, TheMessageListAndItsSnapshot) {
  DbcReadResult db = readDbcFile(kDbc);
  ASSERT_TRUE(db.file);
  DbcImportDialog list(*db.file, "engine.dbc");
  QTableWidget* t = list.list();
  // All eight messages are listed, the 11-bit one included, but that row is disabled.
  ASSERT_EQ(t->rowCount(), 8);
  EXPECT_EQ(t->item(0, 0)->text(), "EEC1");
  EXPECT_EQ(t->item(0, 1)->text(), "0xF004");
  EXPECT_EQ(t->item(0, 4)->text(), "20");
  EXPECT_EQ(t->item(0, 5)->text(), "4");
  EXPECT_EQ(t->item(3, 6)->text(), "to address 16");  // TSC1, a PDU1 message
  EXPECT_EQ(t->item(7, 6)->text(), "a standard 11-bit identifier: not a J1939 frame");
  EXPECT_FALSE(t->item(7, 0)->flags() & Qt::ItemIsEnabled);
  QPushButton* add = button(&list, "Btn_OK");
  // The add button stays disabled until at least one message is ticked.
  EXPECT_FALSE(add->isEnabled());
  list.setChosen("ET1", true);
  list.setChosen("VI", true);
  list.setChosen("DiagRequest", true);
  EXPECT_TRUE(add->isEnabled());
  // DiagRequest cannot be ticked, so only ET1 and VI are chosen; ET1 comes first.
  ASSERT_EQ(list.chosen().size(), 2u);
  EXPECT_EQ(list.chosen()[0]->name, "ET1");
  list.show();
  EXPECT_FALSE(saveSnapshot(&list, "TFImportDbc").isEmpty());
}

// The map window of the Modbus requests and the register mapping windows name
// the message behind each frame and the signals behind each byte.
TEST_F(DbcImportWindows, ByteListsNameTheSignalsOfTheProjectsDatabase) {
  // Places the database in the project's dbc folder as an import would, so the windows can name
  // the frames from it.
  std::filesystem::create_directories(dir.path() / "dbc");
  std::filesystem::copy_file(kDbc, dir.path() / "dbc" / "engine.dbc");
  // The first row takes the whole EEC1 frame; the second takes two bytes of the ET1 frame from
  // byte 2 on.
  const std::string rows =
      "<row DataPage=\"0\" PGN=\"0xF004\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" NumBytes=\"\" "
      "CancelData=\"N\" Mnemonic=\"\"/>"
      "<row DataPage=\"0\" PGN=\"0xFEEE\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"2\" NumBytes=\"2\" "
      "CancelData=\"N\" Mnemonic=\"\"/>";

  files = Set_Files(5, dir.path());
  writeFile(ProjectFile::J1939Receive, "<ReceiveJ1939>" + rows + "</ReceiveJ1939>");
  ConfRegs806Dialog map(texts, 5);
  map.setRequest({MapOrientation::Write, "1", "Holding Register", "0", "1", ""},
                 fileOf(files, ProjectFile::J1939Receive));
  map.show();
  auto* frameList = map.findChild<QComboBox*>("CB_Sel_FrameJ1939");
  auto* byteList = map.findChild<QComboBox*>("CB_Available_Byte");
  ASSERT_TRUE(frameList && byteList);
  EXPECT_EQ(frameList->itemData(0, Qt::ToolTipRole).toString(), "EEC1 - Electronic Engine Controller 1");
  // In this list item 3 is byte 4 of EEC1; item 6 shows no signal, so its tool tip is empty.
  EXPECT_EQ(byteList->itemData(3, Qt::ToolTipRole).toString(), "EngineSpeed (rpm)");  // byte 4 of the frame
  EXPECT_TRUE(byteList->itemData(6, Qt::ToolTipRole).toString().isEmpty());
  frameList->setCurrentIndex(1);
  map.CB_Sel_FrameJ1939Change(1);
  // The second frame's list starts at frame byte 2, so its first item already names OilTemp.
  EXPECT_EQ(byteList->itemData(0, Qt::ToolTipRole).toString(), "OilTemp (degC)");  // kept from frame byte 2 on

  // The register mapping window is opened with product type 0 on the same rows.
  files = Set_Files(0, dir.path());
  writeFile(ProjectFile::J1939Receive, "<ReceiveJ1939>" + rows + "</ReceiveJ1939>");
  const TableRecord* record = findTableRecord(kDefineRecJ1939);
  ASSERT_NE(record, nullptr);
  TableWindow w = createTableWindow(*record, {0, &texts, [this] { return files; }, nullptr});
  std::unique_ptr<QDialog> mapping(w.dialog);
  ASSERT_TRUE(mapping);
  mapping->show();
  auto* frames = mapping->findChild<QListWidget*>("LB_J1939_Frames");
  auto* high = mapping->findChild<QComboBox*>("CB_Byte_High_Part");
  ASSERT_TRUE(frames && high);
  EXPECT_EQ(frames->item(0)->toolTip(), "EEC1 - Electronic Engine Controller 1");
  // Here the item index equals the byte number, unlike the map window's list above, which starts
  // at index 0 for byte 1.
  EXPECT_EQ(high->itemData(4, Qt::ToolTipRole).toString(), "EngineSpeed (rpm)");  // item k is byte k
  EXPECT_EQ(high->itemData(1, Qt::ToolTipRole).toString(), "EngineTorqueMode");
  // Naming the signals raises no message.
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}
