#include "canupdate/ui/main_window.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "canupdate/project_record.hpp"
#include "canupdate/read_back.hpp"
#include "canupdate/status_colours.hpp"
#include "platform/com_ports.hpp"

namespace tessaro::canupdate::ui {

namespace {

// The automatic panel's width, and its least height.
constexpr int kAutoWidth = 402;
constexpr int kAutoHeight = 162;

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// The state's word on a badge whose colours read at 4.5:1 or better.
void paint(QLabel* label, const StatusLook& look) {
  if (look.text.empty()) return;  // a value this label has no text for
  label->setText(q(look.text));
  const ColourPair c = readableColours(look.colour);
  label->setStyleSheet(QStringLiteral("color: #%1; background-color: #%2; font-weight: bold; padding: 1px 6px; "
                                      "border-radius: 3px;")
                           .arg(c.text, 6, 16, QLatin1Char('0'))
                           .arg(c.background, 6, 16, QLatin1Char('0')));
}

// The window opens in the middle of the screen.
void centre(QWidget* w) {
  if (const QScreen* s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
}

}  // namespace

TFMain::TFMain(std::vector<std::string> args, TransportFactory factory, Clock* clock, MessageSink* messages,
               std::filesystem::path programDir, QWidget* parent)
    : QWidget(parent),
      args_(std::move(args)),
      ownClock_(clock ? nullptr : std::make_unique<RealClock>()),
      clock_(clock ? clock : ownClock_.get()),
      ownMessages_(messages ? nullptr : std::make_unique<MessageBoxSink>(this)),
      messages_(messages ? messages : ownMessages_.get()),
      programDir_(programDir.empty() ? std::filesystem::path(QCoreApplication::applicationDirPath().toStdString())
                                     : std::move(programDir)),
      ops_(std::move(factory), *clock_) {
  // Each attempt of the boot entry (over 2 minutes when every bit rate is
  // tried and nothing answers) says what it tries, in the console's words.
  ops_.setSearchObserver([this](int index, int msLeft) {
    onGui([this, t = QString("Searching... ") + q(searchAttemptText(index, msLeft))] {
      if (!autoPanel_) {
        Label7->setText(t);
        return;
      }
      L_Result->setText(t);
      fitAutomaticPanel();
    });
  });
  buildWidgets();
  FormCreate();
}

TFMain::~TFMain() {
  ops_.abort();
  jobs_.waitAndForget();
}

void TFMain::buildWidgets() {
  setObjectName("FMain");
  setWindowTitle("SW40806 CAN Update");
  auto* root = new QVBoxLayout(this);

  // PROJECT
  GroupBox1 = named(new QGroupBox(" PROJECT "), "GroupBox1");
  auto* g1 = new QGridLayout(GroupBox1);
  CB_BR_C0 = named(new QComboBox, "CB_BR_C0");
  CB_BR_C1 = named(new QComboBox, "CB_BR_C1");
  for (QComboBox* cb : {CB_BR_C0, CB_BR_C1}) {
    for (const auto& t : bitRateTexts()) cb->addItem(q(t));
    cb->setCurrentText("250000");
  }
  E_ID_Board = named(new QLineEdit("0x55"), "E_ID_Board");
  LbButton1 = named(new QPushButton("Write Project"), "LbButton1");
  LbButton2 = named(new QPushButton("Read Project"), "LbButton2");
  Label9 = named(new QLabel, "Label9");
  g1->addWidget(new QLabel("CAN 0 bit rate"), 0, 0);
  g1->addWidget(CB_BR_C0, 0, 1);
  g1->addWidget(new QLabel("CAN 1 bit rate"), 1, 0);
  g1->addWidget(CB_BR_C1, 1, 1);
  g1->addWidget(new QLabel("Board ID"), 2, 0);
  g1->addWidget(E_ID_Board, 2, 1);
  g1->addWidget(LbButton1, 3, 0);
  g1->addWidget(LbButton2, 3, 1);
  g1->addWidget(Label9, 4, 0, 1, 2);

  // FIRMWARE
  GroupBox2 = named(new QGroupBox(" FIRMWARE "), "GroupBox2");
  auto* g2 = new QGridLayout(GroupBox2);
  CB_Read = named(new QCheckBox("Read after write"), "CB_Read");
  CB_Read->setChecked(true);
  LbButton5 = named(new QPushButton("Write Firmware"), "LbButton5");
  Label11 = named(new QLabel, "Label11");
  GPB = named(new QProgressBar, "GPB");
  GPB->setRange(0, 100);
  GPB->setValue(0);
  g2->addWidget(CB_Read, 0, 0);
  g2->addWidget(LbButton5, 0, 1);
  g2->addWidget(Label11, 1, 0, 1, 2);
  g2->addWidget(GPB, 2, 0, 1, 2);

  // UPDATE
  GroupBox3 = named(new QGroupBox(" UPDATE "), "GroupBox3");
  auto* g3 = new QGridLayout(GroupBox3);
  CB_COMPort_List = named(new QComboBox, "CB_COMPort_List");
  CB_COMPort_List->setEditable(true);  // a device path can be typed too
  Btn_Search_COMPort = named(new QPushButton("..."), "Btn_Search_COMPort");
  Btn_Search_COMPort->setToolTip("Search COM Port Avaiable");
  Btn_Connect = named(new QPushButton("Connect COMPort"), "Btn_Connect");
  Btn_Disconnect = named(new QPushButton("Disconnect COMPort"), "Btn_Disconnect");
  LStatusCOMPort = named(new QLabel, "LStatusCOMPort");
  CB_CAN_Search = named(new QComboBox, "CB_CAN_Search");
  CB_CAN_Search->addItem("Search Baudrate");
  for (const auto& t : bitRateTexts()) CB_CAN_Search->addItem(q(t));
  BtnSearchDevice = named(new QPushButton("Search Device"), "BtnSearchDevice");
  Label7 = named(new QLabel, "Label7");
  Label7->setWordWrap(true);
  LStatusCOMPort->setWordWrap(true);
  // While an operation runs (a search of all bit rates can take over 2
  // minutes): a busy bar and Stop, the one control that works then.
  PB_Search = named(new QProgressBar, "PB_Search");
  PB_Search->setRange(0, 0);
  PB_Search->setTextVisible(false);
  PB_Search->setMaximumHeight(14);
  Btn_Stop = named(new QPushButton("Stop"), "Btn_Stop");
  PB_Search->hide();
  Btn_Stop->hide();
  CreateBin = named(new QPushButton("Go to Application"), "CreateBin");
  g3->addWidget(CB_COMPort_List, 0, 0);
  g3->addWidget(Btn_Search_COMPort, 0, 1);
  g3->addWidget(Btn_Connect, 1, 0);
  g3->addWidget(Btn_Disconnect, 1, 1);
  g3->addWidget(LStatusCOMPort, 2, 0, 1, 2);
  g3->addWidget(CB_CAN_Search, 3, 0);
  g3->addWidget(BtnSearchDevice, 3, 1);
  g3->addWidget(Label7, 4, 0, 1, 2);
  g3->addWidget(PB_Search, 5, 0);
  g3->addWidget(Btn_Stop, 5, 1);
  g3->addWidget(CreateBin, 6, 0, 1, 2);

  // automatic panel
  Panel_Auto = named(new QFrame, "Panel_Auto");
  Panel_Auto->setFrameShape(QFrame::StyledPanel);
  auto* pa = new QGridLayout(Panel_Auto);
  LInit = named(new QLabel, "LInit");
  LFirm = named(new QLabel, "LFirm");
  LProj = named(new QLabel, "LProj");
  const char* captions[] = {"INIT :", "FIRMWARE :", "PROJECT :"};
  QLabel* states[] = {LInit, LFirm, LProj};
  for (int i = 0; i < 3; ++i) {
    auto* c = new QLabel(captions[i]);
    QFont f = c->font();
    f.setBold(true);
    c->setFont(f);
    pa->addWidget(c, i, 0);
    pa->addWidget(states[i], i, 1, Qt::AlignLeft);
  }
  ProgressBar1 = named(new QProgressBar, "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  pa->addWidget(ProgressBar1, 3, 0, 1, 2);
  // What the boot entry tries, then the result and where the device was left.
  L_Result = named(new QLabel, "L_Result");
  L_Result->setWordWrap(true);
  L_Result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  pa->addWidget(L_Result, 4, 0, 1, 2);
  auto* version = new QLabel("Ver. 1.002");
  version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pa->addWidget(version, 5, 1);
  pa->setColumnStretch(1, 1);

  root->addWidget(GroupBox1);
  root->addWidget(GroupBox2);
  root->addWidget(GroupBox3);
  root->addWidget(Panel_Auto);

  T_Auto = new QTimer(this);
  T_Auto->setObjectName("T_Auto");
  T_Auto->setInterval(500);
  T_Avvio_Auto = new QTimer(this);
  T_Avvio_Auto->setObjectName("T_Avvio_Auto");
  T_Avvio_Auto->setInterval(300);
  T_Avvio_Auto->setSingleShot(true);

  connect(T_Auto, &QTimer::timeout, this, [this] { T_AutoTimer(); });
  connect(T_Avvio_Auto, &QTimer::timeout, this, &TFMain::Download_Auto);
  connect(Btn_Search_COMPort, &QPushButton::clicked, this, &TFMain::Btn_Search_COMPortClick);
  connect(Btn_Connect, &QPushButton::clicked, this, &TFMain::Btn_ConnectClick);
  connect(Btn_Disconnect, &QPushButton::clicked, this, &TFMain::Btn_DisconnectClick);
  connect(BtnSearchDevice, &QPushButton::clicked, this, &TFMain::BtnSearchDeviceClick);
  connect(Btn_Stop, &QPushButton::clicked, this, &TFMain::Btn_StopClick);
  connect(CreateBin, &QPushButton::clicked, this, &TFMain::CreateBinClick);
  connect(LbButton1, &QPushButton::clicked, this, &TFMain::LbButton1Click);
  connect(LbButton2, &QPushButton::clicked, this, &TFMain::LbButton2Click);
  connect(LbButton5, &QPushButton::clicked, this, &TFMain::LbButton5Click);
}

void TFMain::FormCreate() {
  params_ = parseUpdaterArgs(args_);
  LStatusCOMPort->setText("Disconnect");
  if (args_.empty() || !params_.anyWrite()) {
    // manual mode (with arguments but neither write requested, nothing runs)
    PB_Auto = !args_.empty();
    Panel_Auto->hide();
    setFixedSize(378, 592);
    centre(this);
    Btn_Search_COMPortClick();
    updateButtons();
    return;
  }
  PB_Auto = true;
  autoPanel_ = true;
  GroupBox1->hide();
  GroupBox2->hide();
  GroupBox3->hide();
  Panel_Auto->show();
  // The run can be stopped while it runs (in the panel, beside the version).
  static_cast<QGridLayout*>(Panel_Auto->layout())->addWidget(Btn_Stop, 5, 0, Qt::AlignLeft);
  Btn_Stop->show();
  fitAutomaticPanel();
  centre(this);
  ProgressBar1->setValue(0);
  AggiornaLabel(0, params_.PFirm ? 1 : 0, params_.PProj ? 1 : 0);
  T_Avvio_Auto->start();
}

void TFMain::fitAutomaticPanel() {
  QLayout* l = layout();
  l->activate();  // the result line gets its width, which the window's fixed width keeps
  // Every line of the result shows, a long path included; one line at least.
  const int lines =
      L_Result->text().isEmpty() ? L_Result->fontMetrics().height() : L_Result->heightForWidth(L_Result->width());
  L_Result->setFixedHeight(std::max(L_Result->fontMetrics().height(), lines));
  setFixedSize(kAutoWidth, std::max(kAutoHeight, l->totalSizeHint().height()));
}

void TFMain::AggiornaLabel(int Init, int Firm, int Proj) {
  shown_ = {Init, Firm, Proj};
  paint(LInit, initLook(Init));
  paint(LFirm, firmLook(Firm));
  paint(LProj, projLook(Proj));
  // The badges take the width of their new words before the repaint.
  if (QLayout* l = Panel_Auto->layout()) l->activate();
  repaint();
}

void TFMain::onGui(std::function<void()> f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); }

bool TFMain::runJob(std::function<void()> work, std::function<void()> done) {
  // A job that Disconnect ended is forgotten: it has nothing more to show.
  const bool started = jobs_.start(std::move(work), [this, done = std::move(done)](const std::exception_ptr& failure) {
    if (failure)
      jobFailed(failure);
    else if (done)
      done();
    if (stopRequested_) closeAfterStop();
    updateButtons();
  });
  if (started) updateButtons();
  return started;
}

// Whatever the job was to do is not known done: the bars stop, the automatic
// run closes its port as its own end would, and the message says why.
void TFMain::jobFailed(const std::exception_ptr& failure) {
  const QString why = QString("Error! %1").arg(q(failureText(failure)));
  stopProgress();
  if (autoPanel_) {
    ops_.disconnect();
    ProgressBar1->setRange(0, 100);
    L_Result->setText(QString("Result: %1").arg(why));
    Btn_Stop->hide();
    fitAutomaticPanel();
  }
  messages_->error(why);
}

void TFMain::startProgress() {
  (Panel_Auto->isVisible() ? ProgressBar1 : GPB)->setValue(0);
  T_Auto->start();
}

// A failure never leaves a progress bar that looks like a finished transfer.
void TFMain::stopProgress() {
  T_Auto->stop();
  (Panel_Auto->isHidden() ? GPB : ProgressBar1)->setValue(0);
}

void TFMain::T_AutoTimer() {
  Progress p = ops_.progress();
  (Panel_Auto->isHidden() ? GPB : ProgressBar1)->setValue(progressPercent(p));
  if (p.stato == kIdle) T_Auto->stop();
}

void TFMain::Download_Auto() {
  auto report = std::make_shared<RunReport>();
  const bool started = runJob(
      [this, report] {
        AutoSequence seq(params_);
        runAutoSequence(seq, ops_, params_, [this](const AutoStatus& s) {
          onGui([this, s] {
            auto started = [](int now, int before) {
              return now != before && (now == TransferWriting || now == TransferReading);
            };
            const bool transferStarts = started(s.firm, shown_.firm) || started(s.proj, shown_.proj);
            auto failed = [](int now, int before) {
              return now != before && now >= TransferError && now <= TransferFileMissing;
            };
            const bool failure = failed(s.firm, shown_.firm) || failed(s.proj, shown_.proj);
            if (s.init != InitWaiting) {
              ProgressBar1->setRange(0, 100);
              if (shown_.init == InitWaiting && !L_Result->text().isEmpty()) {  // the search has ended
                L_Result->clear();
                fitAutomaticPanel();
              }
            }
            AggiornaLabel(s.init, s.firm, s.proj);
            if (transferStarts) startProgress();
            if (failure) stopProgress();
          });
        });
        *report = runReport(seq, ops_.lastError());
        // Nothing more is sent: the port is closed, whatever the end.
        ops_.disconnect();
      },
      [this, report] {
        T_Auto->stop();
        L_Result->setText(QString("Result: %1\n%2").arg(q(report->result), q(report->device)));
        Btn_Stop->hide();
        fitAutomaticPanel();
      });
  // Until the boot entry has ended (over 2 minutes when the bit rate is
  // searched and nothing answers) the bar is busy rather than standing at 0.
  // The job's status changes arrive as queued calls, so none came yet.
  if (started) ProgressBar1->setRange(0, 0);
}

bool TFMain::checkInit() {
  if (Do_init) return true;
  messages_->error("Error! Connect ComPort and Search the device before");
  return false;
}

void TFMain::Btn_Search_COMPortClick() {
  CB_COMPort_List->clear();
  for (const auto& p : listComPorts()) CB_COMPort_List->addItem(q(p));
  if (CB_COMPort_List->count() > 0) CB_COMPort_List->setCurrentIndex(0);
}

void TFMain::updateButtons() {
  if (autoPanel_) {
    Btn_Stop->setEnabled(jobs_.running());
    return;
  }
  const bool idle = !jobs_.running();
  // During an operation only Stop works; the port is chosen while disconnected.
  for (QWidget* w : std::initializer_list<QWidget*>{CB_COMPort_List, Btn_Search_COMPort, Btn_Connect})
    w->setEnabled(idle && !Do_init);
  for (QWidget* w : std::initializer_list<QWidget*>{Btn_Disconnect, BtnSearchDevice, CB_CAN_Search, CreateBin,
                                                    LbButton1, LbButton2, LbButton5})
    w->setEnabled(idle && Do_init);
  for (QWidget* w : std::initializer_list<QWidget*>{CB_BR_C0, CB_BR_C1, E_ID_Board, CB_Read}) w->setEnabled(idle);
  const QString why = Do_init ? QString() : QStringLiteral("Connect the COM port first");
  for (QPushButton* b : {BtnSearchDevice, CreateBin, LbButton1, LbButton2, LbButton5}) b->setToolTip(why);
  PB_Search->setVisible(!idle);
  Btn_Stop->setVisible(!idle);
  Btn_Stop->setEnabled(!idle);
}

void TFMain::Btn_ConnectClick() {
  // a second Connect ends the first worker before the new one opens the port
  const std::string port = PB_Auto && !args_.empty() && Panel_Auto->isVisible()
                               ? args_.front()
                               : CB_COMPort_List->currentText().trimmed().toStdString();
  auto opened = std::make_shared<bool>(false);
  runJob([this, port, opened] { *opened = ops_.connect(port); },
         [this, opened] {
           Do_init = *opened;
           // The reason too: "the port ... is in use by another program".
           const QString why = *opened ? QString() : q(ops_.lastError());
           LStatusCOMPort->setText(*opened         ? QString("COM Port Connected")
                                   : why.isEmpty() ? QString("Error!!")
                                                   : QString("Error!! %1").arg(why));
         });
}

void TFMain::Btn_DisconnectClick() {
  // a running transfer is ended first, so the worker is never destroyed under it
  if (jobs_.running()) {
    ops_.abort();
    jobs_.waitAndForget();
    T_Auto->stop();
  }
  ops_.clearAbort();
  ops_.disconnect();
  LStatusCOMPort->setText("Disconnect");
  // Nothing is known of the device once the port is closed.
  Label7->clear();
  Do_init = false;
  updateButtons();
}

void TFMain::closeAfterStop() {
  stopRequested_ = false;
  T_Auto->stop();
  ops_.clearAbort();
  ops_.disconnect();
  Do_init = false;
  LStatusCOMPort->setText("Disconnect");
  Label7->setText("Stopped: the port is closed; the device may be left in its boot loader");
}

void TFMain::BtnSearchDeviceClick() {
  if (!checkInit()) return;
  const int index = CB_CAN_Search->currentIndex();
  auto found = std::make_shared<int>(-1);
  if (!runJob([this, index, found] { *found = ops_.searchSlave(index); },
              [this, found] {
                // A stopped search says so when the port is closed.
                if (stopRequested_) return;
                Label7->setText(*found > 0 ? QString("Device Found (@ %1)").arg(q(STR_Baudrate(*found)))
                                           : QString("Error! Device Not Found"));
              }))
    return;
  Label7->setText("Searching...");
}

void TFMain::Btn_StopClick() {
  if (!jobs_.running()) return;
  // The automatic sequence ends through its own clean-up (it closes the port);
  // a manual operation ends as failed and the port is closed after it.
  if (!autoPanel_) stopRequested_ = true;
  ops_.abort();
}

void TFMain::CreateBinClick() {
  if (!checkInit()) return;
  auto sent = std::make_shared<bool>(false);
  if (runJob([this, sent] { *sent = ops_.goToApp(); },
             [this, sent] {
               // The boot loader does not answer this command: only the sending is known.
               Label7->setText(*sent ? "Command to start the application sent"
                                     : "Error! The command to start the application could not be sent");
             }))
    Label7->setText("Going to the application...");
}

void TFMain::LbButton1Click() {
  if (!checkInit()) return;
  Label9->clear();
  auto record = buildProjectRecord(CB_BR_C0->currentText().toStdString(), CB_BR_C1->currentText().toStdString(),
                                   E_ID_Board->text().trimmed().toStdString());
  if (!record) {
    // Nothing is written; the label says why rather than nothing at all.
    Label9->setText(QString("Error! Board ID is not a number: %1").arg(E_ID_Board->text()));
    return;
  }
  auto written = std::make_shared<bool>(false);
  if (runJob([this, r = *record, written] { *written = ops_.writeProject(r); },
             [this, written] { Label9->setText(*written ? "Project written" : "Error on Write Project"); }))
    Label9->setText("Writing project...");
}

void TFMain::LbButton2Click() {
  Label9->clear();
  if (!checkInit()) return;
  Label9->setText("Reading project...");
  auto record = std::make_shared<std::optional<std::array<std::uint8_t, 16>>>();
  // waits for the device's answer rather than a fixed time
  runJob([this, record] { *record = ops_.readProject(); },
         [this, record] {
           if (!*record) {
             Label9->setText("Error on Read Project data");
             return;
           }
           ProjectRecordView v = decodeProjectRecord(**record);
           if (v.bitRate0Item >= 0) CB_BR_C0->setCurrentIndex(v.bitRate0Item);
           if (v.bitRate1Item >= 0) CB_BR_C1->setCurrentIndex(v.bitRate1Item);
           E_ID_Board->setText(q(v.boardId));
           Label9->setText(q(v.message));
         });
}

void TFMain::LbButton5Click() {
  if (!checkInit()) return;
  if (jobs_.running()) return;
  if (!messages_->question("Do you really want to update the firmware?")) return;
  const std::filesystem::path firmware = manualFirmwareFile(programDir_);
  const std::filesystem::path prefix = firmware.parent_path() / "Sim408xx";
  const bool readAfter = CB_Read->isChecked();
  runJob([this, firmware, prefix, readAfter] {
    enum Bar { Keep, Start, Clear };
    auto say = [this](const char* text, Bar bar = Keep) {
      onGui([this, t = QString(text), bar] {
        Label11->setText(t);
        if (bar == Start) startProgress();
        if (bar == Clear) stopProgress();
      });
    };
    say("Write Firmware", Start);
    if (ops_.writeFile(0, firmware) != TransferResult::Ok || !ops_.writeCheckRecord()) {
      say("Error in Write Firmware", Clear);
      return;
    }
    // Stopped after the check record: written, but not what was asked for.
    if (!ops_.waitMs(1000)) {
      say("Firmware written; stopped before the end", Clear);
      return;
    }
    if (!readAfter) {
      say("Update Done");
      return;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(firmware, ec);
    say("Read Firmware", Start);
    const auto readBack = readBackFileName(prefix, LocalTime::now());
    if (ec || ops_.readFile(0, readBack, static_cast<std::uint32_t>(size)) != TransferResult::Ok) {
      say("Error in Read Firmware", Clear);
      return;
    }
    if (Confronta_File(firmware, readBack))
      say("Update Done");
    else
      say("Error after read", Clear);
  });
}

void TFMain::closeEvent(QCloseEvent* e) {
  // closing ends a running operation; the worker closes the port
  ops_.abort();
  jobs_.waitAndForget();
  e->accept();
}

}  // namespace tessaro::canupdate::ui
