// The settings dialog of every product type against the product's lists:
// the caption next to each control, which captions follow the text table
// and which keep their own wording, the group box titles, and the "." key
// along each type's address edits.
#include "tables/ui/pargen_dialog.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <set>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"

using namespace tessaro;

namespace {

// Fixture for every dialog test: a temporary folder for ParGen.xml, a TextTable that is never
// given language text, and a message recorder that is the message sink for the whole test.
class ReviewParGenDialog : public ::testing::Test {
 protected:
  // Messages the dialog raises go to the recorder, so a test can read the last one through
  // recorder.lastText(); TearDown sets the sink back to null so nothing writes into the recorder
  // after the fixture is gone.
  void SetUp() override { setMessages(&recorder); }
  void TearDown() override { setMessages(nullptr); }

  // Builds the dialog for one product type and text table, points it at ParGen.xml in the
  // fixture's folder (the file need not exist), shows it and waits until it is exposed, so
  // visibility and focus checks see a window that is on screen. The caller owns the dialog; a call
  // like open(5, t)->findChild(...) destroys it at the end of that statement.
  std::unique_ptr<TFParGen> open(ProductType type, const TextTable& t) {
    auto d = std::make_unique<TFParGen>(type, t);
    d->setParGenFile(dir.path() / "ParGen.xml");
    d->show();
    // EXPECT rather than ASSERT: gtest's ASSERT macros can only be used in functions returning
    // void, and this one returns the dialog.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    return d;
  }

  // Folder that every dialog of the test reads ParGen.xml from and writes it to.
  TempDir dir;
  // Empty table, so captions show the dialog's own wording; the tests compare that wording with
  // the English lists below.
  TextTable english;
  // Installed as the message sink in SetUp.
  RecordingMessages recorder;
};

// The text a user reads for a control: a check box's own text, or the label
// that names the control.
QString captionOf(QWidget* d, const std::string& control) {
  // findChild searches the whole widget tree by object name and returns the first match, or null.
  QWidget* w = d->findChild<QWidget*>(QString::fromStdString(control));
  // Sentinel texts instead of null, so a missing control or caption shows up as a readable
  // mismatch in EXPECT_EQ rather than a crash.
  if (!w) return "<no control>";
  // A check box carries its caption itself; any other control is named by the QLabel whose buddy
  // it is.
  if (auto* cb = qobject_cast<QCheckBox*>(w)) return cb->text();
  // The first label found whose buddy is the control gives the caption; controls with no buddy
  // label fall through to the sentinel.
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->buddy() == w) return l->text();
  return "<no caption>";
}

// English captions, by control, of every control that has one.
const std::map<std::string, QString>& englishCaptions() {
  // Built once on the first call and shared by two tests; controls not listed here, such as
  // E_J1939_RTR_PGN2 or E_NO_Delay_CANopen, have their captions left unchecked.
  static const std::map<std::string, QString> m = {
      {"CB_Baud_J1939", "Baudrate"},
      {"E_TO_J1939", "TimeOut Data (s)"},
      {"CB_En_Peer_J1939", "Enable Peer to Peer"},
      {"E_J1939_DevID", "Device ID J1939"},
      {"E_J1939_ModReg_TO", "Modbus Reg. TimeOut"},
      {"CB_En_Remote_Req_J1939", "Enable Remote Request (RTR)"},
      {"E_J1939_RTR_Pri_Dest", "Priority and Destination (RTR)"},
      {"E_J1939_RTR_PGN1", "PGN (RTR)"},
      {"E_J1939_RTR_SA", "Source Address (RTR)"},
      {"CB_J1939_Send_DM1", "Enable Send DM1"},
      {"CB_J1939_StopSendFrame", "Stop Send Frames if a Modbus Request Fail"},
      {"E_J1939_SSF_NumFails", "Number of Fails"},
      {"CB_J1939_FilterFECA", "Filter FECA (ms)"},
      {"CB_J1939_SendFrame", "Send Frame Every (ms)"},
      {"CB_Baud_Modbus_Master", "Baudrate"},
      {"CB_Par_Modbus_Master", "Parity"},
      {"CB_StopBit_Modbus_Master", "Stop Bits"},
      {"E_TO_Modbus_Master", "TimeOut (ms)"},
      {"E_CD_Modbus_Master", "Cyclic Delay (ms)"},
      {"CB_Baud_Modbus_Slave", "Baudrate"},
      {"CB_Par_Modbus_Slave", "Parity"},
      {"E_ID_Modbus_Slave", "ID Device"},
      {"E_IP1", "IP ADDRESS"},
      {"E_SM1", "SUBNET Mask"},
      {"CB_ModTCPs_EN_GAT", "GATEWAY"},
      {"E_PORT", "Port"},
      {"E_MTCPM_IP1", "IP ADDRESS"},
      {"E_MTCPM_SM1", "SUBNET Mask"},
      {"CB_MTCPM_EN_GAT", "GATEWAY"},
      {"E_MTCPM_PORT", "Port"},
      {"E_TO_Modbus_TCP_Master", "TimeOut (ms)"},
      {"E_CD_Modbus_TCP_Master", "Cyclic Delay (ms)"},
      {"E_ETH_IP1", "IP ADDRESS"},
      {"E_ETH_SM1", "SUBNET Mask"},
      {"CB_ETH_EN_GAT", "GATEWAY"},
      {"E_ETH_PORT", "Port"},
      {"CB_Ethernet_Protocol", "Protocol"},
      {"E_ID_CANopen", "ID Device"},
      {"CB_Baud_CANopen", "Baudrate"},
      {"CB_Set_Ope_CANopen", "Set Operational State at Start-Up"},
      {"CB_Net_Ope_CANopen", "Network Start at Start-up. Delay (s)"},
      {"CB_En_SDO_Client_CANopen", "Enable SDO Client"},
      {"E_SDO_Client_TO_CANopen", "TimeOut SDO (1/10 ms)"},
      {"CB_En_NodeGuard_CANopen", "Enable NodeGuarding"},
      {"CB_NG_SendFrame_CANopen", "Send state on J1939 Network"},
      {"E_NG_SF_Time_CANopen", "Send Frames every (ms)"},
      {"CAN_Baud", "Baudrate"},
      {"E_ID_DEV_PROFI_Slave", "ID Device"},
      {"CB_PROFIS_Module_for_J1939", "Module for Every J1939 Frames"},
      {"CB_PROFIS_Send_J1939_by_PROFIBUS", "Send J1939 Frames with PROFIBUS"},
      {"CB_ModTCPs_EnWriteOnReq", "Enable write J1939 on request"},
      {"CB_ModTCPs_EnFunStatus", "Enable Modbus Fun 1, 2, 5 and 15"},
      {"CB_ModTCPs_WriteModRegInRead", "Write Modbus Registers also in read mode"},
      {"E_Custom_CAN_RX", "Frame CAN RX"},
      {"E_Custom_CAN_TX", "Frame CAN TX"},
      {"E_Custom_J1939_RX", "Frame J1939 RX"},
      {"E_Custom_J1939_TX1", "Frame J1939 1 TX"},
      {"E_Custom_J1939_TX2", "Frame J1939 1 TX"},
      {"E_CAN_Timeout", "TimeOut CAN (ms)"},
      {"E_J1939_Timeout", "TimeOut J1939 (ms)"},
  };
  // The map is a function-local static, so the reference stays valid for the rest of the program.
  return m;
}

// Group box titles, keyed by object name; the leading and trailing spaces are part of the title
// being compared.
const std::map<std::string, QString>& englishGroupTitles() {
  static const std::map<std::string, QString> m = {
      {"GB_J1939", " J1939 "},
      {"GB_Modbus_Slave", " Modbus Slave "},
      {"GB_Modbus_TCP_Slave", " Modbus TCP Slave "},
      {"GB_Modbus_TCP_Master", " Modbus TCP Master "},
      {"GB_Ethernet", " Ethernet "},
      {"GB_CANopen", " CANopen "},
      {"GB_Modbus_Master", " Modbus Master "},
      {"GB_CAN", " CAN "},
      {"GB_select_Device", " Select Device "},
      {"GB_PROFIBUS_Slave", " PROFIBUS Slave "},
  };
  return m;
}

// For each product type, every schema control with an English caption must show it, and every
// group box must have its listed title; the seen set then proves that each English entry was met
// by at least one type.
TEST_F(ReviewParGenDialog, EnglishCaptionsAndGroupTitlesOfEveryType) {
  std::set<std::string> seen;
  for (ProductType t : kProductTypes) {
    auto d = open(t, english);
    for (const auto& st : parGenSchema(t)->settings) {
      auto it = englishCaptions().find(st.control);
      // Settings whose control has no English entry are neither checked nor counted as seen.
      if (it == englishCaptions().end()) continue;
      seen.insert(st.control);
      EXPECT_EQ(captionOf(d.get(), st.control), it->second) << "type " << t << " " << st.control;
    }
    for (QGroupBox* box : d->findChildren<QGroupBox*>()) {
      const std::string name = box->objectName().toStdString();
      auto it = englishGroupTitles().find(name);
      // Any group box missing from the title map must carry the fixed fallback title, so every
      // group box the dialog builds is checked, not only those tied to a schema setting.
      const QString expected = it != englishGroupTitles().end() ? it->second : QString(" Custom Vandrel ");
      EXPECT_EQ(box->title(), expected) << "type " << t << " " << name;
    }
  }
  // Fails for an English entry that no product type's schema uses, so the list cannot hold a
  // control the dialog never shows.
  for (const auto& [control, caption] : englishCaptions()) EXPECT_TRUE(seen.count(control)) << control;
}

// Every caption that follows the text table does so by its own entry; the
// rest keep their wording whatever the language says.
TEST_F(ReviewParGenDialog, CaptionsFollowTheirTextTableEntries) {
  // Text table index per control; indexes may be shared, e.g. CB_Baud_J1939 and CB_Baud_CANopen
  // both use 40, and E_IP1 and E_ETH_IP1 both use 209.
  const std::map<std::string, int> byControl = {
      {"CB_Baud_J1939", 40},          {"E_TO_J1939", 41},
      {"E_J1939_ModReg_TO", 42},      {"CB_En_Peer_J1939", 43},
      {"CB_En_Remote_Req_J1939", 44}, {"E_J1939_RTR_Pri_Dest", 45},
      {"E_J1939_RTR_PGN1", 46},       {"E_J1939_RTR_SA", 47},
      {"E_J1939_DevID", 226},         {"CB_J1939_Send_DM1", 720},
      {"CB_J1939_StopSendFrame", 824}, {"E_J1939_SSF_NumFails", 825},
      {"CB_Baud_Modbus_Slave", 49},   {"CB_Par_Modbus_Slave", 50},
      {"E_ID_Modbus_Slave", 51},      {"E_IP1", 209},
      {"E_SM1", 210},                 {"CB_ModTCPs_EN_GAT", 211},
      {"E_PORT", 212},                {"E_MTCPM_IP1", 228},
      {"E_MTCPM_SM1", 229},           {"CB_MTCPM_EN_GAT", 230},
      {"E_MTCPM_PORT", 231},          {"E_TO_Modbus_TCP_Master", 232},
      {"E_CD_Modbus_TCP_Master", 233}, {"E_ETH_IP1", 209},
      {"E_ETH_SM1", 210},             {"CB_ETH_EN_GAT", 211},
      {"E_ETH_PORT", 212},            {"E_ID_CANopen", 346},
      {"CB_Baud_CANopen", 40},        {"CB_Set_Ope_CANopen", 347},
      {"CB_Net_Ope_CANopen", 348},    {"CB_En_SDO_Client_CANopen", 349},
      {"E_SDO_Client_TO_CANopen", 350}, {"CB_En_NodeGuard_CANopen", 351},
      {"CB_NG_SendFrame_CANopen", 352}, {"E_NG_SF_Time_CANopen", 353},
      {"CB_Baud_Modbus_Master", 49},  {"CB_Par_Modbus_Master", 50},
      {"CB_StopBit_Modbus_Master", 705}, {"E_TO_Modbus_Master", 355},
      {"E_CD_Modbus_Master", 356},    {"CAN_Baud", 594},
      {"CB_Ethernet_Protocol", 760},
  };
  // Group boxes that take their title from the table; GB_select_Device and GB_PROFIBUS_Slave are
  // absent and so must not pick up any table text.
  const std::map<std::string, int> byGroup = {
      {"GB_J1939", 39},         {"GB_Modbus_Slave", 48}, {"GB_Modbus_TCP_Slave", 208}, {"GB_Modbus_TCP_Master", 227},
      {"GB_Ethernet", 344},     {"GB_CANopen", 345},     {"GB_Modbus_Master", 354},    {"GB_CAN", 593},
  };
  // Indexes that are used outside these maps: 37 window title, 38 L_SW_Desc, 52 to 54 the slave
  // parity items, 55 and 56 the OK and Cancel buttons, 703 and 704 the collapse and expand
  // tooltips.
  std::set<int> indexes = {37, 38, 52, 53, 54, 55, 56, 703, 704};
  for (const auto& [c, i] : byControl) indexes.insert(i);
  for (const auto& [g, i] : byGroup) indexes.insert(i);
  std::string lang;
  // One line per index, e.g. "STR40 = T40", so any text taken from the table reads "T" plus its
  // index and a wrong index shows at once in the diff.
  for (int i : indexes) lang += "STR" + std::to_string(i) + " = T" + std::to_string(i) + "\n";
  TextTable t;
  t.applyLanguageText(lang);
  // tn(40) yields "T40", the text that entry 40 was given above.
  auto tn = [](int i) { return QString("T%1").arg(i); };

  for (ProductType type : kProductTypes) {
    auto d = open(type, t);
    EXPECT_EQ(d->windowTitle(), tn(37));
    EXPECT_EQ(d->findChild<QLabel*>("L_SW_Desc")->text(), tn(38));
    EXPECT_EQ(d->findChild<QPushButton*>("Btn_OK")->text(), tn(55));
    EXPECT_EQ(d->findChild<QPushButton*>("Btn_Cancel")->text(), tn(56));
    for (const auto& st : parGenSchema(type)->settings) {
      // Settings without a control have no caption to check.
      if (st.control.empty()) continue;
      auto it = byControl.find(st.control);
      const QString caption = captionOf(d.get(), st.control);
      if (it != byControl.end()) {
        EXPECT_EQ(caption, tn(it->second)) << "type " << type << " " << st.control;
      } else if (auto e = englishCaptions().find(st.control); e != englishCaptions().end()) {
        EXPECT_EQ(caption, e->second) << "type " << type << " " << st.control << " keeps its caption";
      }
    }
    for (QGroupBox* box : d->findChildren<QGroupBox*>()) {
      const std::string name = box->objectName().toStdString();
      auto it = byGroup.find(name);
      if (it != byGroup.end()) {
        EXPECT_EQ(box->title(), tn(it->second)) << type << " " << name;
      } else {
        // Every table entry here starts with "T", while all expected fixed titles start with a
        // space, so a title starting with "T" means the group took a table entry it should not
        // have.
        EXPECT_FALSE(box->title().startsWith("T")) << type << " " << name;
      }
    }
    // Only the collapse and expand buttons, matched by name prefix, are checked; any other tool
    // button is ignored.
    for (QToolButton* b : d->findChildren<QToolButton*>()) {
      if (b->objectName().startsWith("Btn_GB_Collapse")) {
        EXPECT_EQ(b->toolTip(), tn(703)) << type;
      } else if (b->objectName().startsWith("Btn_GB_Expande")) {
        EXPECT_EQ(b->toolTip(), tn(704)) << type;
      }
    }
    // Only the slave's parity list follows the text table.
    if (auto* slave = d->findChild<QComboBox*>("CB_Par_Modbus_Slave")) {
      EXPECT_EQ(slave->itemText(0), tn(52));
      EXPECT_EQ(slave->itemText(1), tn(53));
      EXPECT_EQ(slave->itemText(2), tn(54));
    }
    if (auto* master = d->findChild<QComboBox*>("CB_Par_Modbus_Master")) {
      // The master's parity list keeps "NONE" even though index 52 is loaded.
      EXPECT_EQ(master->itemText(0), "NONE");
    }
  }
  // The four labels the dialog knows by name.
  EXPECT_NE(open(5, t)->findChild<QLabel*>("L_ModMaster_StopBit"), nullptr);
  // Each open() here makes a temporary dialog that is destroyed at the end of the statement; only
  // the existence of the named label is checked.
  EXPECT_NE(open(5, t)->findChild<QLabel*>("L_J1939_DevID"), nullptr);
  EXPECT_NE(open(9, t)->findChild<QLabel*>("L_Ethernet_Protocol"), nullptr);
  EXPECT_NE(open(2, t)->findChild<QLabel*>("L_J1939_SSF_NumFails"), nullptr);
}

// "." walks from the first address byte to the last one, edit by edit, in
// every type with an address block (type 7 and 9 with device kind 1, where
// the gateway bytes are shown).
TEST_F(ReviewParGenDialog, DotWalksTheWholeAddressChain) {
  // Product type and the name prefix of its address edits; types 1 and 7 share "E_", and types 3,
  // 9 and 10 share "E_ETH_".
  const std::vector<std::pair<ProductType, std::string>> chains = {
      {1, "E_"}, {7, "E_"}, {2, "E_MTCPM_"}, {3, "E_ETH_"}, {9, "E_ETH_"}, {10, "E_ETH_"}};
  for (const auto& [type, prefix] : chains) {
    auto d = open(type, english);
    // Only types with a CB_Select_Device list take this step; for every other type the lookup is
    // null and the layout is left as it is.
    if (auto* kind = d->findChild<QComboBox*>("CB_Select_Device")) kind->setCurrentIndex(1);
    // The dialog is made the active window so that QApplication::focusWidget reports the edit that
    // has keyboard focus.
    QApplication::setActiveWindow(d.get());
    // Twelve edits in order, IP1 to IP4, SM1 to SM4, GAT1 to GAT4; with prefix "E_ETH_" the first
    // is E_ETH_IP1 and the last E_ETH_GAT4.
    std::vector<QLineEdit*> chain;
    for (const char* part : {"IP", "SM", "GAT"})
      for (int i = 1; i <= 4; ++i)
        chain.push_back(d->findChild<QLineEdit*>(QString::fromStdString(prefix) + part + QString::number(i)));
    // An ASSERT inside this loop ends the whole test, so no key is sent to a null edit.
    for (QLineEdit* e : chain) ASSERT_NE(e, nullptr) << type;
    chain.front()->setFocus();
    // Eleven steps for twelve edits: at each one the dot must move focus to the next edit and must
    // not be typed into the current one.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      ASSERT_EQ(QApplication::focusWidget(), chain[i]) << "type " << type << " step " << i;
      const QString before = chain[i]->text();
      QTest::keyClick(chain[i], '.');
      EXPECT_EQ(chain[i]->text(), before) << "type " << type;
    }
    EXPECT_EQ(QApplication::focusWidget(), chain.back()) << "type " << type;
    // On the last edit there is no next one, so the dot must leave focus where it is.
    QTest::keyClick(chain.back(), '.');
    EXPECT_EQ(QApplication::focusWidget(), chain.back()) << "type " << type;
  }
  // Types without an address block have no address edits at all.
  for (ProductType type : {0, 4, 5, 6, 8, 1006}) {
    // Types 0, 4, 5, 6, 8 and 1006 are checked by object name: no line edit may contain "_IP" or
    // "_SM".
    auto d = open(type, english);
    for (QLineEdit* e : d->findChildren<QLineEdit*>())
      EXPECT_FALSE(e->objectName().contains("_IP") || e->objectName().contains("_SM")) << type;
  }
}

// The device kind as loaded from the file decides the first layout; a
// changed kind takes effect at once and counts as an edit; width stays 312.
TEST_F(ReviewParGenDialog, DeviceKindFromTheFileAndItsChecks) {
  // Written before open() so that the dialog reads device kind 1 from the file.
  ASSERT_TRUE(writeFileAtomic(dir.path() / "ParGen.xml", std::string("<Par_Gen><Device_Type>1</Device_Type></Par_Gen>")));
  auto d = open(7, english);
  // isVisible is true only when the widget and all its ancestors are shown; open() has already
  // shown the dialog.
  auto shown = [&](const char* n) { return d->findChild<QWidget*>(n)->isVisible(); };
  EXPECT_TRUE(shown("E_J1939_DevID"));
  EXPECT_FALSE(shown("CB_En_Remote_Req_J1939"));
  EXPECT_FALSE(shown("CB_ModTCPs_EnFunStatus"));
  // A kind read from the file is not an edit; only a change made in the dialog counts as one.
  EXPECT_FALSE(d->isChanged());
  EXPECT_EQ(d->width(), 312);

  // Type 9 checks the device kind that the list shows, not the one saved.
  auto n = open(9, english);
  // 300 is outside the 0 to 255 range that the expected message below names.
  auto* timeout = n->findChild<QLineEdit*>("E_TO_J1939");
  timeout->setText("300");
  // The list is set to kind 0 without saving; Controllo_Dati checks the kind the list shows, so it
  // rejects 300 and reports through the message sink.
  n->findChild<QComboBox*>("CB_Select_Device")->setCurrentIndex(0);
  EXPECT_FALSE(n->Controllo_Dati());
  EXPECT_EQ(recorder.lastText(), "Error J1939!! TimeOut must be between 0 and 255 s");
  // With kind 1 the same 300 passes, so this range check applies only to kind 0; the width check
  // then shows that switching kinds does not resize the dialog.
  n->findChild<QComboBox*>("CB_Select_Device")->setCurrentIndex(1);
  EXPECT_TRUE(n->Controllo_Dati());
  EXPECT_EQ(n->width(), 312);
}

}  // namespace

// Uses the offscreen platform unless QT_QPA_PLATFORM is already set, so the tests run without a
// display; the QApplication is built first so that it takes its own options from argv before gtest
// parses the rest.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The exit code is non-zero if any test failed.
  return RUN_ALL_TESTS();
}
