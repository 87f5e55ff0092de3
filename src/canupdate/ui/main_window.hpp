#pragma once
// `TFMain`: the updater window. With arguments that ask for a write it runs
// the automatic sequence in its panel; without arguments it is the manual
// service window. Operations run as jobs off the window thread and drive the
// worker; the window only shows what they report and polls progress every
// 500 ms. A job's end is handled in a slot of its own.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canupdate/auto_sequence.hpp"
#include "canupdate/command_line.hpp"
#include "canupdate/transport.hpp"
#include "canupdate/ui/message_sink.hpp"
#include "canupdate/updater_ops.hpp"
#include "uikit/job_runner.hpp"

class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QFrame;

namespace tessaro::canupdate::ui {

class TFMain : public QWidget {
  Q_OBJECT
 public:
  // `clock` and `messages` default to the real ones; `programDir` to the
  // program's folder (the manual firmware is programDir/master/Sim408xx.sim).
  TFMain(std::vector<std::string> args, TransportFactory factory, Clock* clock = nullptr,
         MessageSink* messages = nullptr, std::filesystem::path programDir = {}, QWidget* parent = nullptr);
  ~TFMain() override;

  bool busy() const { return jobs_.running(); }
  bool automaticMode() const { return PB_Auto; }
  const AutoStatus& autoStatus() const { return shown_; }

  void AggiornaLabel(int Init, int Firm, int Proj);

 public slots:
  void Btn_Search_COMPortClick();
  void Btn_ConnectClick();
  void Btn_DisconnectClick();
  void BtnSearchDeviceClick();
  // Ends the running operation as failed; the port is closed afterwards.
  void Btn_StopClick();
  void CreateBinClick();
  void LbButton1Click();
  void LbButton2Click();
  void LbButton5Click();
  void Download_Auto();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate();
  void buildWidgets();
  void T_AutoTimer();
  void startProgress();
  void stopProgress();
  bool checkInit();
  // Manual mode: each control enabled only when what it does can run.
  void updateButtons();
  // After a stopped operation: the port closed, and the window says so.
  void closeAfterStop();
  // The automatic panel's height for what it shows now.
  void fitAutomaticPanel();
  // Runs `work` as a job; `done` afterwards on the window's thread, unless
  // the work threw. False while another job runs.
  bool runJob(std::function<void()> work, std::function<void()> done = {});
  void jobFailed(const std::exception_ptr& failure);
  void onGui(std::function<void()> f);

  // command line
  std::vector<std::string> args_;
  UpdaterArgs params_;
  bool Do_init = false;
  bool PB_Auto = false;
  bool autoPanel_ = false;  // the automatic panel is shown (a write was asked for)

  std::unique_ptr<Clock> ownClock_;
  Clock* clock_;
  std::unique_ptr<MessageSink> ownMessages_;
  MessageSink* messages_;
  std::filesystem::path programDir_;
  UpdaterOps ops_;
  JobRunner jobs_;
  bool stopRequested_ = false;
  AutoStatus shown_;

  // widgets (object names as the controls' names)
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
  QComboBox *CB_BR_C0, *CB_BR_C1, *CB_COMPort_List, *CB_CAN_Search;
  QLineEdit* E_ID_Board;
  QPushButton *LbButton1, *LbButton2, *LbButton5, *Btn_Search_COMPort, *Btn_Connect, *Btn_Disconnect, *BtnSearchDevice,
      *CreateBin, *Btn_Stop;
  QLabel *Label9, *Label11, *LStatusCOMPort, *Label7, *LInit, *LFirm, *LProj, *L_Result;
  QCheckBox* CB_Read;
  QProgressBar *GPB, *ProgressBar1, *PB_Search;
  QFrame* Panel_Auto;
  QTimer *T_Auto, *T_Avvio_Auto;
};

}  // namespace tessaro::canupdate::ui
