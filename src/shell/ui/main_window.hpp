#pragma once
// TFTessaroFirmWare: the wizard main window. It owns the shell state (folders,
// settings, texts, active project), lays out the steps of the product type,
// dispatches every step button and runs the periodic version check. The
// dialogs of the project tables and the update actions are reached through
// its DialogRegistry, so this window does not depend on their code.
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>

#include "shell/ui/dialog_registry.hpp"
#include "shell/ui/shell_context.hpp"
#include "shell/ui/version_checker.hpp"
#include "uikit/window_places.hpp"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tessaro {

class ClickableLabel;
class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;

inline constexpr int kFirstVersionCheckMs = 60000;
inline constexpr int kVersionCheckEveryMs = 7200000;

class TFTessaroFirmWare : public QWidget {
  Q_OBJECT
 public:
  // `programFolder` holds the program and the updaters; `dataFolder` holds
  // MASTER, PROJECTS, LANGUAGE and Tessaro.xml (the same folder unless the
  // program's folder cannot be written).
  TFTessaroFirmWare(ProductType type, const std::filesystem::path& programFolder,
                    const std::filesystem::path& dataFolder, QWidget* parent = nullptr);
  ~TFTessaroFirmWare() override;

  // The shell's own dialogs, created once in the start-up order.
  void createShellDialogs();

  ShellContext& context() { return ctx_; }
  DialogRegistry& dialogs() { return registry_; }

  // The one handler of every button of the window, by object name.
  void Btn_Click(const QString& button);
  void Set_Lang();
  void Set_Files();
  void Open_Project();
  void Create_New_Project();
  // Writes Tessaro.xml; a failure is reported.
  bool Save_Setting();
  void Show_ParGen_Form();
  void Check_DM1_Enable();
  bool Check_Modules_Creation();
  void Check_Create_GSD();
  void Create_EDS();
  void Update_Device(int Type_Board);
  int Select_Type_808() const;
  // Starts the periodic version check; the window stays usable while it
  // runs and shows that it is working.
  void Timer_UpdateTimer();
  VersionChecker* versionChecker() const { return checker_; }
  void Change_Language();
  void L_TarvexClick();

  // Makes `name` the active project (empty: none) and refreshes the labels.
  void setActiveProject(const std::string& name);
  QTimer* updateTimer() const { return updateTimer_; }
  TFNew_Project* newProjectDialog() const { return newProject_; }
  TFOpenConf* openConfDialog() const { return openConf_; }
  TFAbout* aboutDialog() const { return about_; }
  TFSoftOptions* optionsDialog() const { return options_; }
  QPushButton* button(const QString& name) const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate(const std::filesystem::path& programFolder, const std::filesystem::path& dataFolder);
  void placeControls();
  void setTabOrderOfSteps();
  void enableUpdateTimer();
  void showProjectLabels();
  void showVersionCheckResult(VersionCheckResult result);

  ShellContext ctx_;
  // The table windows' places, kept in the settings file.
  std::unique_ptr<WindowPlaces> places_;
  DialogRegistry registry_;
  std::map<QString, QPushButton*> buttons_;
  std::vector<QLabel*> stepLabels_;
  QLabel* swCode_ = nullptr;
  QLabel* swDesc_ = nullptr;
  QLabel* begin_ = nullptr;
  QLabel* nameConf_ = nullptr;
  QLabel* nameConfL2_ = nullptr;
  QFrame* shape1_ = nullptr;
  ClickableLabel* tarvex_ = nullptr;
  QLabel* llUpdate_ = nullptr;
  QLabel* checking_ = nullptr;
  QProgressBar* checkingBusy_ = nullptr;
  VersionChecker* checker_ = nullptr;
  QTimer* updateTimer_ = nullptr;

  TFNew_Project* newProject_ = nullptr;
  TFOpenConf* openConf_ = nullptr;
  TFAbout* about_ = nullptr;
  TFSoftOptions* options_ = nullptr;
};

}  // namespace tessaro
