// The manual window's status texts on failures and without read-back, on the
// offscreen platform against the in-process device model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../common/temp_dir.hpp"
#include "canupdate/boot_protocol.hpp"
#include "canupdate/ui/main_window.hpp"
#include "common/atomic_file.hpp"
#include "gateway_sim/model_transport.hpp"

namespace tessaro::canupdate::ui {
namespace {

// Stands in for the window's message boxes: every error text is kept in `errors` for the test to
// inspect, every question is answered yes so that confirmations never stop a run, and information
// messages are dropped.
class YesSink final : public MessageSink {
 public:
  void error(const QString& t) override { errors << t; }
  bool question(const QString&) override { return true; }
  void information(const QString&) override {}
  QStringList errors;
};

// Lets queued updates arrive until `done` holds (a guard against a hang, not a timing check).
template <class F>
bool waitFor(F done) {
  QElapsedTimer t;
  t.start();
  // The 20000 ms bound is wall time from QElapsedTimer, not the virtual clock, so a run that never
  // finishes fails after twenty seconds instead of hanging the suite.
  while (!done() && t.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
  // One more pass delivers updates posted just as `done` became true, and `done` is asked again so
  // the result reflects that pass.
  QCoreApplication::processEvents();
  return done();
}

struct ManualRig {
  // The rig opens the port "sim", connects and searches at index 8, the 250 kbit/s entry that
  // matches the model, so each case starts with the boot loader entered unless its faults prevent
  // it. Without `withFirmware` the master folder stays empty and no firmware file can be found.
  explicit ManualRig(gatewaysim::Faults f = {}, bool withFirmware = true) : model(250000, f) {
    std::filesystem::create_directories(dir.path() / "master");
    // 300 bytes of 0x5A are written before the window is built, so the window finds the file when
    // it first looks at the master folder.
    if (withFirmware) writeFileAtomic(dir.path() / "master" / "Sim408xx.sim", std::string(300, '\x5A'));
    window = std::make_unique<TFMain>(std::vector<std::string>{}, gatewaysim::modelTransportFactory(model), &clock,
                                      &sink, dir.path());
    window->show();
    window->findChild<QComboBox*>("CB_COMPort_List")->setEditText("sim");
    click("Btn_Connect");
    window->findChild<QComboBox*>("CB_CAN_Search")->setCurrentIndex(8);
    click("BtnSearchDevice");
  }
  void click(const char* button) {
    QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    // Each click waits until the window is no longer busy; if that takes longer than the wait
    // allows, the expectation fails and names the button.
    EXPECT_TRUE(waitFor([&] { return !window->busy(); })) << button;
  }
  QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }

  gatewaysim::GatewayModel model;
  VirtualClock clock;
  YesSink sink;
  TempDir dir;
  std::unique_ptr<TFMain> window;
};

TEST(ReviewManualWindow, StatusTexts) {
  gatewaysim::Faults noBlockReplies;
  // dropEvery = 1 drops every block reply while the boot entry is still answered, so the search
  // succeeds but the single project read gets no answer.
  noBlockReplies.dropEvery = 1;
  {
    ManualRig rig(noBlockReplies);
    ASSERT_EQ(rig.label("Label7"), "Device Found (@ 250 Kbit/s)");
    rig.click("LbButton2");
    EXPECT_EQ(rig.label("Label9"), "Error on Read Project data");
    // The project read is sent only once, with no retry.
    EXPECT_EQ(rig.model.blockCommands(), 1);
  }
  {
    // No firmware file, so the write stops before any block command is sent.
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
    // 300 bytes are 4 full blocks of 64 plus 44 bytes, so 5 write blocks, and one more command for
    // the check record makes 6.
    EXPECT_EQ(rig.model.blockCommands(), 6);
    EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, 300), std::vector<std::uint8_t>(300, 0x5A));
    EXPECT_TRUE(rig.model.checkRecordWritten());
  }
  {
    // a device that stops answering during the read-back
    gatewaysim::Faults silentReadBack;
    // The model answers the first six block commands, which the write uses up, and stays silent
    // from then on, so only the read-back goes unanswered.
    silentReadBack.silentAfter = 6;
    ManualRig rig(silentReadBack);
    rig.click("LbButton5");
    EXPECT_EQ(rig.label("Label11"), "Error in Read Firmware");
    // A failed read-back must leave no .b79 file in the master folder.
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path() / "master"))
      EXPECT_NE(e.path().extension(), ".b79") << e.path();
  }
}

}  // namespace
}  // namespace tessaro::canupdate::ui

int main(int argc, char** argv) {
  // test discovery runs this without the test environment
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
