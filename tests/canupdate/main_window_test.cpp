// The updater window on the offscreen platform against the in-process device
// model; each main state is rendered to a PNG under build/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/ui/main_window.hpp"
#include "common/atomic_file.hpp"
#include "gateway_sim/model_transport.hpp"
#include "process_events.hpp"
#include "temp_dir.hpp"

namespace tessaro::canupdate::ui {
namespace {

// Stands in for the message boxes. Every text is kept in order by kind, and each question returns
// answer, which stays true unless a test changes it, so confirmations go ahead without a dialog.
class RecordingSink final : public MessageSink {
 public:
  void error(const QString& t) override { errors << t; }
  bool question(const QString& t) override {
    questions << t;
    return answer;
  }
  void information(const QString& t) override { infos << t; }
  QStringList errors, questions, infos;
  bool answer = true;
};

// Saves the widget as painted now into a screenshots folder beside the binaries, creating the
// folder first; a failed save fails the test under that name.
void render(QWidget& w, const QString& name) {
  const QString dir = QString(TESSARO_BIN_DIR) + "/../screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png")) << name.toStdString();
}

// Each byte is i*5+seed kept to its low eight bits; because 5*256 is a multiple of 256, the
// contents repeat every 256 bytes.
std::vector<std::uint8_t> pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 5 + seed);
  return v;
}

// Holds one device model at 250 kbit/s, a virtual clock, a recording sink and a temporary folder.
// The folder holds the firmware, both banks and a copy of the firmware as master/Sim408xx.sim,
// which the manual firmware button writes.
struct Rig {
  Rig() {
    writeFileAtomic(dir.path() / "fw.sim", fw);
    std::filesystem::create_directories(dir.path() / "bin");
    std::filesystem::create_directories(dir.path() / "master");
    writeFileAtomic(dir.path() / "bin" / "bank1.bin", b1);
    writeFileAtomic(dir.path() / "bin" / "bank2.bin", b2);
    writeFileAtomic(dir.path() / "master" / "Sim408xx.sim", fw);
  }
  // Eight arguments are the automatic form, so the firmware and bank names are pointed into the
  // temporary folder and the bank folder gets a trailing "/". Any other list, such as an empty
  // one, passes unchanged.
  std::unique_ptr<TFMain> window(std::vector<std::string> args) {
    if (args.size() == 8) {
      args[6] = (dir.path() / args[6]).string();
      args[7] = (dir.path() / args[7]).string() + "/";
    }
    // The window reaches the model only through the model transport factory, and looks for the
    // manual firmware under the temporary folder. Tests declare the window after the Rig, so it is
    // destroyed first, while the model, clock and sink it points to still exist.
    return std::make_unique<TFMain>(args, gatewaysim::modelTransportFactory(model), &clock, &sink, dir.path());
  }
  gatewaysim::GatewayModel model{250000};
  VirtualClock clock;
  RecordingSink sink;
  TempDir dir;
  std::vector<std::uint8_t> fw = pattern(700, 1), b1 = pattern(4096, 2), b2 = pattern(200, 3);
};

// Finds a child by object name and reports a missing one under that name.
template <class T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// colour returns the whole style sheet, so tests look for a colour pair inside it rather than
// comparing exactly.
QString text(QWidget& w, const char* label) { return child<QLabel>(w, label)->text(); }
QString colour(QWidget& w, const char* label) { return child<QLabel>(w, label)->styleSheet(); }

// Index 8 is 250 kbit/s, the model's own rate, so every step of the sequence succeeds.
TEST(AutomaticWindow, FullUpdateEndsOkOkOk) {
  Rig rig;
  auto w = rig.window({"sim", "8", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
  w->show();
  EXPECT_TRUE(w->automaticMode());
  // The automatic layout has this fixed size, with GroupBox1 hidden.
  EXPECT_EQ(w->size(), QSize(402, 162));
  EXPECT_FALSE(child<QWidget>(*w, "GroupBox1")->isVisible());
  EXPECT_EQ(text(*w, "LInit"), "Waiting...");
  EXPECT_EQ(text(*w, "LFirm"), "Waiting...");
  render(*w, "canupdate_auto_start");

  // The wait ends once the boot entry has a result and no work is running; after a full update
  // this is the end of the whole sequence.
  ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().init != 0 && !w->busy(); }));
  EXPECT_EQ(text(*w, "LInit"), "OK");
  EXPECT_EQ(text(*w, "LFirm"), "OK");
  EXPECT_EQ(text(*w, "LProj"), "OK");
  // "OK" reads white on dark green (the lime of the status table on grey did not read).
  EXPECT_TRUE(colour(*w, "LProj").contains("color: #ffffff; background-color: #1e7b34"))
      << colour(*w, "LProj").toStdString();
  // The model holds bank 2 as sent and has had exactly one start command.
  EXPECT_EQ(rig.model.memoryAt(kBank2Address, rig.b2.size()), rig.b2);
  EXPECT_EQ(rig.model.goToAppCount(), 1);
  EXPECT_TRUE(w->isVisible());  // the window stays open on the final states
  render(*w, "canupdate_auto_done");

  // a transfer in progress, as the timer shows it
  w->AggiornaLabel(1, 2, 3);
  child<QProgressBar>(*w, "ProgressBar1")->setValue(40);
  EXPECT_TRUE(colour(*w, "LProj").contains("background-color: #1b5e20"));
  render(*w, "canupdate_auto_writing");
}

// While the boot entry runs (over 2 minutes when the bit rate is searched
// and nothing answers) the bar is busy; afterwards it shows the transfer.
TEST(AutomaticWindow, TheBarIsBusyUntilTheBootEntryHasEnded) {
  // Index 9 asks for 500 kbit/s while the model answers at 250 kbit/s, so the boot entry runs its
  // whole course and finds nothing.
  Rig rig;
  auto w = rig.window({"sim", "9", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
  auto* bar = child<QProgressBar>(*w, "ProgressBar1");
  EXPECT_EQ(bar->maximum(), 100);
  // Download_Auto starts the sequence directly instead of through the start timer, so the busy
  // range (maximum 0) can be checked at once.
  w->Download_Auto();
  EXPECT_EQ(bar->maximum(), 0);  // busy
  ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().init != 0 && !w->busy(); }));
  EXPECT_EQ(text(*w, "LInit"), "Device Not Found");
  // After the failure the range returns to 0 to 100 at 0, so nothing suggests that a transfer took
  // place.
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 0);
}

TEST(AutomaticWindow, FailuresShowTheirStates) {
  {
    Rig rig;
    auto w = rig.window({"sim", "9", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
    w->show();
    ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().init != 0 && !w->busy(); }));
    EXPECT_EQ(text(*w, "LInit"), "Device Not Found");
    EXPECT_TRUE(colour(*w, "LInit").contains("background-color: #b00020"));
    EXPECT_EQ(text(*w, "LFirm"), "Error");
    render(*w, "canupdate_auto_not_found");
  }
  {
    Rig rig;
    // Only PW and PR are set and bank 2 is missing. The project status ends at code 7 with "File
    // Project not found", and the unused firmware label is grey.
    std::filesystem::remove(rig.dir.path() / "bin" / "bank2.bin");
    auto w = rig.window({"sim", "8", "NO", "NO", "PW", "PR", "fw.sim", "bin"});
    w->show();
    ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().proj == 7 && !w->busy(); }));
    EXPECT_EQ(text(*w, "LFirm"), "Not Used");
    EXPECT_TRUE(colour(*w, "LFirm").contains("background-color: #6b6b6b"));
    EXPECT_EQ(text(*w, "LProj"), "File Project not found");
    // The files are checked before the port is opened: the device is not touched.
    EXPECT_EQ(text(*w, "LInit"), "Error");
    EXPECT_EQ(rig.model.converterLines(), 0);
    render(*w, "canupdate_auto_missing_bank");
  }
}

// All four switches are NO, so the automatic sequence must never begin.
TEST(AutomaticWindow, ArgumentsWithoutWritesRunNothing) {
  Rig rig;
  auto w = rig.window({"sim", "8", "NO", "NO", "NO", "NO", "fw.sim", "bin"});
  w->show();
  // The automatic sequence would start from its start timer; it is never armed.
  EXPECT_FALSE(child<QTimer>(*w, "T_Avvio_Auto")->isActive());
  // Posted events are handled once, so anything the constructor or show queued has run before busy
  // is checked.
  test::processPostedEvents();
  EXPECT_FALSE(w->busy());
  // GroupBox3 shows instead of Panel_Auto, and the model never saw a boot entry.
  EXPECT_TRUE(child<QWidget>(*w, "GroupBox3")->isVisible());
  EXPECT_FALSE(child<QWidget>(*w, "Panel_Auto")->isVisible());
  EXPECT_EQ(rig.model.bootEntries(), 0);
}

// Without arguments the window opens in manual mode at this size, disconnected.
TEST(ManualWindow, OperationsNeedAConnection) {
  Rig rig;
  auto w = rig.window({});
  w->show();
  EXPECT_EQ(w->size(), QSize(378, 592));
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "Disconnect");
  EXPECT_FALSE(child<QWidget>(*w, "Panel_Auto")->isVisible());
  render(*w, "canupdate_manual_start");
  // Each of the five buttons refuses with one error, the first being the connection text. None
  // asks a question, so the firmware button checks the connection before asking for confirmation.
  for (const char* button : {"BtnSearchDevice", "CreateBin", "LbButton1", "LbButton2", "LbButton5"})
    QTest::mouseClick(child<QPushButton>(*w, button), Qt::LeftButton);
  EXPECT_EQ(rig.sink.errors.size(), 5);
  EXPECT_EQ(rig.sink.errors.value(0), "Error! Connect ComPort and Search the device before");
  EXPECT_TRUE(rig.sink.questions.isEmpty());
}

TEST(ManualWindow, ConnectSearchProjectFirmwareAndApplication) {
  Rig rig;
  auto w = rig.window({});
  w->show();
  // The port name goes into the combo's edit field, and the model's transport answers to "sim".
  auto* ports = child<QComboBox>(*w, "CB_COMPort_List");
  ports->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "COM Port Connected");

  // Index 8 searches only at 250 kbit/s.
  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label7"), "Device Found (@ 250 Kbit/s)");

  // project record round trip
  child<QComboBox>(*w, "CB_BR_C0")->setCurrentText("500000");
  child<QComboBox>(*w, "CB_BR_C1")->setCurrentText("125000");
  child<QLineEdit>(*w, "E_ID_Board")->setText("$2A");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton1"), Qt::LeftButton);
  // The writing text shows before any event runs; the written text replaces it once the work ends.
  EXPECT_EQ(text(*w, "Label9"), "Writing project...");
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label9"), "Project written");
  const std::vector<std::uint8_t> record = {0x20, 0xA1, 0x07, 0, 0x48, 0xE8, 0x01, 0, 0x2A, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, 16), record);
  // The controls are spoiled before the read, so the test can only pass if the read restores them
  // from the device.
  child<QComboBox>(*w, "CB_BR_C0")->setCurrentText("5000");
  child<QLineEdit>(*w, "E_ID_Board")->setText("");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton2"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label9"), "Project readed correctly");
  EXPECT_EQ(child<QComboBox>(*w, "CB_BR_C0")->currentText(), "500000");
  EXPECT_EQ(child<QLineEdit>(*w, "E_ID_Board")->text(), "0x2A");

  // a board identifier that is not a number: nothing is written
  const int before = rig.model.blockCommands();
  child<QLineEdit>(*w, "E_ID_Board")->setText("zz");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton1"), Qt::LeftButton);
  EXPECT_FALSE(w->busy());
  EXPECT_EQ(rig.model.blockCommands(), before);
  EXPECT_EQ(text(*w, "Label9"), "Error! Board ID is not a number: zz");  // said, not silent

  // firmware: No leaves it alone, Yes writes, checks and reads back
  rig.sink.answer = false;
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  EXPECT_FALSE(w->busy());
  rig.sink.answer = true;
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(rig.sink.questions.value(1), "Do you really want to update the firmware?");
  EXPECT_EQ(text(*w, "Label11"), "Update Done");
  // The model holds the master firmware and its check record, and no .b79 read-back file is left
  // in master.
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, rig.fw.size()), rig.fw);
  EXPECT_TRUE(rig.model.checkRecordWritten());
  for (const auto& e : std::filesystem::directory_iterator(rig.dir.path() / "master"))
    EXPECT_NE(e.path().extension(), ".b79");
  render(*w, "canupdate_manual_connected");

  // The going text appears at once and is replaced by the sent text once the work ends.
  QTest::mouseClick(child<QPushButton>(*w, "CreateBin"), Qt::LeftButton);
  EXPECT_EQ(text(*w, "Label7"), "Going to the application...");
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(rig.model.goToAppCount(), 1);
  EXPECT_EQ(text(*w, "Label7"), "Command to start the application sent");

  QTest::mouseClick(child<QPushButton>(*w, "Btn_Disconnect"), Qt::LeftButton);
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "Disconnect");
}

// After Disconnect nothing is known of the device: "Device Found" goes.
TEST(ManualWindow, DisconnectClearsTheDeviceState) {
  Rig rig;
  auto w = rig.window({});
  w->show();
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  ASSERT_EQ(text(*w, "Label7"), "Device Found (@ 250 Kbit/s)");
  // Disconnect clears Label7 at once, with no events processed.
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Disconnect"), Qt::LeftButton);
  EXPECT_EQ(text(*w, "Label7"), "");
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "Disconnect");
}

// The search of every bit rate takes up to 45 s: it shows that it works and
// can be stopped, by Stop or by Disconnect. The device here answers at no
// listed rate, so the search would run its whole course.
TEST(ManualWindow, ALongSearchShowsItsProgressAndStops) {
  // Each stopper gets a fresh model at 33333 bit/s, a rate on no list. The search of every rate
  // would therefore run to its end unless it is stopped.
  for (const char* stopper : {"Btn_Stop_Search", "Btn_Disconnect"}) {
    gatewaysim::GatewayModel model{33333};
    RecordingSink sink;
    TempDir dir;
    // No clock is passed here, unlike in the Rig.
    TFMain w({}, gatewaysim::modelTransportFactory(model), nullptr, &sink, dir.path());
    w.show();
    child<QComboBox>(w, "CB_COMPort_List")->setEditText("sim");
    QTest::mouseClick(child<QPushButton>(w, "Btn_Connect"), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.busy(); }));
    child<QComboBox>(w, "CB_CAN_Search")->setCurrentIndex(0);  // every bit rate
    QTest::mouseClick(child<QPushButton>(w, "BtnSearchDevice"), Qt::LeftButton);
    // Busy, the search bar and the Stop button all show before any event is processed.
    EXPECT_TRUE(w.busy());
    EXPECT_EQ(text(w, "Label7"), "Searching...");
    EXPECT_TRUE(child<QProgressBar>(w, "PB_Search")->isVisible());
    EXPECT_TRUE(child<QPushButton>(w, "Btn_Stop_Search")->isVisible());
    render(w, "canupdate_manual_searching");
    QTest::mouseClick(child<QPushButton>(w, stopper), Qt::LeftButton);
    // The search's thread has ended once the window is no longer busy: what
    // it queued before is handled by then.
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.busy(); })) << stopper;
    EXPECT_FALSE(child<QProgressBar>(w, "PB_Search")->isVisible()) << stopper;
    EXPECT_FALSE(child<QPushButton>(w, "Btn_Stop_Search")->isVisible()) << stopper;
    // Only Stop leaves "Search stopped"; Disconnect clears the device text, as it does after a
    // device was found.
    EXPECT_EQ(text(w, "Label7"), std::string(stopper) == "Btn_Stop_Search" ? "Search stopped" : "") << stopper;
    EXPECT_TRUE(sink.errors.isEmpty());
  }
}

// The window opens in the middle of the screen, in both modes.
TEST(Window, OpensCentred) {
  Rig rig;
  // A manual window and an automatic one with only PW are built from one Rig, and each is
  // destroyed at the end of its pass before the next is built.
  for (auto args :
       {std::vector<std::string>{}, std::vector<std::string>{"sim", "8", "NO", "NO", "PW", "NO", "fw.sim", "bin"}}) {
    auto w = rig.window(args);
    const QPoint middle = w->screen()->availableGeometry().center();
    // A 2-pixel Manhattan tolerance allows for rounding when the sizes are halved.
    EXPECT_LE((w->geometry().center() - middle).manhattanLength(), 2) << args.size();
  }
}

TEST(ManualWindow, FailedSearchAndReadBackErrors) {
  Rig rig;
  // The model is replaced before the window is built. Its fault set ends with an address 3 bytes
  // into the firmware area, and the later firmware update must end in "Error after read".
  rig.model = gatewaysim::GatewayModel(250000, gatewaysim::Faults{0, 0, 0, -1, false, kFirmwareAddress + 3});
  auto w = rig.window({});
  w->show();
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  // Index 9 (500 kbit/s) finds nothing. Index 0 then tries the rates in turn and finds the device
  // at 250 kbit/s.
  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(9);
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label7"), "Error! Device Not Found");
  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(0);  // search
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label7"), "Device Found (@ 250 Kbit/s)");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label11"), "Error after read");
  render(*w, "canupdate_manual_errors");
}

// The manual firmware lies in the MASTER folder the configurator creates:
// found whatever the case of its name. A write that fails never leaves a
// progress bar that looks like a finished transfer (here the last operation
// was a complete read-back).
TEST(ManualWindow, FirmwareFoundWhateverTheCaseAndNoFullBarAfterAFailure) {
  Rig rig;
  // Renaming master to MASTER checks that the folder lookup ignores case.
  std::filesystem::rename(rig.dir.path() / "master", rig.dir.path() / "MASTER");
  auto w = rig.window({});
  w->show();
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));

  // The test waits for T_Auto to stop as well as for busy to clear, so the bar holds its last
  // value when it is checked.
  auto* timer = w->findChild<QTimer*>("T_Auto");
  ASSERT_NE(timer, nullptr);
  auto* bar = child<QProgressBar>(*w, "GPB");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy() && !timer->isActive(); }));
  EXPECT_EQ(text(*w, "Label11"), "Update Done");
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, rig.fw.size()), rig.fw);
  for (const auto& e : std::filesystem::directory_iterator(rig.dir.path() / "MASTER"))
    EXPECT_NE(e.path().extension(), ".b79");

  // With the firmware file gone the write fails, and the bar, left full by the complete read-back
  // before it, must be back at 0.
  std::filesystem::remove(rig.dir.path() / "MASTER" / "Sim408xx.sim");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy() && !timer->isActive(); }));
  EXPECT_EQ(text(*w, "Label11"), "Error in Write Firmware");
  EXPECT_EQ(bar->value(), 0);
}

TEST(ManualWindow, ConnectFailureShowsError) {
  Rig rig;
  auto w = rig.window({});
  // An unknown port name fails to connect, and the search after it refuses with exactly one error.
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("missing");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "Error!!");
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  EXPECT_EQ(rig.sink.errors.size(), 1);
}

// The manual window after a connection and a search at 250 kbit/s.
struct ManualRig {
  // Builds a connected manual window with the device found at 250 kbit/s. Unless withFirmware is
  // false, the master firmware is 300 bytes of 0x5A. window is declared last, so it is destroyed
  // before the model, clock and sink it points to.
  explicit ManualRig(gatewaysim::Faults f = {}, bool withFirmware = true) : model(250000, f) {
    std::filesystem::create_directories(dir.path() / "master");
    if (withFirmware) writeFileAtomic(dir.path() / "master" / "Sim408xx.sim", std::string(300, '\x5A'));
    window = std::make_unique<TFMain>(std::vector<std::string>{}, gatewaysim::modelTransportFactory(model), &clock,
                                      &sink, dir.path());
    window->show();
    window->findChild<QComboBox*>("CB_COMPort_List")->setEditText("sim");
    click("Btn_Connect");
    window->findChild<QComboBox*>("CB_CAN_Search")->setCurrentIndex(8);
    click("BtnSearchDevice");
  }
  // Each click waits for the work to end, and fails the test under the button's name if it does
  // not.
  void click(const char* button) {
    QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return !window->busy(); })) << button;
  }
  QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }

  gatewaysim::GatewayModel model;
  VirtualClock clock;
  RecordingSink sink;
  TempDir dir;
  std::unique_ptr<TFMain> window;
};

TEST(ManualWindow, StatusTextsOnFailuresAndWithoutReadBack) {
  gatewaysim::Faults noBlockReplies;
  // With dropEvery at 1 the search still finds the device, yet reading the project ends in an
  // error after a single block command.
  noBlockReplies.dropEvery = 1;
  {
    ManualRig rig(noBlockReplies);
    ASSERT_EQ(rig.label("Label7"), "Device Found (@ 250 Kbit/s)");
    rig.click("LbButton2");
    EXPECT_EQ(rig.label("Label9"), "Error on Read Project data");
    EXPECT_EQ(rig.model.blockCommands(), 1);
  }
  {
    // With no master firmware the write fails before any block command is sent.
    ManualRig rig({}, false);
    rig.click("LbButton5");
    EXPECT_EQ(rig.label("Label11"), "Error in Write Firmware");
    EXPECT_EQ(rig.model.blockCommands(), 0);
  }
  {
    // without "Read after write": 300 bytes are five blocks and the check record, nothing is read
    ManualRig rig;
    rig.window->findChild<QCheckBox*>("CB_Read")->setChecked(false);
    rig.click("LbButton5");
    EXPECT_EQ(rig.label("Label11"), "Update Done");
    EXPECT_EQ(rig.model.blockCommands(), 6);
    EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, 300), std::vector<std::uint8_t>(300, 0x5A));
    EXPECT_TRUE(rig.model.checkRecordWritten());
  }
  {
    // a device that stops answering during the read-back
    gatewaysim::Faults silentReadBack;
    // silentAfter 6 lets through exactly the write's six commands, five blocks and the check
    // record as counted in the case above. The device then falls silent as the read-back begins,
    // and the failure must still remove the read-back file.
    silentReadBack.silentAfter = 6;
    ManualRig rig(silentReadBack);
    rig.click("LbButton5");
    EXPECT_EQ(rig.label("Label11"), "Error in Read Firmware");
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path() / "master"))
      EXPECT_NE(e.path().extension(), ".b79") << e.path();
  }
}

}  // namespace
}  // namespace tessaro::canupdate::ui
