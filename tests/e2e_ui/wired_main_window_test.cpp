// The main window wired as the program wires it: the example project is
// opened, "Update Device" compiles it with the real compiler and starts a
// stand-in updater through the real Start_Program; the step buttons open the
// real dialogs; a change of language reaches the dialogs that follow it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "apps/dialog_wiring.hpp"
#include "common/atomic_file.hpp"
#include "compiler/bank.hpp"
#include "descriptors/gsd_writer.hpp"
#include "recording_program.hpp"
#include "shell_test_util.hpp"
#include "tables/ui/pargen_dialog.hpp"
#include "tables/ui/register_mapping_dialog.hpp"
#include "tables/ui/table_dialog.hpp"
#include "uikit/busy.hpp"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

const std::string kSep(1, static_cast<char>(fs::path::preferred_separator));

// Each test gets a copy of the Pump example's table files as the active project and a settings
// file naming it, but no window until start() runs. The window is held in `w`. The dialogs
// registered on it are held in `made`. Messages the program shows are read from `recorded`, which
// ShellFixture supplies.
class WiredMainWindow : public ::testing::Test, public test::ShellFixture {
 protected:
  // bootOptionsMemory() returns state that lives outside the fixture. Resetting it here gives
  // every test the same starting value, whatever an earlier test chose in an update dialog.
  void SetUp() override {
    bootOptionsMemory() = {};
    // Only the table files: banks a developer built into the example stay out.
    fs::create_directories(project);
    // The iterator is not recursive and keeps only .xml files. The project therefore starts with
    // no bin folder content, and a bank found after a click was written by that click.
    for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Pump"))
      if (e.path().extension() == ".xml") fs::copy_file(e.path(), project / e.path().filename());
    writeSettings("Pump");
  }
  // The window is destroyed here, before the fixture's members and its ShellFixture base are torn
  // down. Nothing the window owns then outlives the folders and recorders it uses.
  void TearDown() override { w.reset(); }

  // Type 5 is the default used by most tests. Dialogs are registered after makeMain and before
  // show(), so the window is already wired when it first appears. `made` records what registration
  // created, and later tests compare against it.
  void start(ProductType type = 5) {
    w = makeMain(type);
    ProjectDialogOptions options;
    // The lambda reads `ports` on every call rather than copying it. A test that sets `ports`
    // before start(), as the USB test sets a single "/dev/ttyACM0", sees its own list in the
    // dialog's COM box.
    options.listComPorts = [this] { return ports; };
    made = registerProjectDialogs(*w, options);
    w->show();
  }

  // A stand-in updater that records its arguments and what its last argument
  // (the bank folder) held when it ran.
  void writeUpdater(const std::string& name) {
    // The extra shell line lists the folder given as the last argument into "<program>.bin" beside
    // the program. For example, CAN_40806_Update writes CAN_40806_Update.bin. Errors from ls are
    // dropped, so an absent folder leaves the listing empty and lines() returns no entries.
    test::writeRecordingProgram(folder() / name, "ls \"$last\" > \"$0.bin\" 2>/dev/null\n");
  }
  // The firmware the update dialogs name, in `masterFolder`.
  static void writeFirmware(const fs::path& masterFolder) {
    // Only the path of this file reaches the updater's arguments; its few bytes of content are
    // never compared.
    fs::create_directories(masterFolder);
    std::ofstream(masterFolder / "sim40806.sim") << "firmware";
  }
  // The files read here sit beside the programs in folder(), for example "CAN_40806_Update.args"
  // and "CAN_40806_Update.bin".
  std::vector<std::string> lines(const std::string& file) const { return test::fileLines(folder() / file); }

  // Presses a button of the main window; `onModal` acts on the modal window
  // it opens, which is then closed if still open. Returns the window's object
  // name ("" when none opened), so a wrong or missing dialog never blocks.
  // The build before an update dialog runs off the window thread and the
  // dialog opens when it has ended, so the guard looks again until the dialog
  // is up, or the click has returned and no build runs.
  QString press(const char* button, std::function<void(QWidget*)> onModal = {}) {
    // Stays empty unless the guard finds a modal window other than the busy window, so "" means
    // nothing opened.
    QString seen;
    bool returned = false;
    // Counts guard calls that are scheduled but have not run yet. The wait at the end of press()
    // lasts until this count reaches zero.
    int pending = 0;
    // The guard captures `seen`, `returned`, `pending` and itself by reference, and reschedules
    // itself through the same std::function. For that reason no call may run after press()
    // returns.
    std::function<void()> guard = [&] {
      --pending;
      QWidget* m = QApplication::activeModalWidget();
      // With no modal window, or only the busy window of a build, there is nothing to act on yet.
      // The guard polls again every 10 ms while the click has not returned, or while busy work
      // still runs. Example: Btn_CreateBin shows the busy window, the guard sees it and
      // reschedules, the build ends, the update dialog opens, and the next poll finds it.
      if (!m || m->objectName() == QLatin1String("BusyWindow")) {
        if (!returned || busyWorkRunning()) {
          ++pending;
          QTimer::singleShot(10, w.get(), guard);
        }
        return;
      }
      seen = m->objectName();
      // onModal may already close the window itself, for example by clicking Btn_OK or calling
      // accept.
      if (onModal) onModal(m);
      // Rejecting a window that is still open ends its exec loop. mouseClick can then return, so a
      // wrong or unexpected dialog cannot hang the test.
      if (m->isVisible()) QMetaObject::invokeMethod(m, "reject");
    };
    // The count is raised before the timer is armed. A guard that runs at once can then lower it
    // without the count going below zero.
    ++pending;
    // A zero-delay timer runs as soon as any event loop spins: the modal dialog's exec inside
    // mouseClick, or the wait loop below.
    QTimer::singleShot(0, w.get(), guard);
    // When the button opens a modal dialog, this call does not return until that dialog closes.
    // The guard therefore acts on the dialog from inside this call.
    QTest::mouseClick(w->button(QLatin1String(button)), Qt::LeftButton);
    // From here on, a guard that finds no modal window stops polling unless a build is still
    // running off the window thread.
    returned = true;
    while (pending > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);  // no guard outlives `seen`
    return seen;
  }

  // A file that cannot be read gives an empty vector rather than a failure, so a comparison still
  // yields a readable gtest message.
  std::vector<std::uint8_t> bytes(const fs::path& p) const {
    auto b = readFileBytes(p);
    return b ? std::vector<std::uint8_t>(b->begin(), b->end()) : std::vector<std::uint8_t>{};
  }

  // The default path of the active project, filled in SetUp and replaced wholesale by
  // WiredFrameGateways::useExample.
  fs::path project = folder() / "PROJECTS" / "Pump";
  // The firmware folder under the program folder. writeFirmware fills it, and the update dialogs
  // are expected to name the file in it.
  fs::path master = folder() / "MASTER";
  // Two ports, so a test can choose index 1 and see "COM7" rather than the first entry in the
  // updater's arguments.
  std::vector<std::string> ports{"COM3", "COM7"};
  std::unique_ptr<TFTessaroFirmWare> w;
  ProjectDialogs made;
};

// The first case is type 5, the same as start()'s default, so the registration order seen by the
// other tests is checked here too.
TEST_F(WiredMainWindow, DialogsAreCreatedOnceInStartUpOrderForEachProductType) {
  struct Case {
    ProductType type;
    std::vector<std::string> windows;
  } cases[] = {
      {5,
       {"TFParGen", "TFBootCAN", "TFBootTCP", "TFReceive_J1939_803", "TFTransmit_J1939_803", "TFModbusReadReq_806",
        "TFModbusWriteReq_806"}},
      {2,
       {"TFParGen", "TFBootCAN", "TFModbusWriteRequest", "TFModbusReadRequest", "TFBootTCP", "TFReceive_J1939_803",
        "TFTransmit_J1939_803", "TFDefineDM1_J1939", "TFModbusReadRequest_DM1_J1939"}},
      {0,
       {"TFParGen", "TFReceiveJ1939", "TFTransmitJ1939", "TFDefineRecJ1939", "TFDefineTransJ1939", "TFBootCAN",
        "TFBootTCP"}},
  };
  // Each case builds a fresh window through start(), and `made` is overwritten with that window's
  // registration.
  for (const Case& c : cases) {
    start(c.type);
    EXPECT_EQ(made.windows, c.windows) << c.type;
    // Every window listed by registration must also be found in the window's own dialog registry,
    // so both sides agree on the names.
    for (const auto& window : c.windows) EXPECT_TRUE(w->dialogs().contains(window)) << window;
    EXPECT_TRUE(w->dialogs().updateDevice) << c.type;
    ASSERT_NE(made.parGen, nullptr);
    EXPECT_EQ(made.parGen->productType(), c.type);
    // ParGen must be parented to the main window, not only created, for each product type.
    EXPECT_EQ(made.parGen->parentWidget(), w.get());
    // The window is dropped before the next case, so start() never creates a second set of dialogs
    // beside a live one.
    w.reset();
  }
}

// The click runs the real compiler on the project. The CAN dialog then starts the recording
// program named CAN_40806_Update from the program folder.
TEST_F(WiredMainWindow, UpdateDeviceBuildsTheBanksAndStartsTheCanUpdater) {
  writeUpdater("CAN_40806_Update");
  writeFirmware(master);
  start();
  // Checked first so that banks found later can only come from the click.
  ASSERT_FALSE(fs::exists(project / "bin" / "bank1.bin"));
  // The COM box holds the two entries of `ports`. Index 1 is COM7, and search index 8 appears as
  // "8", the second argument. Next is clicked before Update, in the order a user would take.
  const QString opened = press("Btn_CreateBin", [](QWidget* m) {
    auto* can = qobject_cast<TFBootCAN*>(m);
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can->CB_Com->count(), 2);
    can->CB_Com->setCurrentIndex(1);
    can->CB_CAN_Search->setCurrentIndex(8);
    QTest::mouseClick(can->Btn_Next, Qt::LeftButton);
    QTest::mouseClick(can->Btn_Update, Qt::LeftButton);
  });
  // The dialog seen must be the CAN dialog that registration created, not another window with a
  // similar role.
  EXPECT_EQ(opened, made.update->bootCan->objectName());
  // Any message the program showed would mean the route failed somewhere. Its text is printed when
  // this check fails.
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();

  // The expected order is port, search index, the four steps, firmware path, then the bin folder
  // with a trailing separator. kSep keeps these paths in the platform's form.
  EXPECT_EQ(lines("CAN_40806_Update.args"),
            (std::vector<std::string>{"COM7", "8", "FW", "FR", "PW", "PR", master.string() + kSep + "sim40806.sim",
                                      project.string() + kSep + "bin" + kSep}));
  // The banks were there when the updater ran, and they are the compiler's.
  EXPECT_EQ(lines("CAN_40806_Update.bin"), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  // The same project is built a second time, independently, into a temporary copy without its bin
  // folder. Byte equality then shows that the click wrote exactly what buildAndSave produces.
  TempDir other;
  fs::copy(project, other.path() / "Pump", fs::copy_options::recursive);
  fs::remove_all(other.path() / "Pump" / "bin");
  ASSERT_TRUE(buildAndSave(other.path() / "Pump", 5).ok);
  for (const char* bank : {"bank1.bin", "bank2.bin"})
    EXPECT_EQ(bytes(project / "bin" / bank), bytes(other.path() / "Pump" / "bin" / bank)) << bank;
  // bank1 is expected at exactly 4096 bytes, matching what the production line test asserts.
  EXPECT_EQ(bytes(project / "bin" / "bank1.bin").size(), 4096u);
}

// The USB route is tested with a single port so that the device path in the arguments is
// unambiguous.
TEST_F(WiredMainWindow, UpdateDeviceUsbStartsTheUsbUpdater) {
  writeUpdater("USB_40806_Update");
  writeFirmware(master);
  ports = {"/dev/ttyACM0"};
  start();
  // Update option 0 and read-back are set before Update is pressed. The arguments then carry no
  // search index, only the port, the four steps and the two paths: seven entries against eight for
  // CAN.
  const QString opened = press("Btn_CreateBin_USB", [](QWidget* m) {
    auto* boot = qobject_cast<TFBoot*>(m);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->formType(), TFBoot::Usb);
    boot->CB_Update_Options->setCurrentIndex(0);
    boot->CB_Update_Option_Read_Back->setChecked(true);
    QTest::mouseClick(boot->Btn_Update, Qt::LeftButton);
  });
  // The dialog seen must be the TFBoot instance registered for updates, whose form type was
  // checked as Usb.
  EXPECT_EQ(opened, made.update->boot->objectName());
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_EQ(lines("USB_40806_Update.args"),
            (std::vector<std::string>{"/dev/ttyACM0", "FW", "FR", "PW", "PR", master.string() + kSep + "sim40806.sim",
                                      project.string() + kSep + "bin" + kSep}));
  EXPECT_EQ(lines("USB_40806_Update.bin"), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

// The window is built here with separate program and data folders instead of through start(). The
// project and the settings file are moved into the data folder first, so nothing is left for the
// program folder to supply.
TEST_F(WiredMainWindow, AnInstalledCopyNamesTheFirmwareInTheMasterFolderOfItsDataFolder) {
  // The program's folder holds only the program and the updaters; MASTER,
  // PROJECTS and the settings live in the per-user data folder.
  TempDir data;
  fs::create_directories(data.path() / "PROJECTS");
  fs::rename(project, data.path() / "PROJECTS" / "Pump");
  fs::rename(settingsFile(), data.path() / "Tessaro.xml");
  writeUpdater("CAN_40806_Update");
  writeFirmware(data.path() / "MASTER");
  // The window takes the product type, the program folder and the data folder. The recording
  // updater stays in folder(), the program folder.
  w = std::make_unique<TFTessaroFirmWare>(5, folder(), data.path());
  // Because start() is not used, the shell dialogs are created here before the project dialogs are
  // registered.
  w->createShellDialogs();
  ProjectDialogOptions options;
  options.listComPorts = [this] { return ports; };
  made = registerProjectDialogs(*w, options);
  w->show();
  // The window must resolve MASTER inside the data folder before the update is even attempted.
  ASSERT_EQ(w->context().folders.master, data.path() / "MASTER");

  // No port or search index is chosen, so the arguments show the first port, COM3, and index "0".
  press("Btn_CreateBin", [](QWidget* m) {
    auto* can = qobject_cast<TFBootCAN*>(m);
    ASSERT_NE(can, nullptr);
    QTest::mouseClick(can->Btn_Next, Qt::LeftButton);
    QTest::mouseClick(can->Btn_Update, Qt::LeftButton);
  });
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  const fs::path bin = data.path() / "PROJECTS" / "Pump" / "bin";
  EXPECT_EQ(lines("CAN_40806_Update.args"),
            (std::vector<std::string>{"COM3", "0", "FW", "FR", "PW", "PR",
                                      (data.path() / "MASTER" / "sim40806.sim").string(), bin.string() + kSep}));
  EXPECT_EQ(lines("CAN_40806_Update.bin"), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  // The program folder must gain no MASTER folder of its own during the update.
  EXPECT_FALSE(fs::exists(folder() / "MASTER"));
}

// A cut-off row makes the build fail. The updater is written anyway, so only the failed build can
// explain why it never runs.
TEST_F(WiredMainWindow, ABuildErrorIsShownAndNoUpdaterStarts) {
  writeUpdater("CAN_40806_Update");
  writeFileAtomic(project / "J1939_Receive.xml", std::string("<ReceiveJ1939><row DataPage=\"0\" PGN=</ReceiveJ1939>"));
  // The expected text comes from calling the compiler directly, so the window must show the
  // compiler's own message unchanged.
  const std::string expected = buildAndSave(project, 5).message;
  ASSERT_NE(expected.find("J1939_Receive.xml"), std::string::npos) << expected;

  start();
  // No update dialog opens after a failed build, so press() returns an empty name.
  EXPECT_EQ(press("Btn_CreateBin"), QString());
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_EQ(recorded.log[0].text.toStdString(), expected);
  // The recording program writes its .args file whenever it runs, so the absence of that file
  // shows it was never started.
  EXPECT_FALSE(fs::exists(folder() / "CAN_40806_Update.args"));
  EXPECT_FALSE(fs::exists(project / "bin" / "bank1.bin"));

  // Without a project nothing is built either.
  w->setActiveProject("");
  EXPECT_EQ(press("Btn_CreateBin"), QString());
  EXPECT_EQ(recorded.lastText(), w->context().text(22));
}

// One window serves all cases. Each press opens and closes a dialog, so the cases run one after
// another on the same project.
TEST_F(WiredMainWindow, EveryStepButtonOpensItsDialogOnTheActiveProject) {
  start();
  struct Case {
    const char* button;
    const char* window;
    int column;         // a cell of the first row to compare, 0: none
    const char* value;  // what examples/Pump holds there
  } cases[] = {
      {"Btn_Prm_Gen", "TFParGen", 0, nullptr},
      {"Btn_Receive_J1939", "TFReceive_J1939_803", 2, "0xF004"},
      {"Btn_Transmit_J1939", "TFTransmit_J1939_803", 3, "0xFF10"},
      {"Btn_Modbus_Write_Request", "TFModbusWriteReq_806", 3, "0x0100"},
      {"Btn_Modbus_Read_Request", "TFModbusReadReq_806", 4, "3"},
  };
  for (const Case& c : cases) {
    // Table dialogs are looked up by window name. ParGen has no table cell to compare (column 0)
    // and is held in made.parGen.
    QWidget* expectedWindow = c.column ? static_cast<QWidget*>(made.tables.at(c.window)) : made.parGen;
    QString cell;
    const QString opened = press(c.button, [&](QWidget* m) {
      EXPECT_EQ(m, expectedWindow) << c.button;
      // Row 1 is the first data row; only table dialogs are read, and only when the case names a
      // column.
      if (auto* t = qobject_cast<TableDialog*>(m); t && c.column) cell = t->cell(1, c.column);
    });
    EXPECT_EQ(opened, expectedWindow->objectName()) << c.button;
    if (c.column) {
      EXPECT_EQ(cell.toStdString(), c.value) << c.button;
    }
  }
  auto* parGen = made.parGen;
  // After ParGen has been opened, its file must lie in the active project folder.
  EXPECT_EQ(parGen->parGenFile(), project / "ParGen.xml");
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

// With ParGen.xml removed, the project starts with no DM1 setting, so both DM1 buttons start
// disabled.
TEST_F(WiredMainWindow, SettingsOkInModbusTcpMasterSwitchesTheDm1Buttons) {
  fs::remove(project / "ParGen.xml");
  start(2);
  EXPECT_FALSE(w->button("Btn_Modbus_Read_DM1")->isEnabled());
  // Builds an onModal action that sets the DM1 box and clicks OK. OK closes the dialog itself, so
  // press() has nothing left to reject.
  auto setDm1 = [](bool on) {
    return [on](QWidget* m) {
      auto* box = m->findChild<QCheckBox*>("CB_J1939_Send_DM1");
      ASSERT_NE(box, nullptr);
      box->setChecked(on);
      QTest::mouseClick(m->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
    };
  };
  // The buttons follow the setting only when ParGen is confirmed with OK; the checks after each
  // press show that.
  press("Btn_Prm_Gen", setDm1(true));
  EXPECT_TRUE(w->button("Btn_Modbus_Read_DM1")->isEnabled());
  EXPECT_TRUE(w->button("Btn_Define_Alarms_DM1")->isEnabled());
  press("Btn_Prm_Gen", setDm1(false));
  EXPECT_FALSE(w->button("Btn_Modbus_Read_DM1")->isEnabled());
  EXPECT_FALSE(w->button("Btn_Define_Alarms_DM1")->isEnabled());
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

// Compressor is copied beside Pump, while Pump stays the active project from SetUp.
TEST_F(WiredMainWindow, Dm1ButtonsFollowTheSettingsOfEachProjectOpenedInModbusTcpMaster) {
  // The Pump project has no DM1 setting; the Compressor example sends DM1.
  const fs::path compressor = folder() / "PROJECTS" / "Compressor";
  fs::create_directories(compressor);
  for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Compressor"))
    if (e.path().extension() == ".xml") fs::copy_file(e.path(), compressor / e.path().filename());
  start(2);
  // Both DM1 buttons must always agree; the lambda checks that and returns their shared state.
  auto dm1Buttons = [this] {
    const bool read = w->button("Btn_Modbus_Read_DM1")->isEnabled();
    EXPECT_EQ(w->button("Btn_Define_Alarms_DM1")->isEnabled(), read);
    return read;
  };
  EXPECT_FALSE(dm1Buttons());
  // Opens a project through the open dialog's list. Exactly one exact match must exist, so a wrong
  // name fails here instead of opening something else.
  auto openProject = [this](const QString& name) {
    return press("Btn_Open", [name](QWidget* m) {
      auto* list = m->findChild<QListWidget*>("ListBox1");
      ASSERT_NE(list, nullptr);
      const auto items = list->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1) << name.toStdString();
      list->setCurrentItem(items.front());
      QTest::mouseClick(m->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
    });
  };
  // The open dialog's object name is returned, and the window's project path must switch to the
  // Compressor folder.
  EXPECT_EQ(openProject("Compressor"), "TFOpenConf");
  EXPECT_EQ(w->context().projectPath, compressor);
  EXPECT_TRUE(dm1Buttons());
  // The DM1 windows open on the project now active.
  for (const char* b : {"Btn_Modbus_Read_DM1", "Btn_Define_Alarms_DM1"}) {
    QString firstCell;
    press(b, [&firstCell](QWidget* m) {
      if (auto* t = qobject_cast<TableDialog*>(m)) firstCell = t->cell(1, 1);
    });
    EXPECT_FALSE(firstCell.isEmpty()) << b;
  }
  // Switching back and forth shows the buttons are recomputed on every open, not set once.
  openProject("Pump");
  EXPECT_FALSE(dm1Buttons());
  openProject("Compressor");
  EXPECT_TRUE(dm1Buttons());
  // A new project has no settings yet.
  press("Btn_New", [](QWidget* m) {
    QTest::keyClicks(m->findChild<QLineEdit*>(), "Fresh");
    QTest::mouseClick(m->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
  });
  EXPECT_EQ(w->context().settings.projectName, "Fresh");
  // A fresh project has no DM1 setting, so the buttons go off again even though Compressor was
  // open before.
  EXPECT_FALSE(dm1Buttons());
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

// The Pump folder is refilled with Compressor's files. The active project keeps the name Pump but
// holds DM1-enabled tables.
TEST_F(WiredMainWindow, EveryStepButtonOfModbusTcpMasterOpensItsDialog) {
  fs::remove_all(project);
  fs::create_directories(project);
  for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Compressor"))
    if (e.path().extension() == ".xml") fs::copy_file(e.path(), project / e.path().filename());
  start(2);
  const struct {
    const char* button;
    const char* window;
    const char* firstCell;  // what examples/Compressor holds in row 1, column 1
  } cases[] = {
      {"Btn_Receive_J1939", "TFReceive_J1939_803", "0"},
      {"Btn_Modbus_Write_Request", "TFModbusWriteRequest", "192.168.0.20"},
      {"Btn_Transmit_J1939", "TFTransmit_J1939_803", "6"},
      {"Btn_Modbus_Read_Request", "TFModbusReadRequest", "192.168.0.20"},
      {"Btn_Define_Alarms_DM1", "TFDefineDM1_J1939", "0"},
      {"Btn_Modbus_Read_DM1", "TFModbusReadRequest_DM1_J1939", "192.168.0.20"},
  };
  for (const auto& c : cases) {
    QString cell;
    int positions = 0;
    const QString opened = press(c.button, [&](QWidget* m) {
      auto* t = qobject_cast<TableDialog*>(m);
      ASSERT_NE(t, nullptr) << c.button;
      cell = t->cell(1, 1);
      // Only the TFModbusReadRequest window has its column 9 choices counted; that count depends
      // on the project's DM1 setting.
      if (t->schema().window == "TFModbusReadRequest")
        positions = static_cast<int>(t->schema().columns[9].items.size());
    });
    EXPECT_EQ(opened, c.window) << c.button;
    EXPECT_EQ(cell, c.firstCell) << c.button;
    if (std::string(c.window) == "TFModbusReadRequest") {
      EXPECT_EQ(positions, 1900);  // DM1 sending is on
    }
  }
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

TEST_F(WiredMainWindow, ChangeOfLanguageReachesTheListedDialogsAndTFBootWhenShown) {
  start();
  // The language file is written into folder()/LANGUAGE and loaded explicitly before
  // Change_Language is called.
  const fs::path lng = folder() / "LANGUAGE" / "Test.lng";
  // Each line has the form "STRn = text". The window titles expected below are texts from this
  // file.
  std::ofstream(lng) << "STR37 = Kommunikation\nSTR72 = Empfang J1939\nSTR93 = Senden J1939\n"
                        "STR163 = Update CAN\nSTR249 = Modbus Schreiben\nSTR276 = Modbus Lesen\n"
                        "STR302 = Update TCP\nSTR686 = Update seriell\nSTR784 = Update USB\n";
  ASSERT_TRUE(w->context().texts.Load_Lang_File(lng));
  // Change_Language pushes the loaded texts to the dialogs that follow a change of language.
  w->Change_Language();
  EXPECT_EQ(made.parGen->windowTitle(), "Kommunikation");
  EXPECT_EQ(made.tables.at("TFReceive_J1939_803")->windowTitle(), "Empfang J1939");
  EXPECT_EQ(made.tables.at("TFTransmit_J1939_803")->windowTitle(), "Senden J1939");
  EXPECT_EQ(made.tables.at("TFModbusWriteReq_806")->windowTitle(), "Modbus Schreiben");
  EXPECT_EQ(made.tables.at("TFModbusReadReq_806")->windowTitle(), "Modbus Lesen");
  EXPECT_EQ(made.update->bootCan->windowTitle(), "Update CAN");
  EXPECT_EQ(made.update->bootTcp->windowTitle(), "Update TCP");
  // The serial dialog keeps its start-up texts until the next start ...
  EXPECT_EQ(made.update->bootSer->windowTitle(), "Update Device by Serial");
  made.update->bootSer->show();
  EXPECT_EQ(made.update->bootSer->windowTitle(), "Update Device by Serial");
  made.update->bootSer->hide();
  // ... and TFBoot takes the texts in use each time it is shown.
  EXPECT_EQ(made.update->boot->windowTitle(), "Update Device by USB");
  QString shownTitle;
  EXPECT_EQ(press("Btn_CreateBin_USB", [&shownTitle](QWidget* m) { shownTitle = m->windowTitle(); }),
            made.update->boot->objectName());
  EXPECT_EQ(shownTitle, "Update USB");
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

// The CANopen gateway: its step buttons open its windows on the example
// project, the EDS step writes the file chosen in the save dialog, and
// "Update Device" builds its bank.
class WiredCanopenWindow : public WiredMainWindow {
 protected:
  // The base SetUp is replaced, not extended: the Crane example fills its own folder, and the
  // settings name Crane as the active project. The Pump folder is not created for these tests.
  void SetUp() override {
    bootOptionsMemory() = {};
    fs::create_directories(crane);
    for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Crane"))
      if (e.path().extension() == ".xml") fs::copy_file(e.path(), crane / e.path().filename());
    writeSettings("Crane");
  }
  // Presses the EDS step and answers its save dialog with `file`.
  QString saveEds(const fs::path& file) {
    // The dialog must be a save dialog filtered to .eds. Selecting a full path and then accepting
    // returns that file to the program as the user's choice.
    return press("Btn_CANopen_EDSFile", [file](QWidget* m) {
      auto* save = qobject_cast<QFileDialog*>(m);
      ASSERT_NE(save, nullptr);
      EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
      EXPECT_EQ(save->nameFilters(), QStringList{"Electronic Data Sheet (*.eds)"});
      save->selectFile(QString::fromStdString(file.string()));
      QMetaObject::invokeMethod(save, "accept");
    });
  }
  fs::path crane = folder() / "PROJECTS" / "Crane";
};

// Each step button must open the exact table window registered under its name.
TEST_F(WiredCanopenWindow, StepButtonsOpenTheCanopenWindows) {
  start(4);
  struct Case {
    const char* button;
    const char* window;
  } cases[] = {
      {"Btn_Define_Receive_TPDO", "TFDefine_TPDO"},           {"Btn_Define_Transmit_RPDO", "TFDefine_RPDO"},
      {"Btn_Define_Receive_SDO", "TFDefine_Server_SDO_Read"}, {"Btn_Define_Transmit_SDO", "TFDefine_Server_SDO_Write"},
      {"Btn_Set_SDO_Client", "TFDefine_Client_SDO"},          {"Btn_Set_NodeGuard", "TFDefine_NodeGuard"},
  };
  for (const Case& c : cases) {
    int frames = -1;
    const QString opened = press(c.button, [&](QWidget* m) {
      EXPECT_EQ(m, made.tables.at(c.window)) << c.button;
      // Only windows with a frame list are counted. The server SDO read window lists the 5 frames
      // of the Crane example.
      if (auto* list = m->findChild<QListWidget*>("LB_J1939_Frames")) frames = list->count();
    });
    EXPECT_EQ(opened.toStdString(), c.window);
    if (std::string(c.window) == "TFDefine_Server_SDO_Read") {
      EXPECT_EQ(frames, 5);
    }
  }
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

TEST_F(WiredCanopenWindow, TheEdsStepWritesTheFileChosenInTheSaveDialog) {
  start(4);
  const fs::path file = crane / "Crane.eds";
  // The save dialog's object name is SaveEDS. The written file must match Crane.eds kept in the
  // example byte for byte.
  EXPECT_EQ(saveEds(file), "SaveEDS");
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_EQ(readFileBytes(file), readFileBytes(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Crane" / "Crane.eds"));

  // A server SDO value that is not a number: the message names it and
  // nothing is written.
  writeFileAtomic(crane / "CANopen_Define_Server_SDO_Write.xml",
                  std::string("<DefineSDOServerTraJ1939><row NrPdo=\"1\" Index=\"0x3000\" SubIndex=\"1\" "
                              "Dimension=\"two\"/></DefineSDOServerTraJ1939>"));
  const fs::path other = crane / "Other.eds";
  saveEds(other);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_EQ(
      recorded.lastText().toStdString(),
      "CANopen_Define_Server_SDO_Write.xml, row 1, attribute \"Dimension\": \"two\" is not a valid integer value");
  EXPECT_FALSE(fs::exists(other));
}

// This route uses CAN_40805_Update and sim40805.sim. Its last argument is the bank file itself,
// not a folder with a trailing separator.
TEST_F(WiredCanopenWindow, UpdateDeviceBuildsBankBinAndStartsTheCanUpdater) {
  writeUpdater("CAN_40805_Update");
  fs::create_directories(master);
  std::ofstream(master / "sim40805.sim") << "firmware";
  start(4);
  press("Btn_CreateBin", [](QWidget* m) {
    auto* can = qobject_cast<TFBootCAN*>(m);
    ASSERT_NE(can, nullptr);
    QTest::mouseClick(can->Btn_Next, Qt::LeftButton);
    QTest::mouseClick(can->Btn_Update, Qt::LeftButton);
  });
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  const std::vector<std::string> args = lines("CAN_40805_Update.args");
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args.back(), (crane / "bin" / "bank.bin").string());
  EXPECT_EQ(args.at(args.size() - 2), (master / "sim40805.sim").string());
  // An independent build of a copy without bin must give the same bank.bin as the click did.
  TempDir other;
  fs::copy(crane, other.path() / "Crane", fs::copy_options::recursive);
  fs::remove_all(other.path() / "Crane" / "bin");
  ASSERT_TRUE(buildAndSave(other.path() / "Crane", 4).ok);
  EXPECT_EQ(bytes(crane / "bin" / "bank.bin"), bytes(other.path() / "Crane" / "bin" / "bank.bin"));
}

// The gateways whose frames sit in the tables with byte budget, from their
// example projects (copied into the active project "Pump").
class WiredFrameGateways : public WiredMainWindow {
 protected:
  // The project folder is wiped and recreated with an empty bin folder. After a build, the bin
  // listing therefore holds only what that build wrote, and the project name stays Pump.
  void useExample(const char* name) {
    fs::remove_all(project);
    fs::create_directories(project / "bin");
    for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples" / name))
      if (e.path().extension() == ".xml") fs::copy_file(e.path(), project / e.path().filename());
  }
  // Presses "GSD File" and answers its save dialog with `name` (empty: Cancel).
  QString pressGsd(const std::string& name) {
    // The save dialog must start in the project folder. An empty name returns without accepting,
    // so press() rejects the dialog, which the program sees as Cancel.
    return press("Btn_GSD_File", [&](QWidget* m) {
      auto* save = qobject_cast<QFileDialog*>(m);
      ASSERT_NE(save, nullptr);
      EXPECT_EQ(fs::path(save->directory().absolutePath().toStdString()), project);
      if (name.empty()) return;
      save->selectFile(QString::fromStdString((project / name).string()));
      QMetaObject::invokeMethod(save, "accept");
    });
  }
};

TEST_F(WiredFrameGateways, GsdStepWritesTheFileUnderTheNameTheUserChose) {
  useExample("ProfibusLink");
  start(8);
  // "unit" is given without an extension, and the file is expected as unit.gsd.
  EXPECT_EQ(pressGsd("unit"), "SaveGSD");
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  // The expected text comes from the GSD writer called on the same project folder.
  const std::string expected = gsd::writeGsd(ProjectFolder(project));
  EXPECT_EQ(readFileBytes(project / "unit.gsd"), expected);

  // The same name again: overwrite only after Yes.
  ASSERT_TRUE(writeFileAtomic(project / "unit.gsd", std::string("old")));
  // The queued answer false answers No to the overwrite question, so the old content must stay.
  // The next press answers Yes.
  recorded.answers = {false};
  pressGsd("unit.gsd");
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Question);
  EXPECT_EQ(recorded.log[0].text, "File already exists! Do you want to overwrite the file?");
  EXPECT_EQ(readFileBytes(project / "unit.gsd"), std::string("old"));
  recorded.answers = {true};
  pressGsd("unit.gsd");
  EXPECT_EQ(readFileBytes(project / "unit.gsd"), expected);
  // Cancel writes nothing.
  recorded.log.clear();
  pressGsd("");
  EXPECT_TRUE(recorded.log.isEmpty());
}

// Each case breaks the project in one way. The GSD step must refuse with one error message before
// any save dialog opens.
TEST_F(WiredFrameGateways, GsdStepRefusesBeforeAskingForAName) {
  useExample("ProfibusLink");
  start(8);
  struct Case {
    const char* file;
    const char* content;  // nullptr: removed
    std::string message;
  } const cases[] = {
      {"ParGen.xml", nullptr, w->context().texts[714]},
      {"J1939_Receive.xml", "<ReceiveNMEA2000><row TransportProtocol=\"Y\" NumBytes=\"65\"/></ReceiveNMEA2000>",
       w->context().texts[717]},
      {"J1939_Transmit.xml", nullptr,
       "J1939_Transmit.xml: \"Send J1939 Frames with PROFIBUS\" adds a status module of one bit per transmit frame, "
       "and there is no transmit frame. Add a transmit frame or clear the option."},
  };
  for (const Case& c : cases) {
    // The example is copied afresh for each case, so only that case's change is present.
    useExample("ProfibusLink");
    if (c.content) {
      ASSERT_TRUE(writeFileAtomic(project / c.file, std::string(c.content)));
    } else {
      fs::remove(project / c.file);
    }
    recorded.log.clear();
    // No save dialog opens, so press() returns an empty name.
    EXPECT_EQ(press("Btn_GSD_File"), QString()) << c.file;
    ASSERT_EQ(recorded.log.size(), 1) << c.file;
    EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
    EXPECT_EQ(recorded.log[0].text.toStdString(), c.message);
  }
}

TEST_F(WiredFrameGateways, UpdateDeviceBuildsTheBanksAndOpensTheUpdateDialogOfTheType) {
  struct Case {
    const char* example;
    ProductType type;
    const char* deviceKind;  // written into ParGen.xml when given
    std::vector<std::string> banks;
  } const cases[] = {
      {"EthernetBridge", 3, nullptr, {"bank.bin"}},
      {"ProfibusLink", 8, nullptr, {"bank.bin"}},
      {"EthernetLogger", 9, nullptr, {"bank.bin", "bank_k.bin"}},
      {"EthernetLogger", 9, "0", {"bank.bin", "bank_k.bin"}},
  };
  // SCOPED_TRACE tells the two EthernetLogger cases apart in a failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.example) + (c.deviceKind ? " kind 0" : ""));
    useExample(c.example);
    if (c.deviceKind) {
      auto text = *readFileBytes(project / "ParGen.xml");
      // "<Device_Type>1<" is 15 characters long, so exactly that tag is replaced with the same tag
      // holding 0.
      text.replace(text.find("<Device_Type>1<"), 15, "<Device_Type>0<");
      ASSERT_TRUE(writeFileAtomic(project / "ParGen.xml", text));
    }
    start(c.type);
    const QString opened = press("Btn_CreateBin");
    // Type 8 opens the CAN dialog, an EthernetLogger set to kind 0 opens the serial dialog, and
    // every other case opens the TCP dialog. For example, EthernetLogger with kind 0 is not type
    // 8, so it takes bootSer.
    QDialog* expected = c.type == 8    ? static_cast<QDialog*>(made.update->bootCan)
                        : c.deviceKind ? static_cast<QDialog*>(made.update->bootSer)
                                       : static_cast<QDialog*>(made.update->bootTcp);
    EXPECT_EQ(opened, expected->objectName());
    EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
    std::vector<std::string> written;
    // The directory order is not fixed, so the names are sorted before they are compared with the
    // case's list.
    for (const auto& e : fs::directory_iterator(project / "bin")) written.push_back(e.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.banks);
    // Each bank the compiler builds directly must match the file of the same name that the click
    // wrote.
    const BankSet banks = Build_Bank(ProjectFolder(project), c.type);
    for (const BankFile& b : banks) EXPECT_EQ(bytes(project / "bin" / b.name), b.bytes) << b.name;
    w.reset();
  }
}

TEST_F(WiredFrameGateways, StepButtonsOpenTheFrameTablesOfTheProject) {
  struct Case {
    const char* example;
    ProductType type;
    const char* button;
    const char* window;
    int column;
    const char* value;
  } const cases[] = {
      {"ProfibusLink", 8, "Btn_Receive_J1939", "TFReceive_J1939_Frame_805", 2, "0xF004"},
      {"ProfibusLink", 8, "Btn_Transmit_J1939", "TFTransmit_J1939_Frame_805", 3, "0"},
      {"EthernetBridge", 3, "Btn_Receive_J1939", "TFReceive_J1939_Frame_805", 10, "EEC1 engine speed and torque"},
      {"EthernetLogger", 9, "Btn_Receive_J1939", "TFReceive_J1939_Frame_805", 3, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    useExample(c.example);
    start(c.type);
    QString cell;
    const QString opened = press(c.button, [&](QWidget* m) {
      if (auto* t = qobject_cast<TableDialog*>(m)) cell = t->cell(1, c.column);
    });
    // Checked with count first, so a missing window fails here instead of throwing from at().
    ASSERT_TRUE(made.tables.count(c.window));
    EXPECT_EQ(opened, made.tables.at(c.window)->objectName());
    EXPECT_EQ(cell.toStdString(), c.value);
    EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
    w.reset();
  }
}

// The Modbus slave gateways from their example projects: the step buttons
// open the J1939 tables and the register mappings of the project, and
// "Update Device" writes the banks of the type and opens its route.
TEST_F(WiredFrameGateways, ModbusSlavesOpenTheirTablesAndMappingsAndUpdate) {
  struct Step {
    const char* button;
    const char* window;
    int frames;  // mapping windows: frames listed; tables: -1
  };
  struct Case {
    const char* example;
    ProductType type;
    std::vector<Step> steps;
    std::vector<std::string> banks;
  } const cases[] = {
      {"EngineMonitor",
       0,
       {{"Btn_Receive_J1939", "TFReceiveJ1939", -1},
        {"Btn_Define_Receive_J1939", "TFDefineRecJ1939", 6},
        {"Btn_Transmit_J1939", "TFTransmitJ1939", -1},
        {"Btn_Define_Transmit_J1939", "TFDefineTransJ1939", 2}},
       {"bank.bin"}},
      {"GensetTcp",
       7,
       {{"Btn_Receive_J1939", "TFReceiveJ1939", -1},
        {"Btn_Define_Receive_J1939", "TFDefineRecJ1939", 6},
        {"Btn_Transmit_J1939", "TFTransmit_J1939_Frame_Atmel_808", -1},
        {"Btn_Define_Transmit_J1939", "TFDefineTransJ1939", 2}},
       {"bank.bin", "bank_data.bin", "bank_pg.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    useExample(c.example);
    start(c.type);
    for (const Step& s : c.steps) {
      int frames = -1;
      QString firstCell;
      const QString opened = press(s.button, [&](QWidget* m) {
        // Mapping windows report how many frames their mapping holds. Tables must instead show a
        // non-empty first cell, and their frame count stays at -1.
        if (auto* mapping = qobject_cast<RegisterMappingDialog*>(m)) frames = mapping->mapping().frameCount();
        if (auto* t = qobject_cast<TableDialog*>(m)) firstCell = t->cell(1, 1);
      });
      EXPECT_EQ(opened, s.window) << s.button;
      EXPECT_EQ(frames, s.frames) << s.button;
      if (s.frames < 0) {
        EXPECT_FALSE(firstCell.isEmpty()) << s.button;
      }
    }
    // Type 0 opens the CAN dialog and type 7 opens the serial dialog after the banks are built.
    const QDialog* route =
        c.type == 0 ? static_cast<QDialog*>(made.update->bootCan) : static_cast<QDialog*>(made.update->bootSer);
    EXPECT_EQ(press("Btn_CreateBin"), route->objectName());
    EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(project / "bin")) written.push_back(e.path().filename().string());
    // GensetTcp must write three banks and EngineMonitor one; the sorted list has to match
    // exactly.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.banks);
    w.reset();
  }
}

}  // namespace
}  // namespace tessaro
