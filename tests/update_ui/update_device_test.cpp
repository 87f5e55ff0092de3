// "Update Device" from the build to the updater's command line, with a
// stand-in updater that records the arguments it was started with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <fstream>

#include "common/atomic_file.hpp"
#include "compiler/bank.hpp"
#include "platform/process_start.hpp"
#include "poll_until.hpp"
#include "process_events.hpp"
#include "recording_program.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"
#include "update/netloader.hpp"
#include "update/ui/update_device_ui.hpp"
#include "update_fakes.hpp"

namespace tessaro {
namespace {

// Fixture for the whole "Update Device" flow. Each test gets a fresh temporary folder with a
// MASTER firmware folder and a project made of the Pump example's .xml files. Messages go into
// recorded, so tests can assert on what the user would have been told.
class UpdateDeviceFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown unhooks this again, because recorded dies with the fixture.
    setMessages(&recorded);
    // Clears the remembered boot options so one test's selections cannot carry over into the next.
    bootOptionsMemory() = {};
    std::filesystem::create_directories(master);
    std::filesystem::create_directories(project);
    test::writeUpdaterFiles(dir.path() / "unused", master);  // the firmware files; each test writes its updater
    // Only the .xml files are copied, so the project starts without a bin folder and the build has
    // to create the banks.
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Pump"))
      if (e.path().extension() == ".xml") std::filesystem::copy_file(e.path(), project / e.path().filename());
  }
  void TearDown() override { setMessages(nullptr); }

  // projectPath and listComPorts read the fixture's members at call time, so a test that reassigns
  // project or ports after this call is still seen by the dialogs.
  UpdateDialogContext context(ProductType type) {
    UpdateDialogContext c;
    c.type = type;
    c.swCode = QString::fromLatin1(productInfoOrDefault(type).swCode);
    c.programFolder = dir.path();
    c.projectPath = [this] { return project; };
    c.startProgram = [](const std::string& program, const std::string& commandLine) {
      // startProgram really starts the program, which is why the recording scripts leave .args
      // files behind.
      Start_Program(program, commandLine, false);
    };
    c.listComPorts = [this] { return ports; };
    return c;
  }

  // The compiler on the copy of the example project.
  UpdateDeviceSteps buildingSteps() {
    UpdateDeviceSteps s;
    // Every call is counted in builds. It always builds for type 5, whatever type the context has.
    // A null result means success; a string is the error message the flow shows.
    s.build = [this]() -> std::optional<std::string> {
      ++builds;
      const BuildOutcome out = buildAndSave(project, 5);
      if (out.ok) return std::nullopt;
      return out.message;
    };
    return s;
  }

  // "Update Device" to its end, which comes in a slot after the call returned.
  static UpdateDialog updateDevice(int board, UpdateDialogSet& dialogs, const UpdateDeviceSteps& steps) {
    // The result is held in a shared_ptr because the callback runs in a slot after Update_Device
    // has returned. If it never comes, the EXPECT fails and None is returned.
    auto opened = std::make_shared<std::optional<UpdateDialog>>();
    Update_Device(nullptr, board, dialogs, steps, [opened](UpdateDialog d) { *opened = d; });
    EXPECT_TRUE(test::processEventsUntil([&] { return opened->has_value(); }));
    return opened->value_or(UpdateDialog::None);
  }

  TempDir dir;
  std::filesystem::path master = dir.path() / "MASTER";
  std::filesystem::path project = dir.path() / "PROJECTS" / "Pump";
  RecordingMessages recorded;
  std::vector<std::string> ports{"COM3", "COM7"};
  int builds = 0;
};

// Type 5 on board 0 routes over CAN. The ports are "COM3" and "COM7", so index 1 yields "COM7",
// and search index 8 yields the "8" argument.
TEST_F(UpdateDeviceFlow, CanRouteStartsTheUpdaterWithTheExactArguments) {
  test::writeRecordingProgram(dir.path() / "CAN_40806_Update");
  UpdateDialogSet dialogs(context(5), nullptr);
  // The clicks are queued with a zero timer so that they run inside exec()'s own event loop while
  // the dialog is modal. reject() then ends exec() and lets the flow finish.
  dialogs.showModal = [](QDialog* d) {
    auto* can = qobject_cast<TFBootCAN*>(d);
    ASSERT_NE(can, nullptr);
    QTimer::singleShot(0, can, [can] {
      can->CB_Com->setCurrentIndex(1);
      can->CB_CAN_Search->setCurrentIndex(8);
      QTest::mouseClick(can->Btn_Next, Qt::LeftButton);
      QTest::mouseClick(can->Btn_Update, Qt::LeftButton);
      can->reject();
    });
    d->exec();
  };
  EXPECT_EQ(updateDevice(0, dialogs, buildingSteps()), UpdateDialog::BootCAN);
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(std::filesystem::exists(project / "bin" / "bank1.bin"));
  // Expected paths use the native separator so that the test holds on every platform. The bank
  // folder argument ends with a separator.
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(test::fileLines(dir.path() / "CAN_40806_Update.args"),
            (std::vector<std::string>{"COM7", "8", "FW", "FR", "PW", "PR", master.string() + sep + "sim40806.sim",
                                      project.string() + sep + "bin" + sep}));
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_F(UpdateDeviceFlow, UsbRouteStartsTheUsbUpdater) {
  test::writeRecordingProgram(dir.path() / "USB_40806_Update");
  // With a single port in the list the USB dialog's default selection is that port, so no combo
  // box needs setting.
  ports = {"/dev/ttyACM0"};
  UpdateDialogSet dialogs(context(5), nullptr);
  dialogs.showModal = [](QDialog* d) {
    auto* boot = qobject_cast<TFBoot*>(d);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->formType(), TFBoot::Usb);
    QTimer::singleShot(0, boot, [boot] {
      boot->CB_Update_Options->setCurrentIndex(0);
      boot->CB_Update_Option_Read_Back->setChecked(true);
      QTest::mouseClick(boot->Btn_Update, Qt::LeftButton);
      boot->reject();
    });
    d->exec();
  };
  // Board 1 selects the USB route for the same type 5.
  EXPECT_EQ(updateDevice(1, dialogs, buildingSteps()), UpdateDialog::BootUSB);
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(test::fileLines(dir.path() / "USB_40806_Update.args"),
            (std::vector<std::string>{"/dev/ttyACM0", "FW", "FR", "PW", "PR", master.string() + sep + "sim40806.sim",
                                      project.string() + sep + "bin" + sep}));
}

// Three failures run in turn on the same dialogs. Each one must end with None, record exactly one
// message and never show a dialog or start the updater.
TEST_F(UpdateDeviceFlow, AFailedBuildOrBankWriteStopsTheFlow) {
  test::writeRecordingProgram(dir.path() / "CAN_40806_Update");
  UpdateDialogSet dialogs(context(5), nullptr);
  int shown = 0;
  dialogs.showModal = [&](QDialog*) { ++shown; };

  UpdateDeviceSteps failing;
  // The build's error text must reach the user unchanged.
  failing.build = [] { return std::optional<std::string>("Error in row 3: !! bad PGN"); };
  EXPECT_EQ(updateDevice(0, dialogs, failing), UpdateDialog::None);
  EXPECT_EQ(recorded.lastText(), "Error in row 3: !! bad PGN");

  // A build that throws is a failed build too, never a finished one.
  UpdateDeviceSteps throwing;
  throwing.build = []() -> std::optional<std::string> { throw std::runtime_error("no memory for the image"); };
  EXPECT_EQ(updateDevice(0, dialogs, throwing), UpdateDialog::None);
  EXPECT_EQ(recorded.lastText(), "no memory for the image");

  // The bank folder cannot be written (a file stands where bin should be).
  writeFileAtomic(project / "bin", std::string("not a folder"));
  EXPECT_EQ(updateDevice(0, dialogs, buildingSteps()), UpdateDialog::None);
  // One message for each of the three failures.
  EXPECT_EQ(recorded.log.size(), 3);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(test::fileLines(dir.path() / "CAN_40806_Update.args").empty());
}

// A build that takes a while: the windows go on painting, and a busy window
// says that the configuration is being built until the build has ended.
TEST_F(UpdateDeviceFlow, ALongBuildShowsThatItIsWorking) {
  UpdateDialogSet dialogs(context(5), nullptr);
  int shown = 0;
  dialogs.showModal = [&](QDialog*) { ++shown; };
  // seen is atomic because the timer's slot writes it while the build lambda polls it.
  std::atomic<bool> seen{false};
  QString label;
  QTimer watch;
  // Polls the top-level windows every 20 ms. It keeps the text of the busy window's first label,
  // and a snapshot is taken only the first time the window is seen.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "BusyWindow" && w->isVisible()) {
        label = w->findChild<QLabel*>()->text();
        if (!seen) saveSnapshot(w, "BusyWindow_build");
        seen = true;
      }
  });
  watch.start(20);
  UpdateDeviceSteps slow;
  slow.build = [&]() -> std::optional<std::string> {
    // Runs until the window thread has seen the busy window (a guard, not a timing check).
    test::pollUntil([&] { return seen.load(); });
    return std::nullopt;
  };
  // The build only returns once the busy window was seen, so the label check cannot pass by luck
  // of timing.
  EXPECT_EQ(updateDevice(0, dialogs, slow), UpdateDialog::BootCAN);
  EXPECT_TRUE(seen);
  EXPECT_EQ(label, "Building the configuration...");
  // After a long build the route dialog is still opened, exactly once.
  EXPECT_EQ(shown, 1);
  // The busy window must be gone once the flow has ended.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "BusyWindow");
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_F(UpdateDeviceFlow, DialogPerProductTypeAndVariant) {
  // deviceType decides types 7 and 9. "1" gives the TCP route, and "0" or a missing ParGen.xml
  // gives the serial one. The other types ignore it.
  struct Case {
    ProductType type;
    int board;
    const char* deviceType;  // ParGen.xml's Device_Type, nullptr: no file
    UpdateDialog dialog;
  } cases[] = {
      {0, 1, nullptr, UpdateDialog::BootUSB}, {4, 0, nullptr, UpdateDialog::BootCAN},
      {2, 0, nullptr, UpdateDialog::BootTCP}, {10, 0, nullptr, UpdateDialog::BootEthernet},
      {7, 0, "1", UpdateDialog::BootTCP},     {7, 0, "0", UpdateDialog::BootSer},
      {9, 0, "1", UpdateDialog::BootTCP},     {9, 0, nullptr, UpdateDialog::BootSer},
  };
  for (const Case& c : cases) {
    // Removed first, so a file from the previous case cannot decide the route of this one.
    std::filesystem::remove(project / "ParGen.xml");
    if (c.deviceType)
      writeFileAtomic(project / "ParGen.xml",
                      "<ParGen><Device_Type>" + std::string(c.deviceType) + "</Device_Type></ParGen>");
    UpdateDialogSet dialogs(context(c.type), nullptr);
    QDialog* shown = nullptr;
    dialogs.showModal = [&](QDialog* d) { shown = d; };
    UpdateDeviceSteps steps;
    // A build that always succeeds, so only the routing is under test.
    steps.build = [] { return std::nullopt; };
    EXPECT_EQ(updateDevice(c.board, dialogs, steps), c.dialog) << c.type;
    // Checks that the very dialog object held by the set was the one shown, not just one of the
    // right kind.
    EXPECT_EQ(shown, dialogs.dialog(c.dialog)) << c.type;
  }
}

// The Modbus slave gateways build their example projects into the bank files
// of their type and open the update dialog of their route.
TEST_F(UpdateDeviceFlow, SlaveGatewaysBuildTheirBanksAndOpenTheirRoute) {
  struct Case {
    ProductType type;
    int board;
    const char* example;
    const char* deviceType;  // replaces Device_Type in ParGen.xml; nullptr: as the example has it
    UpdateDialog dialog;
    std::vector<std::pair<const char*, std::uintmax_t>> banks;
  } cases[] = {
      {0, 0, "EngineMonitor", nullptr, UpdateDialog::BootCAN, {{"bank.bin", 2048 + 16 * 8 + 12 * 20}}},
      {0, 1, "EngineMonitor", nullptr, UpdateDialog::BootUSB, {{"bank.bin", 2048 + 16 * 8 + 12 * 20}}},
      {1, 0, "EngineMonitor", nullptr, UpdateDialog::BootTCP, {{"bank.bin", 83968}}},
      {7,
       0,
       "GensetTcp",
       nullptr,
       UpdateDialog::BootSer,
       {{"bank_pg.bin", 3000}, {"bank_data.bin", 65535}, {"bank.bin", 83968}}},
      {7,
       0,
       "GensetTcp",
       "1",
       UpdateDialog::BootTCP,
       {{"bank_pg.bin", 3000}, {"bank_data.bin", 65535}, {"bank.bin", 83968}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.example);
    // Each case gets its own project folder, Slave1, Slave2 and so on, so no bank left by an
    // earlier case can satisfy the size checks. context() reads project at call time, so the
    // dialogs see the new folder.
    project = dir.path() / "PROJECTS" / ("Slave" + std::to_string(++n));
    std::filesystem::copy(std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / c.example, project,
                          std::filesystem::copy_options::recursive);
    if (c.deviceType) {
      // The examples are expected to hold Device_Type 0. It is replaced in place, so the rest of
      // the example's settings stay as they are.
      std::string settings = *readFileBytes(project / "ParGen.xml");
      const std::string from = "<Device_Type>0</Device_Type>";
      settings.replace(settings.find(from), from.size(),
                       "<Device_Type>" + std::string(c.deviceType) + "</Device_Type>");
      writeFileAtomic(project / "ParGen.xml", settings);
    }
    UpdateDialogSet dialogs(context(c.type), nullptr);
    QDialog* shown = nullptr;
    dialogs.showModal = [&](QDialog* d) { shown = d; };
    UpdateDeviceSteps steps;
    // c is captured by reference. That holds because the lambda is only used within this iteration
    // of the loop.
    steps.build = [this, &c]() -> std::optional<std::string> {
      const BuildOutcome out = buildAndSave(project, c.type);
      if (out.ok) return std::nullopt;
      return out.message;
    };
    EXPECT_EQ(updateDevice(c.board, dialogs, steps), c.dialog);
    EXPECT_EQ(shown, dialogs.dialog(c.dialog));
    // Every listed bank must exist with exactly its size. Type 7 produces three bank files, the
    // others one.
    for (const auto& [name, size] : c.banks) {
      ASSERT_TRUE(std::filesystem::exists(project / "bin" / name)) << name;
      EXPECT_EQ(std::filesystem::file_size(project / "bin" / name), size) << name;
    }
    // recorded collects messages over all cases, so a message from any earlier case fails here
    // too.
    EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  }
}

TEST_F(UpdateDeviceFlow, ModbusTcpMasterBuildsItsBanksAndHandsThemToNetLoader) {
  // The Compressor example in place of the Pump.
  std::filesystem::remove_all(project);
  std::filesystem::create_directories(project);
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Compressor"))
    if (e.path().extension() == ".xml") std::filesystem::copy_file(e.path(), project / e.path().filename());
  test::writeRecordingProgram(dir.path() / "NetLoader");
  test::FakeNetwork net;
  UpdateDialogContext c = context(2);
  // The fake network stands in for the ping, so the Ping click needs no device.
  c.echo = net.echo();
  c.clock = net.clock();
  c.lastIpAddress = [] { return std::string("192.168.0.10"); };
  // Storing the address is a no-op, so the test leaves no remembered address behind.
  c.setLastIpAddress = [](const std::string&) {};
  UpdateDialogSet dialogs(c, nullptr);
  dialogs.showModal = [](QDialog* d) {
    auto* tcp = qobject_cast<TFBootTCP*>(d);
    ASSERT_NE(tcp, nullptr);
    QTimer::singleShot(0, tcp, [tcp] {
      // Ping, Next and Update are clicked in the order the dialog's pages need.
      QTest::mouseClick(tcp->Btn_Ping, Qt::LeftButton);
      QTest::mouseClick(tcp->Btn_Next, Qt::LeftButton);
      QTest::mouseClick(tcp->Btn_Update, Qt::LeftButton);
      tcp->reject();
    });
    d->exec();
  };
  UpdateDeviceSteps steps;
  steps.build = [this]() -> std::optional<std::string> {
    const BuildOutcome out = buildAndSave(project, 2);
    if (out.ok) return std::nullopt;
    return out.message;
  };
  EXPECT_EQ(updateDevice(0, dialogs, steps), UpdateDialog::BootTCP);
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_EQ(std::filesystem::file_size(project / "bin" / "bank1.bin"), 32768u);
  EXPECT_EQ(std::filesystem::file_size(project / "bin" / "bank2.bin"), 34816u);
  // NetLoader was started with its parameter file only, and that file names
  // the firmware and both banks just built, each at its device address.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NetLoader.args"));
  EXPECT_TRUE(test::fileLines(dir.path() / "NetLoader.args").empty());
  const std::string xml = readFileBytes(dir.path() / "NetLoader.xml").value_or("");
  // The whole file must equal the writer's output for all four options. The fragment checks below
  // then show which part went missing when it does not.
  EXPECT_EQ(xml, netLoaderXml(2, UpdateFolders::native(dir.path(), project, master), "192.168.0.10",
                              {true, true, true, true}, NetLoaderWriter::BootTCP));
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const std::string title = "<Title>Tarvex - SW40803 Ethernet Update</Title>";
  for (const std::string& named :
       {title, std::string("<IP_Address_Dev>192.168.0.10</IP_Address_Dev>"),
        "<Ope_FileName>" + master.string() + sep + "sim40803.sim</Ope_FileName>",
        "<Ope_FileName>" + project.string() + sep + "bin" + sep + "bank1.bin</Ope_FileName><Ope_Start_Address>0x68000",
        "<Ope_FileName>" + project.string() + sep + "bin" + sep + "bank2.bin</Ope_FileName><Ope_Start_Address>0x58000"})
    EXPECT_NE(xml.find(named), std::string::npos) << named << "\n" << xml;
}

// The J1939 / CAN gateways: "Update Device" builds bank.bin from the
// project and opens the dialog of the route, which starts its updater on it.
TEST_F(UpdateDeviceFlow, CanGatewaysBuildTheirBankAndStartTheirUpdater) {
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  // Every case uses the same project path, so the bank path is built once before the loop.
  const std::string bank = project.string() + sep + "bin" + sep + "bank.bin";
  struct Case {
    ProductType type;
    int board;
    // With no example the project is an empty folder. Type 1006 must still build a bank of 2048
    // bytes from it.
    const char* example;  // copied into the project; nullptr: no table file at all
    const char* updater;
    std::vector<std::string> arguments;
    std::size_t bankSize;
  } cases[] = {
      {6,
       0,
       "Hoist",
       "CAN_40807_Update",
       {"COM7", "8", "FW", "FR", "PW", "PR", master.string() + sep + "sim40807.sim", bank},
       18520},
      {6,
       1,
       "Hoist",
       "USB_40807_Update",
       {"\\\\.\\COM7", "FW", "FR", "PW", "PR", master.string() + sep + "sim40807.sim", bank},
       18520},
      {1006,
       0,
       nullptr,
       "CAN_QRT001_Update",
       {"COM7", "8", "FW", "FR", "PW", "PR", master.string() + sep + "simQRT001.sim", bank},
       2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.updater);
    // The folder is emptied for each case, so the bank checked below is the one this case built.
    std::filesystem::remove_all(project);
    std::filesystem::create_directories(project);
    if (c.example)
      for (const auto& e :
           std::filesystem::directory_iterator(std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / c.example))
        if (e.path().extension() == ".xml") std::filesystem::copy_file(e.path(), project / e.path().filename());
    test::writeRecordingProgram(dir.path() / c.updater);
    UpdateDialogSet dialogs(context(c.type), nullptr);
    dialogs.showModal = [](QDialog* d) {
      QTimer::singleShot(0, d, [d] {
        // One lambda serves both routes. The cast decides which controls to set, and reject() runs
        // for either.
        if (auto* can = qobject_cast<TFBootCAN*>(d)) {
          can->CB_Com->setCurrentIndex(1);
          can->CB_CAN_Search->setCurrentIndex(8);
          QTest::mouseClick(can->Btn_Next, Qt::LeftButton);
          QTest::mouseClick(can->Btn_Update, Qt::LeftButton);
        } else if (auto* usb = qobject_cast<TFBoot*>(d)) {
          usb->CB_COM_Port->setCurrentIndex(1);
          usb->CB_Update_Options->setCurrentIndex(0);
          usb->CB_Update_Option_Read_Back->setChecked(true);
          QTest::mouseClick(usb->Btn_Update, Qt::LeftButton);
        }
        d->reject();
      });
      d->exec();
    };
    UpdateDeviceSteps steps;
    // The type is copied rather than c captured, so the lambda holds its own value.
    const ProductType type = c.type;
    steps.build = [this, type]() -> std::optional<std::string> {
      const BuildOutcome out = buildAndSave(project, type);
      if (out.ok) return std::nullopt;
      return out.message;
    };
    // The board alone picks the route here: board 1 goes to USB and board 0 to CAN.
    EXPECT_EQ(updateDevice(c.board, dialogs, steps), c.board ? UpdateDialog::BootUSB : UpdateDialog::BootCAN);
    EXPECT_EQ(std::filesystem::file_size(bank), c.bankSize);
    EXPECT_EQ(test::fileLines(dir.path() / (std::string(c.updater) + ".args")), c.arguments);
    EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  }
}

// Type 10 goes over Ethernet: after the build its dialog pings the device and
// writes NetLoader.xml naming the bank just built, then starts NetLoader.
TEST_F(UpdateDeviceFlow, EthernetGatewayWritesNetLoaderXmlForItsBank) {
  std::filesystem::remove_all(project);
  std::filesystem::create_directories(project);
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Winch"))
    if (e.path().extension() == ".xml") std::filesystem::copy_file(e.path(), project / e.path().filename());
  test::writeRecordingProgram(dir.path() / "NetLoader");
  test::FakeNetwork net;
  UpdateDialogContext ctx = context(10);
  ctx.echo = net.echo();
  ctx.clock = net.clock();
  ctx.lastIpAddress = [] { return std::string("192.168.1.50"); };
  std::vector<std::pair<std::string, std::string>> starts;
  // Starting is only recorded, so NetLoader never runs. The dialog still writes NetLoader.xml into
  // the program folder.
  ctx.startProgram = [&](const std::string& program, const std::string& line) { starts.emplace_back(program, line); };
  UpdateDialogSet dialogs(ctx, nullptr);
  dialogs.showModal = [](QDialog* d) {
    auto* boot = qobject_cast<TFBoot*>(d);
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->formType(), TFBoot::Ethernet);
    QTimer::singleShot(0, boot, [boot] {
      boot->CB_Update_Options->setCurrentIndex(2);  // the configuration only
      boot->CB_Update_Option_Read_Back->setChecked(false);
      QTest::mouseClick(boot->Btn_Update, Qt::LeftButton);
      boot->reject();
    });
    d->exec();
  };
  UpdateDeviceSteps steps;
  steps.build = [this]() -> std::optional<std::string> {
    const BuildOutcome out = buildAndSave(project, 10);
    if (out.ok) return std::nullopt;
    return out.message;
  };
  EXPECT_EQ(updateDevice(0, dialogs, steps), UpdateDialog::BootEthernet);
  EXPECT_EQ(std::filesystem::file_size(project / "bin" / "bank.bin"), 34816u);
  ASSERT_EQ(starts.size(), 1u);
  // Only the start of the file name is checked, so a platform suffix after "NetLoader" is allowed.
  EXPECT_EQ(std::filesystem::path(starts[0].first).filename().string().rfind("NetLoader", 0), 0u) << starts[0].first;
  // NetLoader takes all it needs from NetLoader.xml, so its command line is empty.
  EXPECT_EQ(starts[0].second, "");
  const auto xml = readFileBytes(dir.path() / "NetLoader.xml");
  ASSERT_TRUE(xml);
  // The folders are given without the master folder, and the options come from the same entry
  // index and read-back setting the test picks in the dialog.
  EXPECT_EQ(xml, netLoaderXml(10, UpdateFolders::native(dir.path(), project), "192.168.1.50",
                              *optionsFromEntry(2, false), NetLoaderWriter::BootEthernet));
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  for (const std::string& part : std::vector<std::string>{
           "<Title>Tarvex - SW40811 Ethernet Update</Title>", "<IP_Address_Dev>192.168.1.50</IP_Address_Dev>",
           "<Ope_FileName>" + project.string() + sep + "bin" + sep + "bank.bin</Ope_FileName>",
           "<Ope_Start_Address>0x60000</Ope_Start_Address>"})
    EXPECT_NE(xml->find(part), std::string::npos) << part << "\n" << *xml;
  EXPECT_EQ(xml->find("Sim40811.sim"), std::string::npos);  // no firmware operation
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
}

TEST_F(UpdateDeviceFlow, ModuleCheckOfType8RunsBeforeTheBuild) {
  UpdateDialogSet dialogs(context(8), nullptr);
  // The dialog closes at once; only which dialog is opened counts.
  dialogs.showModal = [](QDialog*) {};
  UpdateDeviceSteps steps = buildingSteps();
  // The module check runs before the build, so its refusal must leave builds at 0 and open
  // nothing.
  steps.checkModules = [] { return false; };
  EXPECT_EQ(updateDevice(0, dialogs, steps), UpdateDialog::None);
  EXPECT_EQ(builds, 0);
  // The same dialogs and steps are reused; the passing check lets the build and the CAN dialog go
  // ahead.
  steps.checkModules = [] { return true; };
  EXPECT_EQ(updateDevice(0, dialogs, steps), UpdateDialog::BootCAN);
  EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace tessaro
