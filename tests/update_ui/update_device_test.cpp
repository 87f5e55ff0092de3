// "Update Device" from the build to the updater's command line, with a
// stand-in updater that records the arguments it was started with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "common/atomic_file.hpp"
#include "compiler/bank.hpp"
#include "platform/process_start.hpp"
#include "temp_dir.hpp"
#include "test_support.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"
#include "update/ui/update_device_ui.hpp"

namespace tessaro {
namespace {

class UpdateDeviceFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    setMessages(&recorded);
    bootOptionsMemory() = {};
    std::filesystem::create_directories(master);
    std::filesystem::create_directories(project);
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(TESSARO_SOURCE_DIR) / "examples" / "Pump"))
      if (e.path().extension() == ".xml") std::filesystem::copy_file(e.path(), project / e.path().filename());
  }
  void TearDown() override { setMessages(nullptr); }

  UpdateDialogContext context(ProductType type) {
    UpdateDialogContext c;
    c.type = type;
    c.swCode = QString::fromLatin1(productInfoOrDefault(type).swCode);
    c.programFolder = dir.path();
    c.projectPath = [this] { return project; };
    c.startProgram = [](const std::string& program, const std::string& commandLine) {
      Start_Program(program, commandLine, false);
    };
    c.listComPorts = [this] { return ports; };
    return c;
  }

  // The compiler on the copy of the example project.
  UpdateDeviceSteps buildingSteps() {
    UpdateDeviceSteps s;
    s.build = [this]() -> std::optional<std::string> {
      ++builds;
      const BuildOutcome out = buildAndSave(project, 5);
      if (out.ok) return std::nullopt;
      return out.message;
    };
    return s;
  }

  TempDir dir;
  std::filesystem::path master = dir.path() / "MASTER";
  std::filesystem::path project = dir.path() / "PROJECTS" / "Pump";
  RecordingMessages recorded;
  std::vector<std::string> ports{"COM3", "COM7"};
  int builds = 0;
};

TEST_F(UpdateDeviceFlow, CanRouteStartsTheUpdaterWithTheExactArguments) {
  test::writeRecordingUpdater(dir.path(), "CAN_40806_Update");
  UpdateDialogSet dialogs(context(5), nullptr);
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
  EXPECT_EQ(Update_Device(nullptr, 0, dialogs, buildingSteps()), UpdateDialog::BootCAN);
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(std::filesystem::exists(project / "bin" / "bank1.bin"));
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(test::recordedArguments(dir.path(), "CAN_40806_Update"),
            (std::vector<std::string>{"COM7", "8", "FW", "FR", "PW", "PR",
                                      master.string() + sep + "sim40806.sim",
                                      project.string() + sep + "bin" + sep}));
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_F(UpdateDeviceFlow, UsbRouteStartsTheUsbUpdater) {
  test::writeRecordingUpdater(dir.path(), "USB_40806_Update");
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
  EXPECT_EQ(Update_Device(nullptr, 1, dialogs, buildingSteps()), UpdateDialog::BootUSB);
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(test::recordedArguments(dir.path(), "USB_40806_Update"),
            (std::vector<std::string>{"/dev/ttyACM0", "FW", "FR", "PW", "PR",
                                      master.string() + sep + "sim40806.sim",
                                      project.string() + sep + "bin" + sep}));
}

TEST_F(UpdateDeviceFlow, AFailedBuildOrBankWriteStopsTheFlow) {
  test::writeRecordingUpdater(dir.path(), "CAN_40806_Update");
  UpdateDialogSet dialogs(context(5), nullptr);
  int shown = 0;
  dialogs.showModal = [&](QDialog*) { ++shown; };

  UpdateDeviceSteps failing;
  failing.build = [] { return std::optional<std::string>("Error in row 3: !! bad PGN"); };
  EXPECT_EQ(Update_Device(nullptr, 0, dialogs, failing), UpdateDialog::None);
  EXPECT_EQ(recorded.lastText(), "Error in row 3: !! bad PGN");

  // The bank folder cannot be written (a file stands where bin should be).
  writeFileAtomic(project / "bin", std::string("not a folder"));
  EXPECT_EQ(Update_Device(nullptr, 0, dialogs, buildingSteps()), UpdateDialog::None);
  EXPECT_EQ(recorded.log.size(), 2);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(test::recordedArguments(dir.path(), "CAN_40806_Update").empty());
}

// A build that takes a while: the windows go on painting, and a busy window
// says that the configuration is being built until the build has ended.
TEST_F(UpdateDeviceFlow, ALongBuildShowsThatItIsWorking) {
  UpdateDialogSet dialogs(context(5), nullptr);
  int shown = 0;
  dialogs.showModal = [&](QDialog*) { ++shown; };
  std::atomic<bool> seen{false};
  QString label;
  QTimer watch;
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
    for (int i = 0; i < 2000 && !seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::nullopt;
  };
  EXPECT_EQ(Update_Device(nullptr, 0, dialogs, slow), UpdateDialog::BootCAN);
  EXPECT_TRUE(seen);
  EXPECT_EQ(label, "Building the configuration...");
  EXPECT_EQ(shown, 1);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "BusyWindow");
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_F(UpdateDeviceFlow, DialogPerProductTypeAndVariant) {
  struct Case {
    ProductType type;
    int board;
    const char* deviceType;  // ParGen.xml's Device_Type, nullptr: no file
    UpdateDialog dialog;
  } cases[] = {
      {0, 1, nullptr, UpdateDialog::BootUSB},  {4, 0, nullptr, UpdateDialog::BootCAN},
      {2, 0, nullptr, UpdateDialog::BootTCP},  {10, 0, nullptr, UpdateDialog::BootEthernet},
      {7, 0, "1", UpdateDialog::BootTCP},      {7, 0, "0", UpdateDialog::BootSer},
      {9, 0, "1", UpdateDialog::BootTCP},      {9, 0, nullptr, UpdateDialog::BootSer},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(project / "ParGen.xml");
    if (c.deviceType)
      writeFileAtomic(project / "ParGen.xml", "<ParGen><Device_Type>" + std::string(c.deviceType) +
                                                  "</Device_Type></ParGen>");
    UpdateDialogSet dialogs(context(c.type), nullptr);
    QDialog* shown = nullptr;
    dialogs.showModal = [&](QDialog* d) { shown = d; };
    UpdateDeviceSteps steps;
    steps.build = [] { return std::nullopt; };
    EXPECT_EQ(Update_Device(nullptr, c.board, dialogs, steps), c.dialog) << c.type;
    EXPECT_EQ(shown, dialogs.dialog(c.dialog)) << c.type;
  }
}

TEST_F(UpdateDeviceFlow, ModuleCheckOfType8RunsBeforeTheBuild) {
  UpdateDialogSet dialogs(context(8), nullptr);
  dialogs.showModal = [](QDialog*) {};
  UpdateDeviceSteps steps = buildingSteps();
  steps.checkModules = [] { return false; };
  EXPECT_EQ(Update_Device(nullptr, 0, dialogs, steps), UpdateDialog::None);
  EXPECT_EQ(builds, 0);
  steps.checkModules = [] { return true; };
  EXPECT_EQ(Update_Device(nullptr, 0, dialogs, steps), UpdateDialog::BootCAN);
  EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace tessaro
