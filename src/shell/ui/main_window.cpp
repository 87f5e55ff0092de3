/*
 * Builds and drives the wizard main window. Construction loads English, lays out the product
 * type's controls, prepares the data folders, loads settings, arms the version-check timer,
 * applies the saved language and restores the last project, then sets the captions. Every button
 * click reaches Btn_Click, which serves the shell's own buttons and otherwise demands an active
 * project before opening a registered dialog or running a registered action. Each version check
 * stops the timer while it runs and restarts it with the long interval when its result arrives;
 * settings are saved when the window closes.
 */
#include "shell/ui/main_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>

#include "platform/desktop_open.hpp"
#include "shell/project_checks.hpp"
#include "shell/ui/about_dialog.hpp"
#include "shell/ui/clickable_label.hpp"
#include "shell/ui/project_dialogs.hpp"
#include "shell/ui/soft_options_dialog.hpp"
#include "shell/ui/version_checker.hpp"
#include "shell/ui/window_parts.hpp"
#include "uikit/focus_ring.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

namespace {

// Every step button has this size; their columns and rows come from StepLayout.
constexpr int kStepButtonWidth = 170;
constexpr int kStepButtonHeight = 40;

// Both parts are HTML-escaped, so an ampersand or angle bracket in the URL or the caption cannot
// break the link markup.
QString linkHtml(const QString& url, const QString& text) {
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

// Window places live in the settings, written with them when the program
// closes (Save_Setting reports a failure).
class SettingsWindowPlaces : public WindowPlaces {
 public:
  // Holds only a reference. ctx_ is declared before places_, so the settings are destroyed after
  // this object.
  explicit SettingsWindowPlaces(ShellSettings& settings) : settings_(settings) {}
  // A window with no saved entry gives nullopt.
  std::optional<QRect> place(const QString& window) const override {
    const auto it = settings_.windowPlaces.find(window.toStdString());
    if (it == settings_.windowPlaces.end()) return std::nullopt;
    return QRect(it->second.x, it->second.y, it->second.width, it->second.height);
  }
  // Overwrites any earlier place of the same window; it only reaches the disk when Save_Setting
  // writes the settings.
  void keep(const QString& window, const QRect& r) override {
    settings_.windowPlaces[window.toStdString()] = {r.x(), r.y(), r.width(), r.height()};
  }

 private:
  ShellSettings& settings_;
};

}  // namespace

TFTessaroFirmWare::TFTessaroFirmWare(ProductType type, const std::filesystem::path& programFolder,
                                     const std::filesystem::path& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  ctx_.type = type;
  setObjectName(QStringLiteral("TFTessaroFirmWare"));
  FormCreate(programFolder, dataFolder);
}

TFTessaroFirmWare::~TFTessaroFirmWare() {
  // The places are registered globally through setWindowPlaces. They are detached only while they
  // are still this window's, so the global pointer does not outlive places_, and a registration
  // made elsewhere is left alone.
  if (&windowPlaces() == places_.get()) setWindowPlaces(nullptr);
}

void TFTessaroFirmWare::FormCreate(const std::filesystem::path& programFolder,
                                   const std::filesystem::path& dataFolder) {
  // The default texts come first, so the table is complete before any caption is set; the saved
  // language is applied over them later.
  ctx_.texts.Load_Default_Lang();
  placeControls();

  ctx_.programFolder = programFolder;
  ctx_.folders = ShellFolders::beside(dataFolder);
  // The folders are created before the language folder is seeded and before the settings file is
  // read from them.
  ctx_.folders.create();
  // English is always offered, also when the language files live in the
  // user's folder rather than beside the program.
  if (const IoResult seeded = seedLanguageFolder(programFolder / "LANGUAGE", ctx_.folders.language); !seeded)
    messages().error(this, QString::fromStdString(seeded.message));

  // The web host and the window places both depend on the loaded settings, so they follow the
  // load.
  ctx_.settings = loadShellSettings(ctx_.folders.settingsFile());
  ctx_.host = webHost(ctx_.settings);
  places_ = std::make_unique<SettingsWindowPlaces>(ctx_.settings);
  setWindowPlaces(places_.get());

  // The checker and the timer are children of this window and are destroyed with it. The first
  // check waits kFirstVersionCheckMs, one minute.
  checker_ = new VersionChecker(this);
  connect(checker_, &VersionChecker::finished, this, &TFTessaroFirmWare::showVersionCheckResult);
  updateTimer_ = new QTimer(this);
  updateTimer_->setObjectName(QStringLiteral("Timer_Update"));
  updateTimer_->setInterval(kFirstVersionCheckMs);
  connect(updateTimer_, &QTimer::timeout, this, &TFTessaroFirmWare::Timer_UpdateTimer);
  // The timer runs only when the settings allow Internet use and a check at start.
  enableUpdateTimer();

  setWindowTitle(QString::fromStdString(windowCaption(ctx_.type)));
  setLabelText(swCode_, QString::fromLatin1(ctx_.product().swCode));
  setLabelText(swDesc_, QString::fromLatin1(ctx_.product().description));

  // Init_Lang returns the language actually applied, so a missing language file stores English
  // back into the settings.
  ctx_.settings.language = ctx_.texts.Init_Lang(ctx_.folders.language, ctx_.settings.language);

  // The last project, when its folder is still there.
  std::string last = ctx_.settings.projectName;
  std::error_code ec;
  // A stored project whose folder is gone, or any error while checking it, clears the name, so the
  // window starts with no project rather than a stale one.
  if (last.empty() || !std::filesystem::is_directory(ctx_.folders.projects / toPath(QString::fromStdString(last)), ec))
    last.clear();
  ctx_.settings.projectName = last;
  ctx_.projectPath =
      last.empty() ? std::filesystem::path() : ctx_.folders.projects / toPath(QString::fromStdString(last));
  // Set_Lang needs the final texts and project name, and Set_Files needs projectPath, so both come
  // last.
  Set_Lang();
  Set_Files();
}

void TFTessaroFirmWare::placeControls() {
  swCode_ = placed<QLabel>(this, "L_SW_Code", 16, 8);
  QFont codeFont = swCode_->font();
  codeFont.setPixelSize(26);
  codeFont.setBold(true);
  swCode_->setFont(codeFont);
  swDesc_ = placed<QLabel>(this, "L_SW_Desc", 16, 42);
  QFont descFont = swDesc_->font();
  descFont.setPixelSize(16);
  descFont.setBold(true);
  swDesc_->setFont(descFont);

  // The three title buttons sit 58 pixels apart (50 wide plus an 8-pixel gap), at x = 516, 574 and
  // 632.
  const std::pair<const char*, QStyle::StandardPixmap> icons[] = {{"Btn_Info", QStyle::SP_MessageBoxInformation},
                                                                  {"Btn_Opz", QStyle::SP_FileDialogDetailedView},
                                                                  {"Btn_Close", QStyle::SP_DialogCloseButton}};
  int left = 516;
  for (const auto& [name, icon] : icons) {
    QPushButton* b = placedButton(this, name, left, 8, 50, 50);
    b->setIcon(style()->standardIcon(icon));
    b->setIconSize(QSize(32, 32));
    buttons_[QLatin1String(name)] = b;
    left += 58;
  }

  begin_ = placed<QLabel>(this, "L_Begin", 16, 84);
  auto* shape2 = placed<QFrame>(this, "Shape2", 80, 70, 604, 36);
  shape2->setFrameShape(QFrame::Box);
  nameConf_ = placed<QLabel>(this, "L_Name_Conf", 87, 75);
  nameConfL2_ = placed<QLabel>(this, "L_Name_Conf_L2", 87, 88);
  QFont nameFont = nameConfL2_->font();
  nameFont.setBold(true);
  nameConfL2_->setFont(nameFont);

  const ProductInfo& p = ctx_.product();
  // Eight step labels always exist, so Set_Lang can index all of them; labels past the product's
  // step count are hidden.
  for (int s = 1; s <= 8; ++s) {
    const QByteArray name = "L_Step_" + QByteArray::number(s);
    QLabel* l = placed<QLabel>(this, name.constData(), 16, StepLayout::labelTop(s));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setVisible(s <= static_cast<int>(p.steps.size()));
    stepLabels_.push_back(l);
  }
  // Every button of the table is created hidden. Only those named by the product's steps are
  // placed and shown below, yet every button still exists for lookups by name.
  for (const StepButtonInfo& b : stepButtonTable()) {
    QPushButton* button = placedButton(this, b.name, 0, 0, kStepButtonWidth, kStepButtonHeight);
    button->hide();
    buttons_[QLatin1String(b.name)] = button;
  }
  for (std::size_t s = 0; s < p.steps.size(); ++s) {
    for (std::size_t c = 0; c < p.steps[s].size() && c < 3; ++c) {
      // Each name in a product step must be in the button table, or at() throws std::out_of_range.
      // Names past the third of a step are ignored.
      QPushButton* b = buttons_.at(QLatin1String(p.steps[s][c]));
      b->move(StepLayout::kButtonColumns[c], StepLayout::buttonTop(static_cast<int>(s) + 1));
      b->show();
    }
  }
  // Connects every button created so far, the title buttons included, to Btn_Click; each lambda
  // keeps its own copy of the object name.
  for (auto& [name, b] : buttons_) connect(b, &QPushButton::clicked, this, [this, n = name] { Btn_Click(n); });
  setTabOrderOfSteps();

  // The link label, the separator, the update line and the window height all hang off the row of
  // Btn_CreateBin. A step number below 1 is raised to 1.
  const int lastStep = std::max(1, stepOfButton(ctx_.type, "Btn_CreateBin"));
  const int createBinTop = StepLayout::buttonTop(lastStep);
  tarvex_ = placed<ClickableLabel>(this, "L_Tarvex", 565, StepLayout::labelTop(lastStep));
  tarvex_->setCursor(Qt::PointingHandCursor);
  QPalette link = tarvex_->palette();
  link.setColor(QPalette::WindowText, QColor(0, 0, 200));
  tarvex_->setPalette(link);
  QFont linkFont = tarvex_->font();
  linkFont.setUnderline(true);
  tarvex_->setFont(linkFont);
  connect(tarvex_, &ClickableLabel::clicked, this, &TFTessaroFirmWare::L_TarvexClick);

  shape1_ = placed<QFrame>(this, "Shape1", 10, createBinTop + 51, 674, 1);
  shape1_->setFrameShape(QFrame::HLine);
  shape1_->setFrameShadow(QFrame::Plain);
  shape1_->setLineWidth(1);

  llUpdate_ = placed<QLabel>(this, "LL_Update", 80, createBinTop + 66, 520, 22);
  llUpdate_->setTextFormat(Qt::RichText);
  connect(llUpdate_, &QLabel::linkActivated, this, [](const QString& url) { openWebPage(QUrl(url)); });
  llUpdate_->hide();
  // While the version check runs: a line and a busy bar where the link appears.
  checking_ = placed<QLabel>(this, "L_Checking_Update", 80, createBinTop + 66, 300, 22);
  checking_->hide();
  checkingBusy_ = placed<QProgressBar>(this, "PB_Checking_Update", 300, createBinTop + 71, 160, 12);
  // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a percentage.
  checkingBusy_->setRange(0, 0);
  checkingBusy_->setTextVisible(false);
  checkingBusy_->hide();

  // The window ends 152 pixels below the last button row. That leaves room for the separator at
  // +51 and the update line at +66.
  setFixedSize(694, createBinTop + 152);
  // Centres the window on the primary screen's available area; with no screen it stays where Qt
  // puts it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

// Tab goes through the steps as the user works: step 1 to the last, each
// step's buttons left to right; then the title bar's buttons. The first
// step's first button has the focus when the window opens.
void TFTessaroFirmWare::setTabOrderOfSteps() {
  std::vector<QWidget*> order;
  for (const auto& step : ctx_.product().steps)
    for (std::size_t c = 0; c < step.size() && c < 3; ++c) order.push_back(buttons_.at(QLatin1String(step[c])));
  for (const char* name : {"Btn_Info", "Btn_Opz", "Btn_Close"}) order.push_back(buttons_.at(QLatin1String(name)));
  for (std::size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
  // StrongFocus lets each button take focus both by Tab and by click.
  for (QWidget* w : order) w->setFocusPolicy(Qt::StrongFocus);
  if (!order.empty()) order.front()->setFocus(Qt::OtherFocusReason);
  new FocusRing(this);
}

void TFTessaroFirmWare::createShellDialogs() {
  // A second call returns at once, so each shell dialog is created and registered only once.
  if (newProject_) return;
  newProject_ = new TFNew_Project(ctx_, this);
  openConf_ = new TFOpenConf(ctx_, this);
  about_ = new TFAbout(ctx_, this);
  // The options dialog calls back into Change_Language, so a language chosen there retitles this
  // window and the registered dialogs.
  options_ = new TFSoftOptions(
      ctx_, [this] { Change_Language(); }, this);
  registry_.add(
      "TFNew_Project", [this] { return newProject_->exec() == QDialog::Accepted; },
      [this] { newProject_->Set_Lang(); });
  registry_.add(
      "TFOpenConf", [this] { return openConf_->exec() == QDialog::Accepted; }, [this] { openConf_->Set_Lang(); });
  // The About dialog is registered without a Set_Lang, so a language change leaves it as it is.
  registry_.add("TFAbout", [this] { return about_->exec() == QDialog::Accepted; });
  registry_.add(
      "TFSoftOptions", [this] { return options_->exec() == QDialog::Accepted; }, [this] { options_->Set_Lang(); });
}

QPushButton* TFTessaroFirmWare::button(const QString& name) const {
  auto it = buttons_.find(name);
  // Returns nullptr for an unknown name, unlike the internal lookups that use at().
  return it == buttons_.end() ? nullptr : it->second;
}

void TFTessaroFirmWare::Set_Lang() {
  setLabelText(begin_, ctx_.text(0));
  // Step labels 1 to 7 take texts 1 to 7; the eighth takes text 336.
  for (int s = 1; s <= 8; ++s) setLabelText(stepLabels_[static_cast<std::size_t>(s - 1)], ctx_.text(s <= 7 ? s : 336));
  for (const StepButtonInfo& b : stepButtonTable()) {
    QPushButton* button = buttons_.at(QLatin1String(b.name));
    // A table entry with a negative text index uses its fixed caption instead of a translated one.
    // A tooltip is set only when the entry has one, so an earlier tooltip is not cleared.
    button->setText(b.text >= 0 ? ctx_.text(b.text) : QString::fromLatin1(b.fixed));
    if (b.tip) button->setToolTip(QString::fromLatin1(b.tip));
  }
  buttons_.at(QStringLiteral("Btn_Info"))->setToolTip(ctx_.text(19));
  buttons_.at(QStringLiteral("Btn_Opz"))->setToolTip(ctx_.text(20));
  buttons_.at(QStringLiteral("Btn_Close"))->setToolTip(ctx_.text(21));
  // Set here rather than when the controls are placed, because the host is known only after the
  // settings are loaded.
  setLabelText(tarvex_, QUrl(QString::fromStdString(ctx_.host)).host());
  showProjectLabels();
}

void TFTessaroFirmWare::showProjectLabels() {
  // With no project, the two lines show texts 8 and 9 instead of the project name.
  if (!ctx_.settings.projectName.empty()) {
    setLabelText(nameConf_, ctx_.text(10));
    setLabelText(nameConfL2_, QString::fromStdString(ctx_.settings.projectName));
  } else {
    setLabelText(nameConf_, ctx_.text(8));
    setLabelText(nameConfL2_, ctx_.text(9));
  }
}

void TFTessaroFirmWare::Set_Files() { ctx_.files = tessaro::Set_Files(ctx_.type, ctx_.projectPath); }

void TFTessaroFirmWare::setActiveProject(const std::string& name) {
  ctx_.settings.projectName = name;
  // An empty name gives an empty projectPath, so the file set is rebuilt for no project.
  ctx_.projectPath =
      name.empty() ? std::filesystem::path() : ctx_.folders.projects / toPath(QString::fromStdString(name));
  showProjectLabels();
  Set_Files();
  // The DM1 buttons exist only for products with dm1Buttons, and Check_DM1_Enable looks them up
  // with at().
  if (ctx_.product().dm1Buttons) Check_DM1_Enable();
}

void TFTessaroFirmWare::Create_New_Project() {
  // Nothing changes when the dialog has not been created yet or is cancelled.
  if (!newProject_ || newProject_->exec() != QDialog::Accepted) return;
  setActiveProject(newProject_->createdName());
}

void TFTessaroFirmWare::Open_Project() {
  if (!openConf_ || openConf_->exec() != QDialog::Accepted) return;
  // The chosen name is read from the dialog's Name_Conf after it closes with OK.
  setActiveProject(openConf_->Name_Conf.toStdString());
}

bool TFTessaroFirmWare::Save_Setting() {
  const IoResult r = tessaro::Save_Setting(ctx_.folders.settingsFile(), ctx_.settings);
  // The message comes from the IoResult; the caller still gets false and can carry on.
  if (!r) messages().error(this, QString::fromStdString(r.message));
  return r.ok;
}

void TFTessaroFirmWare::enableUpdateTimer() {
  if (ctx_.settings.internetEnabled && ctx_.settings.checkAtStart) {
    // An active timer is left running, so confirming the options does not reset the countdown to
    // the next check.
    if (!updateTimer_->isActive()) updateTimer_->start();
  } else {
    // Turning the check off stops a pending check before it starts.
    updateTimer_->stop();
  }
}

void TFTessaroFirmWare::Btn_Click(const QString& b) {
  // The shell buttons come first because they work without a project. Every other button needs one
  // and shows text 22 otherwise.
  if (b == QLatin1String("Btn_New")) return Create_New_Project();
  if (b == QLatin1String("Btn_Open")) return Open_Project();
  if (b == QLatin1String("Btn_Close")) {
    close();
    return;
  }
  if (b == QLatin1String("Btn_Info")) {
    registry_.show("TFAbout");
    return;
  }
  if (b == QLatin1String("Btn_Opz")) {
    if (registry_.show("TFSoftOptions")) {
      // Settings are saved and the timer is re-evaluated only when the options dialog closed with
      // OK.
      Save_Setting();
      enableUpdateTimer();
    }
    return;
  }
  if (!ctx_.hasProject()) {
    messages().error(this, ctx_.text(22));
    return;
  }
  if (b == QLatin1String("Btn_Prm_Gen")) return Show_ParGen_Form();
  if (b == QLatin1String("Btn_CreateBin")) return Update_Device(0);
  if (b == QLatin1String("Btn_CreateBin_USB")) return Update_Device(1);
  if (b == QLatin1String("Btn_CANopen_EDSFile")) return Create_EDS();
  if (b == QLatin1String("Btn_GSD_File")) return Check_Create_GSD();
  // Any other button maps to a registered window name, which may depend on the Select_Type_808
  // value. An empty name or an unregistered window does nothing.
  const std::string window = dialogForButton(ctx_.type, b.toStdString(), Select_Type_808());
  if (!window.empty()) registry_.show(window);
}

void TFTessaroFirmWare::Show_ParGen_Form() {
  registry_.show("TFParGen");
  // The parameter dialog can change the ParGen file, so the DM1 buttons are re-evaluated after it
  // closes, whatever its result.
  if (ctx_.product().dm1Buttons) Check_DM1_Enable();
}

void TFTessaroFirmWare::Check_DM1_Enable() {
  // Both DM1 buttons are enabled together, and only with a project whose ParGen file allows DM1
  // sending.
  const bool enabled = ctx_.hasProject() && dm1SendingEnabled(ctx_.file(ProjectFile::ParGen));
  buttons_.at(QStringLiteral("Btn_Modbus_Read_DM1"))->setEnabled(enabled);
  buttons_.at(QStringLiteral("Btn_Define_Alarms_DM1"))->setEnabled(enabled);
}

bool TFTessaroFirmWare::Check_Modules_Creation() {
  const int error = tessaro::Check_Modules_Creation(ctx_.files);
  // Zero means the modules are complete; any other value is the index of the error text to show.
  if (error == 0) return true;
  messages().error(this, ctx_.text(error));
  return false;
}

void TFTessaroFirmWare::Check_Create_GSD() {
  if (Check_Modules_Creation() && registry_.writeGsd) registry_.writeGsd();
}

void TFTessaroFirmWare::Create_EDS() {
  // Without a registered EDS writer the user is not asked for a file at all.
  if (!registry_.writeEds) return;
  QFileDialog save(this);
  save.setObjectName(QStringLiteral("SaveEDS"));
  save.setAcceptMode(QFileDialog::AcceptSave);
  save.setNameFilter(QStringLiteral("Electronic Data Sheet (*.eds)"));
  save.setDefaultSuffix(QStringLiteral("eds"));
  save.setDirectory(toQString(ctx_.projectPath));
  // Cancelling, or a dialog that returns no file, writes nothing.
  if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
  registry_.writeEds(toPath(save.selectedFiles().first()));
}

void TFTessaroFirmWare::Update_Device(int Type_Board) {
  // Only product types with moduleCheck run the module check, and the action runs only when
  // registered. Board 0 comes from Btn_CreateBin and board 1 from the USB button.
  if (ctx_.product().moduleCheck && !Check_Modules_Creation()) return;
  if (registry_.updateDevice) registry_.updateDevice(Type_Board);
}

int TFTessaroFirmWare::Select_Type_808() const {
  // Without a project the result is 0.
  return ctx_.hasProject() ? tessaro::Select_Type_808(ctx_.type, ctx_.file(ProjectFile::ParGen)) : 0;
}

void TFTessaroFirmWare::Timer_UpdateTimer() {
  // The timer is stopped while a check runs, so a slow answer cannot overlap the next timeout;
  // showVersionCheckResult restarts it.
  updateTimer_->stop();
  setLabelText(checking_, ctx_.text(TextId::VersionCheckRunning));
  checking_->show();
  // The busy bar is moved to 12 pixels right of the line's current right edge, so it follows the
  // length of the translated text.
  checkingBusy_->move(checking_->geometry().right() + 12, checkingBusy_->y());
  checkingBusy_->show();
  checker_->start(ctx_.host, ctx_.type);
}

// A failed check hides the link like "no new version": the periodic check
// reports nothing (the options dialog's own check says it could not be made).
void TFTessaroFirmWare::showVersionCheckResult(VersionCheckResult result) {
  checking_->hide();
  checkingBusy_->hide();
  if (result == VersionCheckResult::NewVersion) {
    llUpdate_->setText(linkHtml(QString::fromStdString(downloadPageUrl(ctx_.host, ctx_.type, false)), ctx_.text(23)));
    llUpdate_->show();
  } else {
    llUpdate_->hide();
  }
  // After the first check the interval becomes kVersionCheckEveryMs, two hours.
  updateTimer_->setInterval(kVersionCheckEveryMs);
  // Unless the options turned the check off meanwhile.
  if (ctx_.settings.internetEnabled && ctx_.settings.checkAtStart) updateTimer_->start();
}

void TFTessaroFirmWare::Change_Language() {
  Set_Lang();
  // The main window's captions change first, then the registered dialogs in the order
  // languageOrder() gives.
  registry_.applyLanguage(languageOrder());
}

void TFTessaroFirmWare::L_TarvexClick() {
  openWebPage(QUrl(QString::fromStdString(makerPageUrl(ctx_.host, ctx_.type))));
}

void TFTessaroFirmWare::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Only a show requested by the program re-checks the DM1 buttons; a spontaneous show from the
  // window system does not.
  if (!e->spontaneous() && ctx_.product().dm1Buttons) Check_DM1_Enable();
}

void TFTessaroFirmWare::closeEvent(QCloseEvent* e) {
  // Settings are saved on every close; a failed save is reported but does not stop the close.
  Save_Setting();
  QWidget::closeEvent(e);
}

}  // namespace tessaro
