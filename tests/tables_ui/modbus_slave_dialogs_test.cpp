// The windows of the Modbus slave gateways: the J1939 receive and transmit
// tables and the two register mapping windows, driven as a user drives them,
// on copies of the example projects. Every window is rendered to PNG.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "common/atomic_file.hpp"
#include "tables/modbus_slave_j1939.hpp"
#include "tables/modbus_slave_mapping.hpp"
#include "tables/ui/register_mapping_dialog.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_windows.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// Fixture that copies an example project into a temporary folder and opens slave-gateway windows
// on it, with messages routed into `recorded`.
class ModbusSlaveDialogs : public ::testing::Test {
 protected:
  void SetUp() override { setMessages(&recorded); }
  void TearDown() override { setMessages(nullptr); }

  // A copy of an example project, so the source tree stays clean.
  void useExample(const char* name, ProductType t) {
    type = t;
    project = dir.path() / name;
    // Copies the whole example tree into the temporary folder, so windows that save write only to
    // the copy.
    fs::copy(fs::path(TESSARO_SOURCE_DIR) / "examples" / name, project, fs::copy_options::recursive);
    files = Set_Files(type, project);
  }
  TableWindowEnv env() {
    // The lambda returns the current `files`, so a later useExample in the same test is picked up
    // by windows opened afterwards.
    return {type, &texts, [this] { return files; }, nullptr};
  }

  std::unique_ptr<TableDialog> openTable(const char* window) {
    auto d = createTableDialog(window, env());
    EXPECT_NE(d, nullptr) << window;
    if (d) d->show();
    return d;
  }
  // The mapping windows come from createTableWindow instead of createTableDialog. The returned
  // pointer takes ownership of the dialog only when it really is a RegisterMappingDialog.
  std::unique_ptr<RegisterMappingDialog> openMapping(const char* window) {
    const TableRecord* record = findTableRecord(window);
    EXPECT_NE(record, nullptr);
    TableWindow w = createTableWindow(*record, env());
    auto* d = qobject_cast<RegisterMappingDialog*>(w.dialog);
    EXPECT_NE(d, nullptr) << window;
    if (d) d->show();
    return std::unique_ptr<RegisterMappingDialog>(d);
  }
  // An unreadable file reads as "<missing>", so a byte comparison fails with a visible value
  // instead of matching an empty string.
  std::string fileBytes(ProjectFile f) const { return readFileBytes(fileOf(files, f)).value_or("<missing>"); }

  template <class T>
  static T* child(QWidget* w, const char* name) {
    // Every lookup is checked, so a renamed widget is reported by name before it is dereferenced.
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
  static QStringList items(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }

  TempDir dir;
  ProductType type = 0;
  fs::path project;
  ProjectFiles files;
  TextTable texts;
  RecordingMessages recorded;
};

TEST_F(ModbusSlaveDialogs, J1939TablesShowTheExamplesAndValidateOnOK) {
  // The EngineMonitor example at product type 0. Row 6 is its 17-byte transport-protocol frame.
  useExample("EngineMonitor", 0);
  auto rx = openTable(kReceiveJ1939);
  EXPECT_EQ(rx->windowTitle(), "Receive J1939");
  EXPECT_EQ(rx->cell(6, rxSlave::NumBytes), "17");
  EXPECT_FALSE(saveSnapshot(rx.get(), "TFReceiveJ1939").isEmpty());

  // A transport-protocol frame starting at byte 0 is refused in product type 0.
  const std::string before = fileBytes(ProjectFile::J1939Receive);
  // Start byte 0 is outside the type-0 range of 1 to 1785, so OK refuses, selects row 6 and leaves
  // the file untouched.
  rx->setCell(6, rxSlave::StartByte, "0");
  rx->Btn_OKClick();
  EXPECT_EQ(recorded.lastText(), "Error in row 6!! Start Byte must be between 1 and 1785");
  EXPECT_EQ(rx->currentRow(), 6);
  EXPECT_TRUE(rx->isVisible());
  EXPECT_EQ(fileBytes(ProjectFile::J1939Receive), before);

  auto tx = openTable(kTransmitJ1939);
  EXPECT_EQ(tx->cell(2, txSlave::TransmitionType), "On Timer");
  EXPECT_FALSE(saveSnapshot(tx.get(), "TFTransmitJ1939").isEmpty());
  // The value differs in case and has a trailing space, yet it is treated as On Timer because it
  // makes Send Timer required. It is then saved exactly as typed.
  tx->setCell(1, txSlave::TransmitionType, "on timer ");
  tx->Btn_OKClick();
  EXPECT_EQ(recorded.lastText(), "Error in row 1!! Send Timer must be between 1 and 65535 ms");
  tx->setCell(1, txSlave::SendTimer, "50");
  recorded.log.clear();
  tx->Btn_OKClick();
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_NE(fileBytes(ProjectFile::J1939Transmit).find("TransmitionType=\"on timer \" SendTimer=\"50\""),
            std::string::npos);
}

TEST_F(ModbusSlaveDialogs, ReceiveTableOfType7AcceptsStartByteZero) {
  // At product type 7 the same table uses the root element COBID and takes a start byte of 0.
  useExample("GensetTcp", 7);
  auto rx = openTable(kReceiveJ1939);
  EXPECT_EQ(rx->schema().rootName, "COBID");
  EXPECT_EQ(rx->cell(3, rxSlave::SourceAddress), "234");
  EXPECT_FALSE(saveSnapshot(rx.get(), "TFReceiveJ1939_type7").isEmpty());
  rx->setCell(5, rxSlave::StartByte, "0");
  rx->Btn_OKClick();
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_NE(fileBytes(ProjectFile::J1939Receive).find("MultiFrame=\"Y\" StartByte=\"0\" NByte=\"20\""),
            std::string::npos);
}

TEST_F(ModbusSlaveDialogs, ReceiveMappingCreatesRegistersAndSavesThem) {
  useExample("EngineMonitor", 0);
  auto d = openMapping(kDefineRecJ1939);
  EXPECT_EQ(d->windowTitle(), "Define Receive J1939");
  auto* frames = child<QListWidget>(d.get(), "LB_J1939_Frames");
  auto* regs = child<QListWidget>(d.get(), "LB_Modbus_Regs");
  auto* index = child<QLineEdit>(d.get(), "E_Index_Modbus");
  auto* high = child<QComboBox>(d.get(), "CB_Byte_High_Part");
  auto* low = child<QComboBox>(d.get(), "CB_Byte_Low_Part");
  // The frame list shows the frames of the receive table, with the registers of the selected frame
  // next to it. The byte combos hold "None" plus one entry per byte of that frame: 9 for 8 bytes,
  // 18 for the 17-byte frame.
  EXPECT_EQ(child<QLabel>(d.get(), "L_Frame_Columns")->text(), "DP               PGN            SA");
  ASSERT_EQ(frames->count(), 6);
  EXPECT_EQ(frames->item(0)->text(), "0\t0xF004\t0");
  EXPECT_EQ(items(regs), (QStringList{"40001; Byte 5; Byte 4;", "40002; None; Byte 3;"}));
  EXPECT_EQ(high->count(), 9);

  // The transport-protocol frame offers its 17 bytes.
  frames->setCurrentRow(5);
  EXPECT_EQ(high->count(), 18);
  EXPECT_EQ(high->itemText(17), "Byte 17");
  EXPECT_EQ(regs->count(), 9);
  regs->setCurrentRow(8);
  EXPECT_EQ(index->text(), "40017");
  EXPECT_EQ(high->currentText(), "Byte 17");
  EXPECT_EQ(low->currentText(), "None");
  EXPECT_FALSE(saveSnapshot(d.get(), "TFDefineRecJ1939").isEmpty());

  // Each attempt picks the same high and low entries (Byte 2, Byte 1). An index out of range, an
  // empty index and an index already in use are refused with the listed message, and only 50000 is
  // created.
  const struct {
    const char* index;
    QString message;  // empty: created
  } creates[] = {
      {"70000", "Error!! Index of Modbus Register must be between 0 and 65535"},
      {"", "Error!! Index of Modbus Register must be between 0 and 65535"},
      {"40001", "Error!! Index of Modbus Register is already used"},
      {"50000", ""},
  };
  for (const auto& c : creates) {
    recorded.log.clear();
    index->setText(QString::fromLatin1(c.index));
    high->setCurrentIndex(2);
    low->setCurrentIndex(1);
    click(d.get(), "Btn_Create");
    EXPECT_EQ(recorded.lastText(), c.message) << c.index;
  }
  // The 17-byte frame had 9 registers, and 50000 is added as the tenth.
  EXPECT_EQ(regs->count(), 10);
  EXPECT_EQ(regs->item(9)->text(), "50000; Byte 2; Byte 1;");

  // Modify keeps its own index; Copy and Paste carry a register to another frame.
  regs->setCurrentRow(9);
  low->setCurrentIndex(3);
  click(d.get(), "Btn_Modify");
  EXPECT_EQ(regs->item(9)->text(), "50000; Byte 2; Byte 3;");
  click(d.get(), "Btn_Copy");
  // Switching frames clears the index field. Paste then restores the copied index and byte
  // choices, and the index is changed so that Create does not refuse a duplicate.
  frames->setCurrentRow(1);
  EXPECT_TRUE(index->text().isEmpty());
  click(d.get(), "Btn_Paste");
  EXPECT_EQ(index->text(), "50000");
  EXPECT_EQ(high->currentIndex(), 2);
  EXPECT_EQ(low->currentIndex(), 3);
  index->setText("50001");
  click(d.get(), "Btn_Create");
  EXPECT_EQ(regs->item(regs->count() - 1)->text(), "50001; Byte 2; Byte 3;");
  regs->setCurrentRow(0);
  // Deleting the first register of frame 1 removes 40003, so 40004 moves to the top.
  click(d.get(), "Btn_Delete");
  EXPECT_EQ(regs->item(0)->text(), "40004; Byte 4; Byte 3;");

  // OK hides the window and writes every frame's registers. Num_Frame is the zero-based row of the
  // frame in the list.
  click(d.get(), "Btn_OK");
  EXPECT_FALSE(d->isVisible());
  const std::string saved = fileBytes(ProjectFile::DefineJ1939Rec);
  EXPECT_NE(saved.find("<row Num_Frame=\"5\" Mod_Index=\"50000\" Byte_HiPart=\"2\" Byte_LoPart=\"3\"/>"),
            std::string::npos);
  EXPECT_NE(saved.find("<row Num_Frame=\"1\" Mod_Index=\"50001\" Byte_HiPart=\"2\" Byte_LoPart=\"3\"/>"),
            std::string::npos);
  EXPECT_EQ(saved.find("Mod_Index=\"40003\""), std::string::npos);
}

TEST_F(ModbusSlaveDialogs, AMappingWhoseFrameWasDeletedIsShownAndKept) {
  useExample("EngineMonitor", 0);
  // The VI frame (row 6) goes from the J1939 table; its nine registers stay.
  std::string rx = fileBytes(ProjectFile::J1939Receive);
  // Cuts from the 0xFEEC row to the closing tag, removing that row and every row after it.
  rx.erase(rx.find("<row DataPage=\"0\" PGN=\"0xFEEC\""),
           rx.find("</ReceiveJ1939>") - rx.find("<row DataPage=\"0\" PGN=\"0xFEEC\""));
  ASSERT_TRUE(writeFileAtomic(fileOf(files, ProjectFile::J1939Receive), rx));
  const std::string mapping = fileBytes(ProjectFile::DefineJ1939Rec);

  auto d = openMapping(kDefineRecJ1939);
  auto* frames = child<QListWidget>(d.get(), "LB_J1939_Frames");
  // The mapping still lists six frames: the one no longer in the J1939 table is shown by a
  // placeholder line rather than dropped.
  ASSERT_EQ(frames->count(), 6);
  EXPECT_EQ(frames->item(5)->text(), "Row 6 is no longer in the J1939 table");
  frames->setCurrentRow(5);
  EXPECT_EQ(child<QListWidget>(d.get(), "LB_Modbus_Regs")->count(), 9);
  // On that frame only Delete stays enabled, so its registers can be removed but no new ones
  // added.
  EXPECT_FALSE(child<QPushButton>(d.get(), "Btn_Create")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(d.get(), "Btn_Modify")->isEnabled());
  EXPECT_TRUE(child<QPushButton>(d.get(), "Btn_Delete")->isEnabled());
  child<QListWidget>(d.get(), "LB_Modbus_Regs")->setCurrentRow(0);
  EXPECT_FALSE(saveSnapshot(d.get(), "TFDefineRecJ1939_missing_frame").isEmpty());
  click(d.get(), "Btn_OK");
  // Saving unchanged leaves the mapping file byte for byte as it was, including the registers of
  // the removed frame.
  EXPECT_EQ(fileBytes(ProjectFile::DefineJ1939Rec), mapping);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

TEST_F(ModbusSlaveDialogs, TransmitMappingsOfBothGenerations) {
  // Runs once for each example and product type. SCOPED_TRACE labels each failure with the example
  // it came from.
  for (const auto& [example, t] : {std::pair<const char*, ProductType>{"EngineMonitor", 0}, {"GensetTcp", 7}}) {
    SCOPED_TRACE(example);
    useExample(example, t);
    auto d = openMapping(kDefineTransJ1939);
    // The text table titles this window "Define Receive J1939"; the title
    // keeps it and the title panel's tool tip says what the window is.
    EXPECT_EQ(d->windowTitle(), "Define Receive J1939");
    EXPECT_EQ(child<QLabel>(d.get(), "L_SW_Desc")->parentWidget()->toolTip(),
              "The Modbus registers of the transmitted J1939 frames (the window's title reads \"Define Receive "
              "J1939\" as the text table names it)");
    EXPECT_EQ(child<QLabel>(d.get(), "L_Frame_Columns")->text(), "PRIOR    DP          PGN       SA");
    EXPECT_EQ(child<QLabel>(d.get(), "L_Send_on_Write")->text(), "Send J1939 frame on Modbus Write");
    auto* write = child<QComboBox>(d.get(), "CB_SendJ1939_OnModWrite");
    ASSERT_EQ(write->count(), 2);
    EXPECT_EQ(write->itemText(1), "True");
    auto* frames = child<QListWidget>(d.get(), "LB_J1939_Frames");
    ASSERT_EQ(frames->count(), 2);
    EXPECT_EQ(frames->item(0)->text(), "3\t0\t0\t17");
    auto* regs = child<QListWidget>(d.get(), "LB_Modbus_Regs");
    regs->setCurrentRow(0);
    EXPECT_EQ(write->currentText(), "True");
    EXPECT_EQ(child<QComboBox>(d.get(), "CB_Byte_High_Part")->count(), 9);  // 8-byte frames
    EXPECT_FALSE(saveSnapshot(d.get(), QStringLiteral("TFDefineTransJ1939_type%1").arg(t)).isEmpty());

    // A register that does not send its frame.
    auto* index = child<QLineEdit>(d.get(), "E_Index_Modbus");
    index->setText("999");
    // Entry 0 of the send-on-write combo is saved as "0", so this register does not send its
    // frame.
    write->setCurrentIndex(0);
    child<QComboBox>(d.get(), "CB_Byte_High_Part")->setCurrentIndex(0);
    child<QComboBox>(d.get(), "CB_Byte_Low_Part")->setCurrentIndex(8);
    click(d.get(), "Btn_Create");
    click(d.get(), "Btn_OK");
    const std::string saved = fileBytes(ProjectFile::DefineJ1939Tra);
    // The row layout differs by product type: type 7 uses Index/NrPdo/PosComp with Write_J1939,
    // while type 0 uses Num_Frame/Mod_Index with Send_on_Write.
    EXPECT_NE(saved.find(t == 7 ? "<row Index=\"999\" NrPdo=\"1\" PosComp=\"8\" Write_J1939=\"0\" Byte_HiPart=\"0\" "
                                  "Byte_LoPart=\"8\"/>"
                                : "<row Num_Frame=\"0\" Mod_Index=\"999\" Byte_HiPart=\"0\" Byte_LoPart=\"8\" "
                                  "Send_on_Write=\"0\"/>"),
              std::string::npos)
        << saved;
    // The copied project is deleted at the end of each pass, so the next pass starts without this
    // one's files.
    fs::remove_all(project);
  }
}

TEST_F(ModbusSlaveDialogs, ReceiveMappingOfType7AndAFailedSave) {
  useExample("GensetTcp", 7);
  auto d = openMapping(kDefineRecJ1939);
  auto* frames = child<QListWidget>(d.get(), "LB_J1939_Frames");
  ASSERT_EQ(frames->count(), 6);
  // Row 4 is a 20-byte frame in this example, so the low-byte combo holds "None" plus 20 entries.
  frames->setCurrentRow(4);  // DM1, 20 bytes
  EXPECT_EQ(child<QComboBox>(d.get(), "CB_Byte_Low_Part")->count(), 21);
  EXPECT_FALSE(saveSnapshot(d.get(), "TFDefineRecJ1939_type7").isEmpty());

  // The project folder is gone: the failure is shown and the window stays open.
  fs::remove_all(project);
  click(d.get(), "Btn_OK");
  EXPECT_TRUE(d->isVisible());
  ASSERT_FALSE(recorded.log.isEmpty());
  EXPECT_EQ(recorded.log.back().kind, RecordingMessages::Entry::Error);
}

}  // namespace
