/*
 * Drives the shell's main window through ShellFixture. makeMain(type) builds the window for a
 * product type over a temporary program folder, writeSettings and makeProject prepare the settings
 * file and a project, and the messages shown are recorded in recorded.log. Tests click buttons
 * with QTest and check which callback registered through dialogs() runs and what the settings file
 * holds after close. They also check where controls stand according to the product catalogue and
 * StepLayout, and which text-table entries the captions take. Each window is built fresh inside
 * its test, so the files on disk carry state between the windows of one test.
 */
#include "shell/ui/main_window.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>

#include "shell/settings_file.hpp"
#include "shell_test_util.hpp"
#include "uikit/focus_ring.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;
using tessaro::test::ShellFixture;

namespace {

// Mixes the gtest base into ShellFixture, so each test gets its own fixture state.
class MainWindowTest : public ::testing::Test, public ShellFixture {};

TEST_F(MainWindowTest, FirstRunCreatesTheFoldersOpensNoProjectAndWritesDefaultsOnClose) {
  // Constructing the window alone creates the three folders.
  auto w = makeMain(5);
  for (const char* f : {"MASTER", "PROJECTS", "LANGUAGE"})
    EXPECT_TRUE(std::filesystem::is_directory(folder() / f)) << f;
  // These are type 5's title and code, with no project open.
  EXPECT_EQ(w->windowTitle(), "Tarvex - Configurator SW40806 - J1939 / Modbus Master ");
  EXPECT_EQ(labelText(w.get(), "L_SW_Code"), "SW40806");
  EXPECT_EQ(labelText(w.get(), "L_SW_Desc"), "J1939 / Modbus Master - Converter");
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf"), "None Configuration Opened ");
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf_L2"), "Use Step1 to open or create new configuration");
  // With no settings file, check at start is off and the timer stays idle.
  EXPECT_FALSE(w->updateTimer()->isActive());
  // The settings file is written on close, not at start.
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));

  w->show();
  QTest::mouseClick(w->button("Btn_Close"), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  // Closing writes the default settings, the same bytes Save_Setting gives for a default
  // ShellSettings.
  EXPECT_EQ(readFileBytes(settingsFile()).value_or(""),
            "<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>192.168.2.205"
            "</ipaddress></lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
            "<enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet></Conf_Settings>");
  // Neither start nor close shows a message.
  EXPECT_TRUE(recorded.log.isEmpty());
}

// Tab follows the steps, left to right within a step, then the title bar's
// buttons, and comes round to step 1 again; for every product type.
TEST_F(MainWindowTest, TabOrderFollowsTheSteps) {
  // One window is built, shown and hidden for each type in turn.
  for (ProductType type : kProductTypes) {
    auto w = makeMain(type);
    w->show();
    // The window must be active for Tab key clicks to move the focus inside it.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get())) << type;
    std::vector<std::string> expected;
    // Steps follow catalogue order, left to right. A disabled button takes no focus, so it is left
    // out.
    for (const auto& step : productInfoOrDefault(type).steps)
      for (const char* b : step)
        if (w->button(b)->isEnabled()) expected.push_back(b);  // type 2's DM1 buttons wait for their setting
    // The first button again closes the cycle.
    expected.insert(expected.end(), {"Btn_Info", "Btn_Opz", "Btn_Close", expected.front()});
    std::vector<std::string> seen;
    // The loop records one focus per expected entry, so the last Tab has to land back on the first
    // step button.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QWidget* f = QApplication::focusWidget();
      ASSERT_NE(f, nullptr) << type;
      seen.push_back(f->objectName().toStdString());
      QTest::keyClick(f, Qt::Key_Tab);
    }
    EXPECT_EQ(seen, expected) << "type " << type;
    w->hide();
  }
}

// The button that has the focus is ringed; the ring follows the focus.
TEST_F(MainWindowTest, FocusIsVisible) {
  auto w = makeMain(5);
  w->show();
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QPushButton* open = w->button("Btn_Open");
  // Btn_New, the first step button, starts with the focus.
  ASSERT_EQ(QApplication::focusWidget(), w->button("Btn_New"));
  // The area reaches six pixels around the button, enough to hold a ring drawn outside it.
  const QRect around = open->geometry().adjusted(-6, -6, 6, 6);
  const QImage without = w->grab(around).toImage();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), open);
  const QImage with = w->grab(around).toImage();
  // The ring changes the pixels around the button.
  EXPECT_NE(with, without);
  // The ring's colour in the gap left of the button (at any display scale).
  bool ring = false;
  const int y = with.height() / 2;
  // The grab is in device pixels, so the six-pixel gap is scaled by the display ratio.
  for (int x = 0; x < int(6 * with.devicePixelRatio()); ++x) {
    const QColor c = with.pixelColor(x, y);
    // Any pixel within 40 of each channel of the ring colour counts.
    ring = ring || (std::abs(c.red() - 0x1A) < 40 && std::abs(c.green() - 0x5F) < 40 && std::abs(c.blue() - 0xB4) < 40);
  }
  EXPECT_TRUE(ring);
  // Stores an image of the ringed window under this name.
  saveSnapshot(w.get(), QStringLiteral("TFTessaroFirmWare_focus"));
}

TEST_F(MainWindowTest, StartUpReopensTheLastProjectOnlyWhenItsFolderExistsAndKeepsTheHost) {
  // The third argument turns check at start on, and the last one adds an update_host element to
  // the settings file.
  writeSettings("Pump", true, true, "<update_host>127.0.0.1:9</update_host>");
  makeProject("Pump");
  {
    auto w = makeMain(5);
    EXPECT_EQ(labelText(w.get(), "L_Name_Conf"), "Opened Configuration of the Converter : ");
    EXPECT_EQ(labelText(w.get(), "L_Name_Conf_L2"), "Pump");
    // The opened project's files resolve inside its folder, with the type-5 names.
    EXPECT_EQ(w->context().file(ProjectFile::J1939Receive), folder() / "PROJECTS" / "Pump" / "J1939_Receive.xml");
    EXPECT_TRUE(w->updateTimer()->isActive());
    // The first version check waits kFirstVersionCheckMs.
    EXPECT_EQ(w->updateTimer()->interval(), kFirstVersionCheckMs);
    // Closing saves the settings that are read back below.
    w->close();
  }
  ShellSettings saved = loadShellSettings(settingsFile());
  EXPECT_EQ(saved.projectName, "Pump");
  // The saved file keeps the update host read at start, next to the project name and the address.
  EXPECT_EQ(saved.ipAddress, "10.0.0.1");
  EXPECT_EQ(saved.updateHost, "127.0.0.1:9");

  // With the project folder gone, the saved name is not reopened, and closing saves an empty name.
  std::filesystem::remove_all(folder() / "PROJECTS" / "Pump");
  writeSettings("Pump", true, false);
  {
    auto w = makeMain(5);
    EXPECT_EQ(labelText(w.get(), "L_Name_Conf"), "None Configuration Opened ");
    EXPECT_FALSE(w->context().hasProject());
    EXPECT_FALSE(w->updateTimer()->isActive());  // check at start is off
    w->close();
  }
  EXPECT_EQ(loadShellSettings(settingsFile()).projectName, "");
}

// Every product type: the step buttons stand where the catalogue puts them,
// the others are hidden, and the window size follows the update row.
TEST_F(MainWindowTest, StepsAndWindowSizeFollowTheProductType) {
  const char* allButtons[] = {"Btn_New",
                              "Btn_Open",
                              "Btn_Prm_Gen",
                              "Btn_Receive_J1939",
                              "Btn_Transmit_J1939",
                              "Btn_Define_Receive_J1939",
                              "Btn_Define_Transmit_J1939",
                              "Btn_CreateBin",
                              "Btn_CreateBin_USB",
                              "Btn_Modbus_Write_Request",
                              "Btn_Modbus_Read_Request",
                              "Btn_Define_Receive_SDO",
                              "Btn_Define_Transmit_SDO",
                              "Btn_Define_Receive_TPDO",
                              "Btn_Define_Transmit_RPDO",
                              "Btn_Set_SDO_Client",
                              "Btn_Set_NodeGuard",
                              "Btn_CANopen_EDSFile",
                              "Btn_Receive_CAN",
                              "Btn_Transmit_CAN",
                              "Btn_Define_Alarms_DM1",
                              "Btn_Modbus_Read_DM1",
                              "Btn_GSD_File"};
  for (ProductType type : kProductTypes) {
    SCOPED_TRACE(type);
    auto w = makeMain(type);
    w->show();
    const ProductInfo& p = *productInfo(type);
    for (const char* name : allButtons) {
      QPushButton* b = w->button(QLatin1String(name));
      ASSERT_NE(b, nullptr) << name;
      // 0 means the type has no such button, which must then be hidden.
      const int step = stepOfButton(type, name);
      EXPECT_EQ(b->isVisible(), step > 0) << name;
      if (step == 0) continue;
      const auto& row = p.steps[static_cast<std::size_t>(step - 1)];
      // Column is the button's position within its step's row.
      const int column = static_cast<int>(
          std::find_if(row.begin(), row.end(), [&](const char* n) { return std::string(n) == name; }) - row.begin());
      EXPECT_EQ(b->pos(), QPoint(StepLayout::kButtonColumns[column], StepLayout::buttonTop(step))) << name;
    }
    // All eight step labels exist in every type.
    for (int s = 1; s <= 8; ++s) {
      auto* label = w->findChild<QLabel*>(QStringLiteral("L_Step_%1").arg(s));
      ASSERT_NE(label, nullptr);
      // Labels past the type's step count are hidden but keep their fixed heights.
      EXPECT_EQ(label->isVisible(), s <= stepCount(type)) << s;
      EXPECT_EQ(label->y(), StepLayout::labelTop(s));
    }
    // The window height follows the step of the update button. With its top at 300, for example,
    // the window is 694 by 452 and the separator stands at y 351.
    const int top = StepLayout::buttonTop(stepOfButton(type, "Btn_CreateBin"));
    EXPECT_EQ(w->size(), QSize(694, top + 152));
    EXPECT_EQ(w->findChild<QFrame*>("Shape1")->geometry(), QRect(10, top + 51, 674, 1));
    // The web label lines up with the label of the last step.
    EXPECT_EQ(w->findChild<QLabel*>("L_Tarvex")->pos(), QPoint(565, StepLayout::labelTop(stepCount(type))));
    EXPECT_FALSE(w->findChild<QLabel*>("LL_Update")->isVisible());
    EXPECT_EQ(w->button("Btn_CreateBin")->text(), "Update Device");
    // L_Step_8 keeps its caption even where the type has fewer steps and the label is hidden.
    EXPECT_EQ(labelText(w.get(), "L_Step_8"), "Step 8");
    saveSnapshot(w.get(), QStringLiteral("TFTessaroFirmWare_type%1").arg(type));
  }
}

TEST_F(MainWindowTest, WithoutAProjectEveryStepButProjectsAndTitleButtonsSaysProjectNotValid) {
  auto w = makeMain(5);
  std::vector<std::string> opened;
  // The callback stands for opening the window; here it only records that it ran.
  w->dialogs().add("TFParGen", [&] {
    opened.push_back("TFParGen");
    return true;
  });
  w->dialogs().add("TFReceive_J1939_803", [&] {
    opened.push_back("TFReceive_J1939_803");
    return true;
  });
  int updates = 0;
  // Receives the board number: 0 from Btn_CreateBin, 1 from Btn_CreateBin_USB.
  w->dialogs().updateDevice = [&](int) { ++updates; };
  w->show();
  // With no project open, each button gives exactly one error and nothing else.
  for (const char* b : {"Btn_Prm_Gen", "Btn_Receive_J1939", "Btn_CreateBin", "Btn_CreateBin_USB"}) {
    // The log is cleared before each button, so each count covers one click.
    recorded.log.clear();
    QTest::mouseClick(w->button(QLatin1String(b)), Qt::LeftButton);
    ASSERT_EQ(recorded.log.size(), 1) << b;
    EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
    EXPECT_EQ(recorded.log[0].text, "Project not valid");
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(updates, 0);
}

struct DispatchCase {
  ProductType type;
  const char* parGen;  // ParGen.xml of the project, nullptr for none
  const char* button;
  const char* window;  // registered window expected to open; nullptr: the update action
  // This is the expected argument of updateDevice when window is nullptr.
  int board;
};

TEST_F(MainWindowTest, WithAProjectEachButtonOpensItsRegisteredDialogOrTheUpdate) {
  // For type 7 the project's Device_Type decides the window. The cases pair 1 with the 805 receive
  // window and x with the Atmel 808 transmit window.
  const DispatchCase cases[] = {
      {5, nullptr, "Btn_Prm_Gen", "TFParGen", 0},
      {5, nullptr, "Btn_Receive_J1939", "TFReceive_J1939_803", 0},
      {5, nullptr, "Btn_Transmit_J1939", "TFTransmit_J1939_803", 0},
      {5, nullptr, "Btn_Modbus_Write_Request", "TFModbusWriteReq_806", 0},
      {5, nullptr, "Btn_Modbus_Read_Request", "TFModbusReadReq_806", 0},
      {5, nullptr, "Btn_CreateBin", nullptr, 0},
      {5, nullptr, "Btn_CreateBin_USB", nullptr, 1},
      {2, nullptr, "Btn_Modbus_Read_Request", "TFModbusReadRequest", 0},
      {4, nullptr, "Btn_Set_NodeGuard", "TFDefine_NodeGuard", 0},
      {6, nullptr, "Btn_Transmit_CAN", "TFTransmit_CAN_Frames", 0},
      {7, "<Par_Gen><Device_Type>1</Device_Type></Par_Gen>", "Btn_Receive_J1939", "TFReceive_J1939_Frame_805", 0},
      {7, "<Par_Gen><Device_Type>x</Device_Type></Par_Gen>", "Btn_Transmit_J1939", "TFTransmit_J1939_Frame_Atmel_808",
       0},
      {9, nullptr, "Btn_Receive_J1939", "TFReceiveJ1939", 0},
      {1006, nullptr, "Btn_CreateBin", nullptr, 0},
  };
  // One project, Pump, serves every case; only ParGen.xml changes between them.
  writeSettings("Pump");
  makeProject("Pump");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " type " + std::to_string(c.type));
    // The file is removed every time, so a ParGen.xml from an earlier case never reaches the next.
    std::filesystem::remove(folder() / "PROJECTS" / "Pump" / "ParGen.xml");
    if (c.parGen) writeFileAtomic(folder() / "PROJECTS" / "Pump" / "ParGen.xml", std::string(c.parGen));
    // Each case gets a new window, so the type's layout and the files read at start are fresh.
    auto w = makeMain(c.type);
    std::vector<std::string> opened;
    // Every window any case expects is registered, so a wrong dispatch shows up as the wrong name
    // rather than as nothing.
    for (const char* name :
         {"TFParGen", "TFReceive_J1939_803", "TFTransmit_J1939_803", "TFModbusWriteReq_806", "TFModbusReadReq_806",
          "TFModbusReadRequest", "TFDefine_NodeGuard", "TFTransmit_CAN_Frames", "TFReceive_J1939_Frame_805",
          "TFTransmit_J1939_Frame_Atmel_808", "TFReceiveJ1939"})
      w->dialogs().add(name, [&opened, name] {
        opened.push_back(name);
        return false;
      });
    std::vector<int> boards;
    // Collects the board of each update request.
    w->dialogs().updateDevice = [&](int board) { boards.push_back(board); };
    w->show();
    recorded.log.clear();
    QTest::mouseClick(w->button(QLatin1String(c.button)), Qt::LeftButton);
    // A dispatched click shows no message; on failure, the last text is printed.
    EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
    if (c.window) {
      EXPECT_EQ(opened, std::vector<std::string>{c.window});
      EXPECT_TRUE(boards.empty());
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(boards, std::vector<int>{c.board});
    }
    w->hide();
  }
}

TEST_F(MainWindowTest, UnregisteredDialogsAndUpdateDoNothing) {
  writeSettings("Pump");
  makeProject("Pump");
  auto w = makeMain(5);
  w->show();
  // With no callbacks registered, clicks with a project open do nothing and show no message.
  for (const char* b : {"Btn_Prm_Gen", "Btn_Receive_J1939", "Btn_CreateBin"})
    QTest::mouseClick(w->button(QLatin1String(b)), Qt::LeftButton);
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_F(MainWindowTest, Dm1ButtonsFollowTheProjectSettingsInModbusTcpMaster) {
  writeSettings("Pump");
  makeProject("Pump");
  const auto parGen = folder() / "PROJECTS" / "Pump" / "ParGen.xml";
  auto w = makeMain(2);
  bool sendDm1 = true;
  // The callback plays the parameters dialog by rewriting ParGen.xml. The DM1 buttons are set
  // again from the file after it returns.
  w->dialogs().add("TFParGen", [&] {
    writeFileAtomic(parGen,
                    std::string("<Par_Gen><J1939_Send_DM1>") + (sendDm1 ? "1" : "0") + "</J1939_Send_DM1></Par_Gen>");
    return true;
  });
  w->show();
  // There is no ParGen.xml yet, so DM1 sending is off and the button is disabled.
  EXPECT_FALSE(w->button("Btn_Modbus_Read_DM1")->isEnabled());
  QTest::mouseClick(w->button("Btn_Prm_Gen"), Qt::LeftButton);
  EXPECT_TRUE(w->button("Btn_Modbus_Read_DM1")->isEnabled());
  EXPECT_TRUE(w->button("Btn_Define_Alarms_DM1")->isEnabled());
  // The next visit turns sending off, and the buttons are disabled again.
  sendDm1 = false;
  QTest::mouseClick(w->button("Btn_Prm_Gen"), Qt::LeftButton);
  EXPECT_FALSE(w->button("Btn_Define_Alarms_DM1")->isEnabled());
}

TEST_F(MainWindowTest, ProfibusModuleCheckStopsTheUpdateWithItsMessage) {
  writeSettings("Pump");
  makeProject("Pump");
  const auto project = folder() / "PROJECTS" / "Pump";
  writeFileAtomic(project / "ParGen.xml", std::string("<Par_Gen><Profi_Module>1</Profi_Module></Par_Gen>"));
  // " y ", lower case and padded on both sides, still counts as a transport row, so 65 bytes fail.
  writeFileAtomic(project / "J1939_Receive.xml",
                  std::string("<ReceiveNMEA2000><row TransportProtocol=\" y \" NumBytes=\"65\"/></ReceiveNMEA2000>"));
  auto w = makeMain(8);
  int updates = 0, gsd = 0;
  w->dialogs().updateDevice = [&](int) { ++updates; };
  // writeGsd is the action behind Btn_GSD_File.
  w->dialogs().writeGsd = [&] { ++gsd; };
  w->show();
  QTest::mouseClick(w->button("Btn_CreateBin"), Qt::LeftButton);
  // Btn_GSD_File runs the same module check before writeGsd.
  QTest::mouseClick(w->button("Btn_GSD_File"), Qt::LeftButton);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(gsd, 0);
  // Both clicks stop with a message, the update message first.
  ASSERT_EQ(recorded.log.size(), 2);
  // The first message is entry 717 of the window's own text table.
  EXPECT_EQ(recorded.log[0].text.toStdString(), w->context().texts[717]);

  // After the file is fixed, the same window lets both actions through, so the check reads the
  // files at each click.
  writeFileAtomic(project / "J1939_Receive.xml",
                  std::string("<ReceiveNMEA2000><row TransportProtocol=\"Y\" NumBytes=\"64\"/></ReceiveNMEA2000>"));
  QTest::mouseClick(w->button("Btn_CreateBin"), Qt::LeftButton);
  QTest::mouseClick(w->button("Btn_GSD_File"), Qt::LeftButton);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(gsd, 1);
}

TEST_F(MainWindowTest, WebLabelOpensTheMakerPage) {
  auto w = makeMain(5);
  w->show();
  auto* label = w->findChild<QLabel*>("L_Tarvex");
  QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
  ASSERT_EQ(opened.size(), 1u);
  // The click hands one URL to the fixture's opened list, built by makerPageUrl from the host and
  // the type.
  EXPECT_EQ(opened[0].toStdString(), makerPageUrl(w->context().host, 5));
  // The page is chosen by the type's code, which is SW40806 for type 5.
  EXPECT_TRUE(opened[0].endsWith("/HOME/default.asp?frompg=SW40806"));
}

TEST_F(MainWindowTest, AWriteFailureOfTheSettingsIsReported) {
  auto w = makeMain(5);
  // A folder at the file's path makes the write on close fail.
  std::filesystem::create_directories(settingsFile());  // a folder where the file should go
  w->show();
  w->close();
  ASSERT_EQ(recorded.log.size(), 1);
  // There is exactly one error, and it names the file.
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_TRUE(recorded.lastText().contains("Tessaro.xml")) << recorded.lastText().toStdString();
}

TEST_F(MainWindowTest, ChangeOfLanguageCallsTheListedWindowsInTheirOrderAndNoOthers) {
  auto w = makeMain(5);
  std::vector<std::string> applied;
  // Registered out of order; the last five keep their start-up texts.
  for (const char* name : {"TFModbusReadRequest_DM1_J1939", "TFBootTCP", "TFParGen", "TFBootCAN", "TFDefine_TPDO",
                           "TFConf_Regs_806", "TFReceive_CAN_Frames", "TFTransmit_CAN_Frames", "TFBootSer", "TFBoot"})
    w->dialogs().add(
        name, [] { return true; }, [&applied, name] { applied.push_back(name); });
  // The call order is the window's own, not the order of registration.
  w->Change_Language();
  EXPECT_EQ(applied, (std::vector<std::string>{"TFParGen", "TFBootCAN", "TFBootTCP", "TFDefine_TPDO",
                                               "TFModbusReadRequest_DM1_J1939"}));
}

// Where every fixed control of the window stands.
TEST_F(MainWindowTest, FixedControlsStandInPlace) {
  auto w = makeMain(5);
  w->show();
  struct Case {
    const char* name;
    QPoint pos;
  } cases[] = {
      {"L_SW_Code", {16, 8}}, {"L_SW_Desc", {16, 42}},   {"Btn_Info", {516, 8}},
      {"Btn_Opz", {574, 8}},  {"Btn_Close", {632, 8}},   {"L_Begin", {16, 84}},
      {"Shape2", {80, 70}},   {"L_Name_Conf", {87, 75}}, {"L_Name_Conf_L2", {87, 88}},
  };
  for (const auto& c : cases) {
    auto* widget = w->findChild<QWidget*>(QLatin1String(c.name));
    ASSERT_NE(widget, nullptr) << c.name;
    EXPECT_EQ(widget->pos(), c.pos) << c.name;
  }
}

// Which entry of the text table each caption, hint and message takes.
TEST_F(MainWindowTest, CaptionsByTextIndex) {
  // writeIndexLanguage and indexText let each caption be compared with the table entry it should
  // take.
  writeIndexLanguage();
  auto w = makeMain(4);
  struct Case {
    const char* name;
    int text;
  } labels[] = {{"L_Begin", 0},    {"L_Step_1", 1},    {"L_Step_2", 2},      {"L_Step_3", 3},
                {"L_Step_4", 4},   {"L_Step_5", 5},    {"L_Step_6", 6},      {"L_Step_7", 7},
                {"L_Step_8", 336}, {"L_Name_Conf", 8}, {"L_Name_Conf_L2", 9}};
  // L_Step_8 takes entry 336, not 8; entry 8 is the no-project caption.
  for (const auto& c : labels) EXPECT_EQ(labelText(w.get(), c.name), indexText(c.text)) << c.name;

  // Entries are not consecutive: the buttons for the other protocols take 334 onward, 591, 592 and
  // 818.
  const Case buttons[] = {
      {"Btn_New", 11},
      {"Btn_Open", 12},
      {"Btn_Prm_Gen", 13},
      {"Btn_Receive_J1939", 14},
      {"Btn_Transmit_J1939", 15},
      {"Btn_Define_Receive_J1939", 16},
      {"Btn_Define_Transmit_J1939", 17},
      {"Btn_CreateBin", 18},
      {"Btn_Modbus_Write_Request", 334},
      {"Btn_Modbus_Read_Request", 335},
      {"Btn_Define_Receive_SDO", 337},
      {"Btn_Define_Transmit_SDO", 338},
      {"Btn_Define_Receive_TPDO", 339},
      {"Btn_Define_Transmit_RPDO", 340},
      {"Btn_Set_SDO_Client", 341},
      {"Btn_Set_NodeGuard", 342},
      {"Btn_CANopen_EDSFile", 343},
      {"Btn_Receive_CAN", 591},
      {"Btn_Transmit_CAN", 592},
      {"Btn_CreateBin_USB", 818},
  };
  for (const auto& c : buttons) EXPECT_EQ(w->button(QLatin1String(c.name))->text(), indexText(c.text)) << c.name;
  const Case hints[] = {{"Btn_Info", 19}, {"Btn_Opz", 20}, {"Btn_Close", 21}};
  // The title-bar buttons carry their texts as tool tips.
  for (const auto& c : hints) EXPECT_EQ(w->button(QLatin1String(c.name))->toolTip(), indexText(c.text)) << c.name;
  // Three captions are not translated.
  EXPECT_EQ(w->button("Btn_Define_Alarms_DM1")->text(), "Define Alarms DM1");
  EXPECT_EQ(w->button("Btn_Modbus_Read_DM1")->text(), "Modbus Read DM1");
  EXPECT_EQ(w->button("Btn_GSD_File")->text(), "GSD File");

  // Without a project a step button answers with text 22.
  w->show();
  QTest::mouseClick(w->button("Btn_Prm_Gen"), Qt::LeftButton);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].text, indexText(22));

  // With a project: text 10 and the name.
  w->setActiveProject("Pump");
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf"), indexText(10));
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf_L2"), "Pump");
}

// Step buttons that read alike ("Define SDO" twice in type 4, "Define J1939"
// twice in the Modbus slave types) keep their texts and are told apart by
// their tool tips; in every product type.
TEST_F(MainWindowTest, StepButtonsThatReadAlikeHaveToolTipsThatTellThemApart) {
  for (ProductType type : kProductTypes) {
    auto w = makeMain(type);
    std::map<QString, std::vector<QPushButton*>> byText;
    for (const auto& step : productInfoOrDefault(type).steps)
      for (const char* b : step) byText[w->button(b)->text()].push_back(w->button(b));
    for (const auto& [text, buttons] : byText) {
      // Only captions shared by two or more buttons need telling apart.
      if (buttons.size() < 2) continue;
      std::set<QString> tips;
      for (QPushButton* b : buttons) {
        EXPECT_FALSE(b->toolTip().isEmpty()) << type << " " << b->objectName().toStdString();
        tips.insert(b->toolTip());
      }
      // There must be as many distinct tips as buttons, so no two buttons with one caption share a
      // tip.
      EXPECT_EQ(tips.size(), buttons.size()) << type << " " << text.toStdString();
    }
  }
  // Type 4 gives its two SDO server buttons the same caption, and their tips start with read or
  // write.
  auto crane = makeMain(4);
  EXPECT_EQ(crane->button("Btn_Define_Receive_SDO")->text(), "Define SDO");
  // The tips open with a short description, so startsWith allows more text after it.
  EXPECT_TRUE(crane->button("Btn_Define_Receive_SDO")->toolTip().startsWith("SDO server, read"));
  EXPECT_TRUE(crane->button("Btn_Define_Transmit_SDO")->toolTip().startsWith("SDO server, write"));
  EXPECT_TRUE(crane->button("Btn_Set_SDO_Client")->toolTip().startsWith("SDO client"));
}

}  // namespace
