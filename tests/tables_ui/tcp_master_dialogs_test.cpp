// The table windows of the Modbus TCP master gateway as the configurator
// makes them from the registry.
#include "tables/ui/table_windows.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "given_size.hpp"
#include "table_window_test.hpp"

#include "common/atomic_file.hpp"
#include "example_projects.hpp"
#include "tables/tcp_master_alarms.hpp"
#include "tables/tcp_master_requests.hpp"
#include "tables/ui/table_dialog.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// The product type every window in this file is opened for. The snapshot test also uses it to pick
// the example project whose type matches.
constexpr ProductType kType = 2;

// Each test starts from the base fixture's project for kType. The project files are written
// through writeFile, and saved files are read back through fileBytes; the helpers record messages
// in `recorded`.
class TcpMasterDialogsTest : public test::TableWindowTest {
 protected:
  TcpMasterDialogsTest() : TableWindowTest(kType) {}
  // Passing kType here means each test names only the window it wants.
  std::unique_ptr<TableDialog> open(const char* window) { return TableWindowTest::open(window, kType); }
  // Shows the window again, as each step button press does.
  static void reshow(TableDialog& d) {
    // Hiding first makes the next show a new showing, so whatever the window does on being shown
    // runs again. The read test depends on this to pick up a changed settings file.
    d.hide();
    d.show();
  }
  // Writes the general parameters file with the J1939 DM1 send flag as 1 or 0. With 1, the read
  // window's position drop-down offers 1900 items; with 0, it offers 2000.
  void sendDm1(bool on) {
    writeFile(ProjectFile::ParGen,
              std::string("<Par_Gen><J1939_Send_DM1>") + (on ? "1" : "0") + "</J1939_Send_DM1></Par_Gen>");
  }

  // The items the drop-down of a cell offers.
  static int dropDownItems(TableDialog& d, int row, int col) {
    // The cell is made current first, so the editor opens on that cell.
    d.setCurrentCell(row, col);
    const QModelIndex i = d.model()->indexOf(row, col);
    d.view()->edit(i);
    auto* combo = qobject_cast<QComboBox*>(d.view()->indexWidget(i));
    // -1 tells a cell without a combo box editor apart from a drop-down with no items.
    const int n = combo ? combo->count() : -1;
    // Closes the editor before returning, so no open editor is left over the cell for the
    // following steps.
    d.view()->commitOpenEditor();
    return n;
  }
};

TEST_F(TcpMasterDialogsTest, WindowsShowTheirTextsAndButtons) {
  // One row per window: its object name, title, description label, expected size, column headers
  // in order, and row count. The header texts are UTF-8 and go through QString::fromUtf8.
  const struct {
    const char* window;
    const char* caption;
    const char* description;
    QSize size;
    std::vector<const char*> headers;
    int rows;
  } cases[] = {
      {kModbusReadRequest,
       "Modbus Read",
       "Modbus Read Requests",
       {833, 337},
       {"N\xC2\xB0", "Slave IP Address", "Port", "Slave ID", "Type", "Address", "NPoint", "Poll Time", "Max Error",
        "Position", "Start Bit", "Swap", "Mnemonic"},
       480},
      {kModbusWriteRequest,
       "Modbus Write",
       "Modbus Write Requests",
       {884, 337},
       {"N\xC2\xB0", "Slave IP Address", "Port", "Slave ID", "Type", "Address", "NPoint", "Poll Time", "On Change",
        "Max Error", "Position", "Start Bit", "Swap", "Mnemonic"},
       480},
      {kModbusReadRequestDM1,
       "Modbus Request for J1939 DM1",
       "Modbus Request for J1939 DM1",
       {834, 337},
       {"N\xC2\xB0", "Slave IP Address", "Port", "Slave ID", "Type", "Address", "NPoint", "Poll Time", "Max Error",
        "Position", "Start Bit", "Swap", "Mnemonic"},
       100},
      {kDefineDM1,
       "Define J1939 DM1 (Alarms)",
       "Map for the Definition of J1939 DM1 (Alarms)",
       {995, 337},
       {"N", "Position", "Bit", "SPN", "FMI", "CM (SPN)", "Ver. CM", "MIL", "RSL", "AWL", "PL", "FMIL", "FRSL", "FAWL",
        "FPL", "Mnemonic"},
       100},
  };
  for (const auto& c : cases) {
    // Tags every failure in this pass with the window name, since all four windows share the same
    // checks.
    SCOPED_TRACE(c.window);
    auto d = open(c.window);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), c.window);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.caption));
    // The code label is the same for all four windows; only the description differs.
    EXPECT_EQ(d->findChild<QLabel*>("L_SW_Code")->text(), "SW40803");
    EXPECT_EQ(d->findChild<QLabel*>("L_SW_Desc")->text(), QString::fromUtf8(c.description));
    test::expectGivenSizeOrScreen(d.get(), c.size);
    // A fatal assert, so a wrong column count stops the case before the header loop compares the
    // wrong columns.
    ASSERT_EQ(d->model()->columnCount(), static_cast<int>(c.headers.size()));
    for (std::size_t col = 0; col < c.headers.size(); ++col)
      EXPECT_EQ(d->model()->headerData(static_cast<int>(col), Qt::Horizontal, Qt::DisplayRole).toString(),
                QString::fromUtf8(c.headers[col]));
    // The read and write request tables have 480 rows; both DM1 tables have 100.
    EXPECT_EQ(d->model()->rowCount(), c.rows);
    EXPECT_EQ(button(d.get(), "Btn_OK")->text(), "OK");
    EXPECT_EQ(button(d.get(), "Btn_Cancel")->text(), "Cancel");
    EXPECT_EQ(button(d.get(), "Btn_DelRow")->text(), "Delete Row");
    EXPECT_EQ(button(d.get(), "Btn_InsRow"), nullptr);  // none of them inserts rows
    EXPECT_EQ(button(d.get(), "Btn_RegMap"), nullptr);  // positions, no maps
  }
}

TEST_F(TcpMasterDialogsTest, ReadPositionsFollowTheSettingsAtEveryShowing) {
  sendDm1(true);
  auto d = open(kModbusReadRequest);
  ASSERT_TRUE(d);
  // With DM1 sending switched on, the position column offers 1900 entries.
  EXPECT_EQ(dropDownItems(*d, 1, tcpRead::Position), 1900);
  // A complete row for every column the check needs, except the position.
  const std::pair<int, QString> row[] = {{tcpRead::IP_Address, "192.168.0.20"},
                                         {tcpRead::Port, "502"},
                                         {tcpRead::SlaveID, "1"},
                                         {tcpRead::Type, "Holding Register"},
                                         {tcpRead::Address, "0"},
                                         {tcpRead::NPoint, "1"},
                                         {tcpRead::PollTime, "100"},
                                         {tcpRead::MaxError, "0"}};
  for (const auto& [col, text] : row) enter(*d, 1, col, text);
  // setCell puts the text in without the drop-down, the way a value read from a file would arrive,
  // so only the OK check can catch it.
  d->setCell(1, tcpRead::Position, "1900");  // as a file may hold it
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error row 1!! Position must be between 0 and 1900");
  // A refused OK leaves the window open.
  EXPECT_TRUE(d->isVisible());
  // Nothing is written on refusal; the request file still does not exist.
  EXPECT_EQ(fileBytes(ProjectFile::ModbusReadReq), "<missing>");

  // DM1 sending switched off in the settings: the next showing offers all 2000.
  sendDm1(false);
  reshow(*d);
  EXPECT_EQ(dropDownItems(*d, 1, tcpRead::Position), 2000);
  // The full row is typed again, so the check sees the same complete row whatever the new showing
  // did to the cells.
  for (const auto& [col, text] : row) enter(*d, 1, col, text);
  enter(*d, 1, tcpRead::Position, "1999");
  // The log is cleared so the emptiness check below sees only messages from this OK.
  recorded.log.clear();
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // StartBit and Swap were never filled, yet they are still saved as empty attributes.
  EXPECT_NE(fileBytes(ProjectFile::ModbusReadReq).find("Position=\"1999\" StartBit=\"\" Swap=\"\""), std::string::npos);
}

TEST_F(TcpMasterDialogsTest, TypedRowsAreSavedOnOkAndBadOnesShowTheExactMessage) {
  auto d = open(kModbusWriteRequest);
  ASSERT_TRUE(d);
  // Port 0 and the missing start bit are both wrong, but only the first is reported per OK. Port
  // is checked first, then the bit.
  const std::pair<int, QString> row[] = {
      {tcpWrite::IP_Address, "10.0.0.7"}, {tcpWrite::Port, "0"},     {tcpWrite::SlaveID, "247"},
      {tcpWrite::Type, "Coil Status"},    {tcpWrite::Address, "5"},  {tcpWrite::NPoint, "9"},
      {tcpWrite::PollTime, "50"},         {tcpWrite::OnChange, "Y"}, {tcpWrite::MaxError, "0"},
      {tcpWrite::Position, "20"},         {tcpWrite::Swap, "Y"},     {tcpWrite::Mnemonic, "lamps"}};
  for (const auto& [col, text] : row) enter(*d, 1, col, text);
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error row 1!! Port must be between 1 and 65535");
  // Fixing only the port lets the next OK reach the start bit check.
  d->setCell(1, tcpWrite::Port, "503");
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error row 1!! Bit must be between 0 and 7");  // coils need their bit
  // The refusal moves the cursor to the faulty row.
  EXPECT_EQ(d->currentRow(), 1);
  enter(*d, 1, tcpWrite::StartBit, "7");
  recorded.log.clear();
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  // The whole file is compared: one row element with its attributes in column order, then the
  // version comment.
  EXPECT_EQ(fileBytes(ProjectFile::ModbusWriteReq),
            "<ModbusWriteRequest><row IP_Address=\"10.0.0.7\" Port=\"503\" SlaveID=\"247\" Type=\"Coil Status\" "
            "Address=\"5\" NPoint=\"9\" PollTime=\"50\" OnChange=\"Y\" MaxError=\"0\" Position=\"20\" StartBit=\"7\" "
            "Swap=\"Y\" Mnemonic=\"lamps\"/></ModbusWriteRequest><!--SW_VERSION = 1.204-->");
}

TEST_F(TcpMasterDialogsTest, AlarmDeleteRowAsksThenDeletesTheCurrentRow) {
  // Three alarm rows as a saved file holds them. The window shows the first as row 1, so "second"
  // is row 2.
  const std::string rows =
      "<row Position=\"0\" Bit_Pos=\"0\" SNP=\"1\" FMI=\"0\" CM=\"0\" Ver_CM=\"4\" MIL=\"0\" RSL=\"0\" AWL=\"0\" "
      "PL=\"0\" FMIL=\"0\" FRSL=\"0\" FAWL=\"0\" FPL=\"0\" Mnemonic=\"first\"/>"
      "<row Position=\"1\" Bit_Pos=\"1\" SNP=\"2\" FMI=\"0\" CM=\"0\" Ver_CM=\"4\" MIL=\"0\" RSL=\"0\" AWL=\"0\" "
      "PL=\"0\" FMIL=\"0\" FRSL=\"0\" FAWL=\"0\" FPL=\"0\" Mnemonic=\"second\"/>"
      "<row Position=\"2\" Bit_Pos=\"2\" SNP=\"3\" FMI=\"0\" CM=\"0\" Ver_CM=\"4\" MIL=\"0\" RSL=\"0\" AWL=\"0\" "
      "PL=\"0\" FMIL=\"0\" FRSL=\"0\" FAWL=\"0\" FPL=\"0\" Mnemonic=\"third\"/>";
  // Written before open so the window loads these rows when it is created.
  writeFile(ProjectFile::DefineAlarmsDM1, "<Define_Alarms_DM1>" + rows + "</Define_Alarms_DM1>");
  auto d = open(kDefineDM1);
  ASSERT_TRUE(d);
  // The column does not matter; Delete Row acts on the current row.
  d->setCurrentCell(2, dm1Alarm::SNP);
  // The confirmation is answered No, so nothing may change.
  recorded.answers = {false};
  QTest::mouseClick(button(d.get(), "Btn_DelRow"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Are you sure to delete the Row number 2?");
  EXPECT_EQ(d->cell(2, dm1Alarm::Mnemonic), "second");
  recorded.answers = {true};
  QTest::mouseClick(button(d.get(), "Btn_DelRow"), Qt::LeftButton);
  // After Yes, the rows below move up: "third" is now row 2 and row 3 is empty.
  EXPECT_EQ(d->cell(2, dm1Alarm::Mnemonic), "third");
  EXPECT_EQ(d->cell(3, dm1Alarm::Position), "");
  // The bottom row, 100, is empty after the shift.
  EXPECT_EQ(d->cell(100, dm1Alarm::Mnemonic), "");

  // A bad lamp in the row now second, then OK once it is fixed.
  d->setCell(2, dm1Alarm::FPL, "4");
  recorded.log.clear();
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error row 2!! Flash Protect Lamp must be between 0 and 3");
  d->setCell(2, dm1Alarm::FPL, "3");
  recorded.log.clear();
  QTest::mouseClick(button(d.get(), "Btn_OK"), Qt::LeftButton);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  const std::string saved = fileBytes(ProjectFile::DefineAlarmsDM1);
  EXPECT_EQ(saved.find("second"), std::string::npos);
  // The moved row is saved last, with the fixed lamp value, followed by the version comment.
  EXPECT_NE(saved.find("FPL=\"3\" Mnemonic=\"third\"/></Define_Alarms_DM1><!--SW_VERSION = 1.204-->"),
            std::string::npos)
      << saved;
}

TEST_F(TcpMasterDialogsTest, SnapshotsOfTheCompressorExample) {
  for (const test::ExampleProject& e : test::exampleProjects())
    if (e.type == kType) files = Set_Files(kType, e.dir);  // read only: nothing is saved here
  for (const char* w : {kModbusReadRequest, kModbusWriteRequest, kModbusReadRequestDM1, kDefineDM1}) {
    auto d = open(w);
    ASSERT_TRUE(d);
    // Column 1 of row 1 must hold text, which shows the example's rows were loaded.
    EXPECT_NE(d->cell(1, 1), "") << w;  // the example fills every table
    // Loading the example must not raise any message.
    EXPECT_TRUE(recorded.log.isEmpty()) << w << ": " << recorded.lastText().toStdString();
    EXPECT_FALSE(saveSnapshot(d.get(), QString::fromLatin1(w)).isEmpty());
  }
}

}  // namespace
