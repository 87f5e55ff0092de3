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

#include <condition_variable>
#include <mutex>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/ui/main_window.hpp"
#include "canupdate/updater_ops.hpp"
#include "common/atomic_file.hpp"
#include "gateway_sim/model_transport.hpp"
#include "process_events.hpp"
#include "temp_dir.hpp"

namespace tessaro::canupdate::ui {
namespace {

// Stands in for the window's dialogs: each call is recorded in the list of its kind, so a test can
// check what the window said and that nothing else was said. question() answers with `answer`,
// which a test may flip between clicks.
class RecordingSink final : public MessageSink {
 public:
  void error(const QString& t) override { errors << t; }
  bool question(const QString& t) override {
    questions << t;
    return answer;
  }
  void information(const QString& t) override { infos << t; }
  QStringList errors, questions, infos;
  // True makes every question read as Yes. ConnectSearchProjectFirmwareAndApplication sets it to
  // false to check that No starts nothing.
  bool answer = true;
};

// Saves a grab of the widget as build/../screenshots/<name>.png. mkpath creates the folder on the
// first call and succeeds when it already exists. A failed save is reported with the file's name
// but does not stop the test.
void render(QWidget& w, const QString& name) {
  const QString dir = QString(TESSARO_BIN_DIR) + "/../screenshots";
  QDir().mkpath(dir);
  EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png")) << name.toStdString();
}

// Returns n bytes where byte i is the low 8 bits of i*5 + seed. With seed 1, byte 0 is 1 and byte
// 52 is 261 & 0xFF = 5. Giving fw, b1 and b2 different seeds makes their contents differ, so data
// written to the wrong address does not compare equal.
std::vector<std::uint8_t> pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 5 + seed);
  return v;
}

// The device model behind a link that counts the open ports (the window
// closes the port when none is left open) and can hold the worker in a
// write, so that a test acts while an operation is in its middle without
// depending on time.
class Link {
 public:
  explicit Link(gatewaysim::GatewayModel& model) : model_(model) {}
  // Releasing on destruction means a worker still held in a write is let go rather than left
  // waiting for the whole hang guard.
  ~Link() { release(); }
  // Asked on the worker's thread before each write (the model is the worker's
  // then); true holds the worker there until release(). Set before the run.
  std::function<bool(const gatewaysim::GatewayModel&, int writes)> holdWhen;

  // Each port open goes through the model's own factory first. If that fails (the port "missing"
  // in these tests), the result is null and `error` keeps the inner factory's reason. Otherwise
  // the transport is wrapped so its lifetime is counted and every write passes through
  // beforeWrite.
  TransportFactory factory() {
    return [this](const std::string& port, std::string& error) -> std::unique_ptr<Transport> {
      auto inner = gatewaysim::modelTransportFactory(model_)(port, error);
      if (!inner) return nullptr;
      return std::make_unique<Held>(*this, std::move(inner));
    };
  }
  // Read under the mutex because held_ is written on the worker's thread while the test polls this
  // from the GUI thread.
  bool holding() {
    std::lock_guard lk(mutex_);
    return held_;
  }
  // release() is one-way: once released_ is set, beforeWrite never holds again for this Link. A
  // test therefore gets one hold per run.
  void release() {
    std::lock_guard lk(mutex_);
    released_ = true;
    cv_.notify_all();
  }
  // Zero means every Held has been destroyed, that is, the window has closed every port it opened.
  int openPorts() const { return open_.load(); }

 private:
  // Forwards every call to the inner transport unchanged. Only write() adds the hold, and the
  // constructor and destructor keep the link's open count.
  class Held final : public Transport {
   public:
    Held(Link& link, std::unique_ptr<Transport> inner) : link_(link), inner_(std::move(inner)) { ++link_.open_; }
    ~Held() override { --link_.open_; }
    bool setBaudRate(int baud) override { return inner_->setBaudRate(baud); }
    void purge(bool receive, bool transmit) override { inner_->purge(receive, transmit); }
    bool write(std::string_view bytes) override {
      link_.beforeWrite();
      return inner_->write(bytes);
    }
    std::size_t bytesQueued() override { return inner_->bytesQueued(); }
    std::string readAll() override { return inner_->readAll(); }

   private:
    Link& link_;
    std::unique_ptr<Transport> inner_;
  };
  // Runs under the mutex, so holdWhen is evaluated while the model is not being changed by another
  // write through this link. writes_ counts every write, including those that are not held, and is
  // passed to the predicate.
  void beforeWrite() {
    std::unique_lock lk(mutex_);
    ++writes_;
    // Returns at once after a release, when no predicate is set, or when the predicate declines.
    // Writes then go straight to the device model.
    if (released_ || !holdWhen || !holdWhen(model_, writes_)) return;
    held_ = true;
    // The wait is bounded by test::kHangGuard, so a test that never calls release() still lets the
    // worker go on. The predicate on released_ guards against spurious wake-ups.
    cv_.wait_for(lk, test::kHangGuard, [this] { return released_; });
    held_ = false;
  }

  // A reference: Rig and the loop in the manual Stop test assign a new GatewayModel into the same
  // object, and the link then sees the new model.
  gatewaysim::GatewayModel& model_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool held_ = false, released_ = false;
  int writes_ = 0;
  // Atomic because transports may be created and destroyed on the worker's thread while
  // openPorts() is read on the GUI thread.
  std::atomic<int> open_{0};
};

struct Rig {
  Rig() {
    writeFileAtomic(dir.path() / "fw.sim", fw);
    std::filesystem::create_directories(dir.path() / "bin");
    std::filesystem::create_directories(dir.path() / "master");
    writeFileAtomic(dir.path() / "bin" / "bank1.bin", b1);
    writeFileAtomic(dir.path() / "bin" / "bank2.bin", b2);
    writeFileAtomic(dir.path() / "master" / "Sim408xx.sim", fw);
  }
  // With the eight automatic arguments, positions 6 and 7 are made absolute under the rig's
  // folder. Position 6 is the firmware file and position 7 the bank folder, which gets a trailing
  // slash. Any other count, including the empty manual list, is passed as it is. The rig's folder
  // is also given to the window as its working folder.
  std::unique_ptr<TFMain> window(std::vector<std::string> args) {
    if (args.size() == 8) {
      args[6] = (dir.path() / args[6]).string();
      args[7] = (dir.path() / args[7]).string() + "/";
    }
    return std::make_unique<TFMain>(args, link.factory(), &clock, &sink, dir.path());
  }
  // Built at 250000. In these tests, automatic index "8" reaches this rate ("Device Found (@ 250
  // Kbit/s)") and index "9" finds nothing.
  gatewaysim::GatewayModel model{250000};
  Link link{model};
  VirtualClock clock;
  RecordingSink sink;
  TempDir dir;
  std::vector<std::uint8_t> fw = pattern(700, 1), b1 = pattern(4096, 2), b2 = pattern(200, 3);
};

// Records a failure naming the missing child. It still returns the pointer, so later checks in the
// same test fail as well.
template <class T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

QString text(QWidget& w, const char* label) { return child<QLabel>(w, label)->text(); }
// Returns the label's whole style sheet. Callers match a fragment with contains(), so other
// properties in the sheet do not matter.
QString colour(QWidget& w, const char* label) { return child<QLabel>(w, label)->styleSheet(); }

TEST(AutomaticWindow, FullUpdateEndsOkOkOk) {
  Rig rig;
  // FW, FR, PW and PR request every write and read-back, so the run covers the boot entry, the
  // firmware, both banks and the start of the application.
  auto w = rig.window({"sim", "8", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
  w->show();
  EXPECT_TRUE(w->automaticMode());
  EXPECT_EQ(w->width(), 402);
  EXPECT_GE(w->height(), 162);
  EXPECT_TRUE(child<QPushButton>(*w, "Btn_Stop")->isVisible());
  EXPECT_FALSE(child<QWidget>(*w, "GroupBox1")->isVisible());
  EXPECT_EQ(text(*w, "LInit"), "Waiting...");
  EXPECT_EQ(text(*w, "LFirm"), "Waiting...");
  render(*w, "canupdate_auto_start");

  // An automatic run is over once the init row has left its initial state and the worker is idle.
  // Waiting on busy() alone could pass before the start timer has fired.
  ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().init != 0 && !w->busy(); }));
  EXPECT_EQ(text(*w, "LInit"), "OK");
  EXPECT_EQ(text(*w, "LFirm"), "OK");
  EXPECT_EQ(text(*w, "LProj"), "OK");
  // "OK" reads white on dark green (the lime of the status table on grey did not read).
  EXPECT_TRUE(colour(*w, "LProj").contains("color: #ffffff; background-color: #1e7b34"))
      << colour(*w, "LProj").toStdString();
  // Bank 2 is the last bank written; its bytes at kBank2Address prove that the run reached the end
  // of the banks.
  EXPECT_EQ(rig.model.memoryAt(kBank2Address, rig.b2.size()), rig.b2);
  EXPECT_EQ(rig.model.goToAppCount(), 1);
  EXPECT_TRUE(w->isVisible());  // the window stays open on the final states
  EXPECT_EQ(text(*w, "L_Result"), "Result: every requested step ended OK\nCommand to start the application sent");
  EXPECT_FALSE(child<QPushButton>(*w, "Btn_Stop")->isVisible());  // nothing left to stop
  // The port is closed once the run ends, even though the window stays open.
  EXPECT_EQ(rig.link.openPorts(), 0);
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
  Rig rig;
  auto w = rig.window({"sim", "9", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
  auto* bar = child<QProgressBar>(*w, "ProgressBar1");
  EXPECT_EQ(bar->maximum(), 100);
  // Starts the automatic sequence directly instead of waiting for the start timer. The bar is then
  // checked at the moment the boot entry begins.
  w->Download_Auto();
  // A maximum of 0 is Qt's indeterminate (busy) progress bar. The end of the test checks that the
  // maximum is back to 100 with value 0 once the entry has failed.
  EXPECT_EQ(bar->maximum(), 0);  // busy
  ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().init != 0 && !w->busy(); }));
  EXPECT_EQ(text(*w, "LInit"), "Device Not Found");
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 0);
}

// Every failure leaves each row on a final state (never "Waiting..."), and
// the result line says what went wrong, with the file or the port's reason.
TEST(AutomaticWindow, FailuresShowTheirStatesAndTheResultLineSaysWhy) {
  // Each case runs on a fresh Rig. `result` is matched as a substring after "<dir>" is replaced
  // with the rig's temporary path. A null `removed` or `colourOfInit` skips that part of the case.
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    gatewaysim::Faults faults;
    const char* removed;  // a file of the rig that is removed first
    QString init, firm, proj;
    QString result;  // the result line holds this (a path under the rig's folder: "<dir>/...")
    const char* colourOfInit;
  } cases[] = {
      {"device not found",
       {"sim", "9", "FW", "FR", "PW", "PR", "fw.sim", "bin"},
       {},
       nullptr,
       "Device Not Found",
       "Error",
       "Error",
       "Result: device not found",
       "background-color: #b00020"},
      {"missing bank: the file is named, the device not touched",
       {"sim", "8", "NO", "NO", "PW", "PR", "fw.sim", "bin"},
       {},
       "bin/bank2.bin",
       "Error",
       "Not Used",
       "File Project not found",
       "Result: a file to send is missing or cannot be read (the bank file <dir>/bin/bank2.bin does not exist)\n"
       "Device not contacted: nothing was sent to it",
       nullptr},
      {"missing firmware",
       {"sim", "8", "FW", "FR", "PW", "PR", "none.sim", "bin"},
       {},
       nullptr,
       "Error",
       "File Firmware not found",
       "Error",
       "(the firmware file <dir>/none.sim does not exist)",
       nullptr},
      {"a port that cannot be opened is no missing device",
       {"missing", "8", "FW", "FR", "PW", "PR", "fw.sim", "bin"},
       {},
       nullptr,
       "Error",
       "Error",
       "Error",
       "Result: the port cannot be opened (The port missing cannot be opened)\n"
       "Device not contacted: nothing was sent to it",
       nullptr},
      {"firmware read-back differs: the banks never written are no longer waiting",
       {"sim", "8", "FW", "FR", "PW", "PR", "fw.sim", "bin"},
       gatewaysim::Faults{0, 0, 0, -1, false, kFirmwareAddress + 3},
       nullptr,
       "OK",
       "Error After Read",
       "Error",
       "Result: read-back differs from the file\nCommand to start the application sent",
       nullptr},
  };
  for (const Case& c : cases) {
    Rig rig;
    // The window is created after this assignment, so its first port open already sees the faulty
    // model through the link's reference.
    rig.model = gatewaysim::GatewayModel(250000, c.faults);
    if (c.removed) std::filesystem::remove(rig.dir.path() / c.removed);
    auto w = rig.window(c.args);
    w->show();
    // The case name is streamed into the failure, so a timeout in the loop says which case hung.
    ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().init != 0 && !w->busy(); })) << c.name;
    EXPECT_EQ(text(*w, "LInit"), c.init) << c.name;
    EXPECT_EQ(text(*w, "LFirm"), c.firm) << c.name;
    EXPECT_EQ(text(*w, "LProj"), c.proj) << c.name;
    QString expected = c.result;
    // The expected path is built from the same filesystem::path the rig used, so separators match
    // on every platform.
    expected.replace("<dir>", QString::fromStdString(rig.dir.path().string()));
    EXPECT_TRUE(text(*w, "L_Result").contains(expected)) << c.name << "\n" << text(*w, "L_Result").toStdString();
    if (c.colourOfInit) {
      EXPECT_TRUE(colour(*w, "LInit").contains(c.colourOfInit)) << c.name;
    }
    if (c.removed) {
      // The missing-bank case must fail before the port sees any converter line, which proves the
      // files are checked before the device is touched.
      EXPECT_EQ(rig.model.converterLines(), 0) << c.name;
    }
    EXPECT_EQ(rig.link.openPorts(), 0) << c.name;
    // The whole result line is readable in the window.
    auto* result = child<QLabel>(*w, "L_Result");
    // A label's height at least heightForWidth of its width means no line of the wrapped result
    // text is cut off. The fixed 402 width shows the text wraps rather than widening the window.
    EXPECT_GE(result->height(), result->heightForWidth(result->width())) << c.name;
    EXPECT_EQ(w->width(), 402) << c.name;
  }
  // Repeats the missing-bank case outside the loop so the window is still alive for the grey "Not
  // Used" colour check and the render. It waits on the project row's final state code instead of
  // the init row.
  Rig rig;
  std::filesystem::remove(rig.dir.path() / "bin" / "bank2.bin");
  auto w = rig.window({"sim", "8", "NO", "NO", "PW", "PR", "fw.sim", "bin"});
  w->show();
  ASSERT_TRUE(test::processEventsUntil([&] { return w->autoStatus().proj == 7 && !w->busy(); }));
  EXPECT_TRUE(colour(*w, "LFirm").contains("background-color: #6b6b6b"));
  render(*w, "canupdate_auto_missing_bank");
  // A separate rig for the not-found screenshot; index "9" makes the search fail at the model's
  // 250000.
  Rig notFound;
  auto nf = notFound.window({"sim", "9", "FW", "FR", "PW", "PR", "fw.sim", "bin"});
  nf->show();
  ASSERT_TRUE(test::processEventsUntil([&] { return nf->autoStatus().init != 0 && !nf->busy(); }));
  render(*nf, "canupdate_auto_not_found");
}

// Stop ends the run as stopped, never as OK: what was cut off or never
// reached is an error, the port is closed and the result line says where
// the device was left. The worker is held in the middle of the step.
TEST(AutomaticWindow, StopEndsTheRunAsStoppedWithThePortClosed) {
  using Hold = std::function<bool(const gatewaysim::GatewayModel&, int)>;
  // `hold` picks the write during which the worker is held, judged from the model's counters at
  // that moment. `searching` cases also wait for the window's search progress text before
  // stopping.
  const struct Case {
    const char* name;
    std::string index;
    std::uint32_t rate;
    Hold hold;
    QString init, firm, proj, result;
    bool searching;  // the window said which bit rate it was trying
  } cases[] = {
      {"in the firmware write", "8", 250000,
       [](const gatewaysim::GatewayModel& m, int) { return m.blockCommands() >= 3; }, "OK", "Error", "Error",
       "Result: stopped before the end\nDevice left in its boot loader", false},
      {"in the bank read-back", "8", 250000,
       // 11 firmware blocks, the check record, their read-back, bank 1's 64 blocks and the zeros after
       // them: bank 1 is being read back
       [](const gatewaysim::GatewayModel& m, int) { return m.blockCommands() >= 11 + 1 + 11 + 65 + 10; }, "OK", "OK",
       "Error", "Result: stopped before the end\nDevice left in its boot loader", false},
      {"in the search of the bit rate", "0", 33333,
       // the converter's set-up (6 lines) is done: the first attempt runs
       [](const gatewaysim::GatewayModel& m, int) { return m.converterLines() >= 7; }, "Error", "Error", "Error",
       "Result: stopped before the end\nStopped before the device answered: nothing was written to it", true},
  };
  for (const Case& c : cases) {
    Rig rig;
    // Assigned through the link's reference, as in the loop above. Rate 33333 with index "0" makes
    // the window search, and the case holds it during that search.
    rig.model = gatewaysim::GatewayModel(c.rate);
    rig.link.holdWhen = c.hold;
    auto w = rig.window({"sim", c.index, "FW", "FR", "PW", "PR", "fw.sim", "bin"});
    w->show();
    auto* stop = child<QPushButton>(*w, "Btn_Stop");
    // Once holding() is true the worker is parked inside a write, so the click below lands in the
    // middle of the step, whatever the timing.
    ASSERT_TRUE(test::processEventsUntil([&] { return rig.link.holding(); })) << c.name;
    if (c.searching) {
      ASSERT_TRUE(test::processEventsUntil([&] { return text(*w, "L_Result").startsWith("Searching... trying "); }))
          << c.name;
      EXPECT_TRUE(text(*w, "L_Result").endsWith(" s left)")) << text(*w, "L_Result").toStdString();
      render(*w, "canupdate_auto_searching");
    }
    EXPECT_TRUE(stop->isVisible() && stop->isEnabled()) << c.name;
    // Stop is clicked before the release, so the stop request is already set when the held write
    // returns. Releasing first would let the step go on and could end it before the stop is seen.
    QTest::mouseClick(stop, Qt::LeftButton);
    rig.link.release();
    ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); })) << c.name;
    EXPECT_EQ(text(*w, "LInit"), c.init) << c.name;
    EXPECT_EQ(text(*w, "LFirm"), c.firm) << c.name;
    EXPECT_EQ(text(*w, "LProj"), c.proj) << c.name;
    EXPECT_EQ(text(*w, "L_Result"), c.result) << c.name;
    EXPECT_EQ(rig.link.openPorts(), 0) << c.name;
    // No command to start the application may follow a stop, in any of the three places.
    EXPECT_EQ(rig.model.goToAppCount(), 0) << c.name;
    EXPECT_FALSE(stop->isVisible()) << c.name;
    if (std::string(c.name) == "in the firmware write") render(*w, "canupdate_auto_stopped");
  }
}

// With all four operations set to NO, the window shows but has nothing to do.
TEST(AutomaticWindow, ArgumentsWithoutWritesRunNothing) {
  Rig rig;
  auto w = rig.window({"sim", "8", "NO", "NO", "NO", "NO", "fw.sim", "bin"});
  w->show();
  // The automatic sequence would start from its start timer; it is never armed.
  EXPECT_FALSE(child<QTimer>(*w, "T_Avvio_Auto")->isActive());
  // Delivers queued events once, so a start posted through the event loop would have run before
  // busy() and the boot-entry count are checked.
  test::processPostedEvents();
  EXPECT_FALSE(w->busy());
  EXPECT_TRUE(child<QWidget>(*w, "GroupBox3")->isVisible());
  EXPECT_FALSE(child<QWidget>(*w, "Panel_Auto")->isVisible());
  EXPECT_EQ(rig.model.bootEntries(), 0);
}

// Which controls work in which state: only what can run is enabled.
void expectEnabled(QWidget& w, const std::vector<const char*>& on, const std::vector<const char*>& off,
                   const char* state) {
  // Each failure names the control and the state, so a table of controls reports exactly which one
  // is wrong.
  for (const char* n : on) EXPECT_TRUE(child<QWidget>(w, n)->isEnabled()) << n << " " << state;
  for (const char* n : off) EXPECT_FALSE(child<QWidget>(w, n)->isEnabled()) << n << " " << state;
}
// The two groups are disjoint. Connected and disconnected states are checked as one group on and
// the other off.
const std::vector<const char*> kPortControls = {"CB_COMPort_List", "Btn_Search_COMPort", "Btn_Connect"};
const std::vector<const char*> kDeviceControls = {"Btn_Disconnect", "BtnSearchDevice", "CB_CAN_Search", "CreateBin",
                                                  "LbButton1",      "LbButton2",       "LbButton5"};

// Takes `a` by value and appends `b`, so neither constant list is changed when the transfer state
// combines them.
std::vector<const char*> operator+(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ManualWindow, ControlsWorkOnlyWhenTheyCanRun) {
  Rig rig;
  // An empty argument list opens the manual window, which has no automatic panel.
  auto w = rig.window({});
  w->show();
  EXPECT_EQ(w->size(), QSize(378, 592));
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "Disconnect");
  EXPECT_FALSE(child<QWidget>(*w, "Panel_Auto")->isVisible());
  render(*w, "canupdate_manual_start");
  // Connect first: the device's operations wait for a connection and say so.
  expectEnabled(*w, kPortControls, kDeviceControls, "disconnected");
  EXPECT_EQ(child<QPushButton>(*w, "LbButton5")->toolTip(), "Connect the COM port first");
  EXPECT_FALSE(child<QPushButton>(*w, "Btn_Stop")->isVisible());
  // Qt delivers no click to a disabled button, so these clicks must neither start an operation nor
  // report an error.
  for (const char* button : {"BtnSearchDevice", "CreateBin", "LbButton1", "LbButton2", "LbButton5"})
    QTest::mouseClick(child<QPushButton>(*w, button), Qt::LeftButton);
  EXPECT_TRUE(rig.sink.errors.isEmpty());
  EXPECT_FALSE(w->busy());
  // Called all the same (a shortcut, a script), an operation still refuses.
  w->BtnSearchDeviceClick();
  EXPECT_EQ(rig.sink.errors, QStringList{"Error! Connect ComPort and Search the device before"});

  // "sim" is a port name the model's factory accepts; "missing" is one it refuses.
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  // Connected: no second connection over the first, and no other port.
  expectEnabled(*w, kDeviceControls, kPortControls, "connected");
  EXPECT_EQ(child<QPushButton>(*w, "LbButton5")->toolTip(), "");

  // During a transfer only Stop works.
  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
  // The search runs before holdWhen is set, so it is never held. Only the firmware write below is
  // held.
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  // Holds at the first write after the model has seen two block commands, so the firmware write is
  // under way.
  rig.link.holdWhen = [](const gatewaysim::GatewayModel& m, int) { return m.blockCommands() >= 2; };
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return rig.link.holding(); }));
  // CB_Read and E_ID_Board join both groups as off: while the worker runs, only Stop may change
  // anything.
  expectEnabled(*w, {"Btn_Stop"}, kPortControls + kDeviceControls + std::vector<const char*>{"CB_Read", "E_ID_Board"},
                "transferring");
  EXPECT_TRUE(child<QPushButton>(*w, "Btn_Stop")->isVisible());
  render(*w, "canupdate_manual_transferring");
  rig.link.release();
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label11"), "Update Done");
  expectEnabled(*w, kDeviceControls, kPortControls, "after the transfer");
  EXPECT_FALSE(child<QPushButton>(*w, "Btn_Stop")->isVisible());

  // Disconnect closes the port at once, without a worker round, so the open count is already zero
  // right after the click.
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Disconnect"), Qt::LeftButton);
  expectEnabled(*w, kPortControls, kDeviceControls, "disconnected again");
  EXPECT_EQ(rig.link.openPorts(), 0);
}

// Stop ends a manual operation as failed, never as done: the port is closed
// and the window says that the device may be left in its boot loader.
TEST(ManualWindow, StopEndsTheOperationAsFailedAndClosesThePort) {
  // `searchIndex` 0 skips the search before the operation. In the third case the clicked button is
  // itself the search, so Stop lands inside it.
  const struct Case {
    const char* name;
    const char* button;
    std::uint32_t rate;
    int searchIndex;  // before the operation: a search at this index (0: none)
    std::function<bool(const gatewaysim::GatewayModel&, int)> hold;
    const char* label;
    QString says;  // what `label` says after the stop
  } cases[] = {
      {"firmware write", "LbButton5", 250000, 8,
       [](const gatewaysim::GatewayModel& m, int) { return m.blockCommands() >= 2; }, "Label11",
       "Error in Write Firmware"},
      {"firmware read-back", "LbButton5", 250000, 8,
       // 300 bytes: five blocks and the check record, then the read-back
       [](const gatewaysim::GatewayModel& m, int) { return m.blockCommands() >= 8; }, "Label11",
       "Error in Read Firmware"},
      {"search of every bit rate", "BtnSearchDevice", 33333, 0,
       [](const gatewaysim::GatewayModel& m, int) { return m.converterLines() >= 7; }, "Label7",
       "Stopped: the port is closed; the device may be left in its boot loader"},
  };
  for (const Case& c : cases) {
    // Each case builds its own model, link, sink, folder and clock. w is declared last, so it is
    // destroyed before the objects it points to. The firmware is 300 bytes of 0x5A under master.
    gatewaysim::GatewayModel model{c.rate};
    Link link{model};
    RecordingSink sink;
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "master");
    writeFileAtomic(dir.path() / "master" / "Sim408xx.sim", std::string(300, '\x5A'));
    VirtualClock clock;
    TFMain w({}, link.factory(), &clock, &sink, dir.path());
    w.show();
    auto click = [&](const char* b) { QTest::mouseClick(child<QPushButton>(w, b), Qt::LeftButton); };
    child<QComboBox>(w, "CB_COMPort_List")->setEditText("sim");
    click("Btn_Connect");
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.busy(); })) << c.name;
    // Set even when no search is clicked here, so a searching case's own click uses index 0, which
    // searches.
    child<QComboBox>(w, "CB_CAN_Search")->setCurrentIndex(c.searchIndex);
    if (c.searchIndex != 0) {
      click("BtnSearchDevice");
      ASSERT_TRUE(test::processEventsUntil([&] { return !w.busy(); })) << c.name;
    }
    // Set after connecting and searching, so only the operation under test can be held.
    link.holdWhen = c.hold;
    click(c.button);
    ASSERT_TRUE(test::processEventsUntil([&] { return link.holding(); })) << c.name;
    // Only the search case waits for the progress text, after the hold is reached, because that
    // text is written while the worker runs.
    if (c.searchIndex == 0) {
      // The search says which bit rate it tries, in the console's words.
      ASSERT_TRUE(test::processEventsUntil([&] { return text(w, "Label7").startsWith("Searching... trying "); }));
      EXPECT_TRUE(text(w, "Label7").endsWith(" s left)")) << text(w, "Label7").toStdString();
      render(w, "canupdate_manual_searching");
    }
    // As in the automatic test, Stop comes before the release so the held write returns into a
    // stopped operation.
    click("Btn_Stop");
    link.release();
    ASSERT_TRUE(test::processEventsUntil([&] { return !w.busy(); })) << c.name;
    EXPECT_EQ(text(w, c.label), c.says) << c.name;
    EXPECT_EQ(text(w, "Label7"), "Stopped: the port is closed; the device may be left in its boot loader") << c.name;
    EXPECT_EQ(text(w, "LStatusCOMPort"), "Disconnect") << c.name;
    EXPECT_EQ(link.openPorts(), 0) << c.name;
    expectEnabled(w, kPortControls, kDeviceControls, c.name);
    EXPECT_FALSE(child<QPushButton>(w, "Btn_Stop")->isVisible()) << c.name;
    // No .b79 file may be left in master after a stopped operation.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "master"))
      EXPECT_NE(e.path().extension(), ".b79") << c.name;
    // The stop is reported on the labels only; no error dialog is raised for it.
    EXPECT_TRUE(sink.errors.isEmpty()) << c.name;
    if (std::string(c.button) == "LbButton5" && c.says == "Error in Write Firmware")
      render(w, "canupdate_manual_stopped");
  }
}

TEST(ManualWindow, ConnectSearchProjectFirmwareAndApplication) {
  Rig rig;
  auto w = rig.window({});
  w->show();
  auto* ports = child<QComboBox>(*w, "CB_COMPort_List");
  // The port list is editable, so a name that is not in the list can be typed.
  ports->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "COM Port Connected");

  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label7"), "Device Found (@ 250 Kbit/s)");

  // project record round trip
  child<QComboBox>(*w, "CB_BR_C0")->setCurrentText("500000");
  // Bit rates and a board identifier written "$2A" are set for the project record. The bytes
  // checked below are the record these values give at bank 1's address.
  child<QComboBox>(*w, "CB_BR_C1")->setCurrentText("125000");
  child<QLineEdit>(*w, "E_ID_Board")->setText("$2A");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton1"), Qt::LeftButton);
  EXPECT_EQ(text(*w, "Label9"), "Writing project...");
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label9"), "Project written");
  const std::vector<std::uint8_t> record = {0x20, 0xA1, 0x07, 0, 0x48, 0xE8, 0x01, 0, 0x2A, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rig.model.memoryAt(kBank1Address, 16), record);
  // The fields are changed before the read, so the read must be what puts back 500000. The
  // identifier comes back as "0x2A", not as it was typed.
  child<QComboBox>(*w, "CB_BR_C0")->setCurrentText("5000");
  child<QLineEdit>(*w, "E_ID_Board")->setText("");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton2"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(text(*w, "Label9"), "Project readed correctly");
  EXPECT_EQ(child<QComboBox>(*w, "CB_BR_C0")->currentText(), "500000");
  EXPECT_EQ(child<QLineEdit>(*w, "E_ID_Board")->text(), "0x2A");

  // a board identifier that is not a number: nothing is written
  const int before = rig.model.blockCommands();
  // A board identifier that does not parse is rejected on the GUI thread, before any worker
  // starts: busy() is false straight after the click and the model sees no new block command.
  child<QLineEdit>(*w, "E_ID_Board")->setText("zz");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton1"), Qt::LeftButton);
  EXPECT_FALSE(w->busy());
  EXPECT_EQ(rig.model.blockCommands(), before);
  EXPECT_EQ(text(*w, "Label9"), "Error! Board ID is not a number: zz");  // said, not silent

  // firmware: No leaves it alone, Yes writes, checks and reads back
  rig.sink.answer = false;
  // The first answer is No: the question is asked, but nothing starts.
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  EXPECT_FALSE(w->busy());
  rig.sink.answer = true;
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  // value(1) is the second question, the one answered Yes. QStringList::value returns an empty
  // string if fewer were asked, so the check fails instead of crashing.
  EXPECT_EQ(rig.sink.questions.value(1), "Do you really want to update the firmware?");
  EXPECT_EQ(text(*w, "Label11"), "Update Done");
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, rig.fw.size()), rig.fw);
  EXPECT_TRUE(rig.model.checkRecordWritten());
  // A successful update also leaves no .b79 file behind in master.
  for (const auto& e : std::filesystem::directory_iterator(rig.dir.path() / "master"))
    EXPECT_NE(e.path().extension(), ".b79");
  render(*w, "canupdate_manual_connected");

  // CreateBin sends the command to start the application; the label changes before the worker has
  // finished.
  QTest::mouseClick(child<QPushButton>(*w, "CreateBin"), Qt::LeftButton);
  EXPECT_EQ(text(*w, "Label7"), "Going to the application...");
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  EXPECT_EQ(rig.model.goToAppCount(), 1);
  EXPECT_EQ(text(*w, "Label7"), "Command to start the application sent");

  // Disconnect leaves the connection label at "Disconnect" straight after the click.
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
  // Disconnect clears Label7, so "Device Found" no longer shows.
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Disconnect"), Qt::LeftButton);
  EXPECT_EQ(text(*w, "Label7"), "");
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "Disconnect");
}

// The window opens in the middle of the screen, in both modes.
TEST(Window, OpensCentred) {
  Rig rig;
  // One manual and one automatic window, built on the same rig. Only PW is requested, so the
  // automatic one has something to run.
  for (auto args :
       {std::vector<std::string>{}, std::vector<std::string>{"sim", "8", "NO", "NO", "PW", "NO", "fw.sim", "bin"}}) {
    auto w = rig.window(args);
    const QPoint middle = w->screen()->availableGeometry().center();
    // A tolerance of 2 pixels in Manhattan distance allows for rounding when odd sizes are halved.
    // The window is not shown here, so its geometry is the one set at construction.
    EXPECT_LE((w->geometry().center() - middle).manhattanLength(), 2) << args.size();
  }
}

TEST(ManualWindow, FailedSearchAndReadBackErrors) {
  Rig rig;
  // The same faults as the automatic case whose firmware read-back differs. The search still
  // succeeds, and the read-back fails.
  rig.model = gatewaysim::GatewayModel(250000, gatewaysim::Faults{0, 0, 0, -1, false, kFirmwareAddress + 3});
  auto w = rig.window({});
  w->show();
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  // At the model's 250000, index 9 does not find the device, index 8 does (see above), and index 0
  // searches and finds it.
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
  // The configurator's folder is given in capitals; the window must still find Sim408xx.sim inside
  // it.
  std::filesystem::rename(rig.dir.path() / "master", rig.dir.path() / "MASTER");
  auto w = rig.window({});
  w->show();
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("sim");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  child<QComboBox>(*w, "CB_CAN_Search")->setCurrentIndex(8);
  QTest::mouseClick(child<QPushButton>(*w, "BtnSearchDevice"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));

  // T_Auto is the window's timer. Waiting until it has also stopped makes sure the bar and labels
  // hold their final values before they are read.
  auto* timer = w->findChild<QTimer*>("T_Auto");
  ASSERT_NE(timer, nullptr);
  auto* bar = child<QProgressBar>(*w, "GPB");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy() && !timer->isActive(); }));
  EXPECT_EQ(text(*w, "Label11"), "Update Done");
  EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, rig.fw.size()), rig.fw);
  for (const auto& e : std::filesystem::directory_iterator(rig.dir.path() / "MASTER"))
    EXPECT_NE(e.path().extension(), ".b79");

  // Removing the firmware after a successful update makes the next write fail. The bar still shows
  // the full read-back from the first update, so reading 0 proves a failure resets it.
  std::filesystem::remove(rig.dir.path() / "MASTER" / "Sim408xx.sim");
  QTest::mouseClick(child<QPushButton>(*w, "LbButton5"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy() && !timer->isActive(); }));
  EXPECT_EQ(text(*w, "Label11"), "Error in Write Firmware");
  EXPECT_EQ(bar->value(), 0);
}

TEST(ManualWindow, ConnectFailureShowsError) {
  Rig rig;
  auto w = rig.window({});
  // The model's factory refuses "missing", and the label shows the port's own reason after
  // "Error!!".
  child<QComboBox>(*w, "CB_COMPort_List")->setEditText("missing");
  QTest::mouseClick(child<QPushButton>(*w, "Btn_Connect"), Qt::LeftButton);
  ASSERT_TRUE(test::processEventsUntil([&] { return !w->busy(); }));
  // The port's own reason ("the port ... is in use by another program" on a real one).
  EXPECT_EQ(text(*w, "LStatusCOMPort"), "Error!! The port missing cannot be opened");
  expectEnabled(*w, kPortControls, kDeviceControls, "after a failed connection");
}

// The manual window after a connection and a search at 250 kbit/s.
struct ManualRig {
  // Uses the model's factory directly, without a Link, so nothing is held and open ports are not
  // counted. withFirmware false leaves master empty. The constructor connects and searches at
  // index 8, ending with "Device Found" unless the faults prevent it.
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
  // Uses EXPECT, not ASSERT, so a timeout is reported with the button's name and the test goes on
  // from whatever state the window is left in.
  void click(const char* button) {
    QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return !window->busy(); })) << button;
  }
  QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }

  gatewaysim::GatewayModel model;
  VirtualClock clock;
  RecordingSink sink;
  TempDir dir;
  // Declared last, so the window is destroyed before the model, clock, sink and folder it refers
  // to.
  std::unique_ptr<TFMain> window;
};

TEST(ManualWindow, StatusTextsOnFailuresAndWithoutReadBack) {
  gatewaysim::Faults noBlockReplies;
  // With dropEvery = 1 the connection and search still succeed (Label7 is checked below), but the
  // project read gets no reply.
  noBlockReplies.dropEvery = 1;
  {
    ManualRig rig(noBlockReplies);
    ASSERT_EQ(rig.label("Label7"), "Device Found (@ 250 Kbit/s)");
    rig.click("LbButton2");
    EXPECT_EQ(rig.label("Label9"), "Error on Read Project data");
    // Exactly one block command: the failed project read is not retried.
    EXPECT_EQ(rig.model.blockCommands(), 1);
  }
  {
    ManualRig rig({}, false);
    rig.click("LbButton5");
    EXPECT_EQ(rig.label("Label11"), "Error in Write Firmware");
    // Without a firmware file the write fails before any block command is sent.
    EXPECT_EQ(rig.model.blockCommands(), 0);
  }
  {
    // without "Read after write": 300 bytes are five blocks and the check record, nothing is read
    ManualRig rig;
    // Clearing "Read after write" turns off the read-back.
    rig.window->findChild<QCheckBox*>("CB_Read")->setChecked(false);
    rig.click("LbButton5");
    EXPECT_EQ(rig.label("Label11"), "Update Done");
    // Six block commands are only the writes; a read-back would add more.
    EXPECT_EQ(rig.model.blockCommands(), 6);
    EXPECT_EQ(rig.model.memoryAt(kFirmwareAddress, 300), std::vector<std::uint8_t>(300, 0x5A));
    EXPECT_TRUE(rig.model.checkRecordWritten());
  }
  {
    // a device that stops answering during the read-back
    gatewaysim::Faults silentReadBack;
    // Six is the number of block commands the write alone used in the case above, so the device
    // stops answering when the read-back begins.
    silentReadBack.silentAfter = 6;
    ManualRig rig(silentReadBack);
    rig.click("LbButton5");
    // A read-back that gets no answer leaves "Error in Read Firmware" and, as after a stop, no
    // .b79 file in master.
    EXPECT_EQ(rig.label("Label11"), "Error in Read Firmware");
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path() / "master"))
      EXPECT_NE(e.path().extension(), ".b79") << e.path();
  }
}

}  // namespace
}  // namespace tessaro::canupdate::ui
