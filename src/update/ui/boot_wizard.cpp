/*
 * Lays out the title, the four option check boxes and the buttons on a fixed 350 by 233 dialog,
 * and switches between two pages by hiding one widget list and showing the other. A show by the
 * program runs `FormShow`, which shows page 1 and calls the subclass's `preparePage1`; Next asks
 * `acceptPage1` before page 2, and Execute calls the subclass's `Btn_UpdateClick`, which ends in
 * `startUpdater`. `startUpdater` checks files, writes NetLoader XML when needed and runs the
 * updater inside `waitForUpdater`, which keeps every window disabled until it ends.
 */
#include "update/ui/boot_wizard.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "uikit/messages.hpp"
#include "update/netloader.hpp"

namespace tessaro {

void placeAt(QWidget* w, int left, int top, int width) {
  // A positive width keeps the widget's natural height; the default -1 lets `adjustSize` pick
  // both.
  if (width > 0) {
    w->resize(width, w->sizeHint().height());
  } else {
    w->adjustSize();
  }
  w->move(left, top);
}

BootWizardDialog::BootWizardDialog(UpdateDialogContext ctx, QWidget* parent) : QDialog(parent), ctx_(std::move(ctx)) {
  setFixedSize(350, 233);
  auto named = [](auto* w, const char* name) {
    w->setObjectName(name);
    return w;
  };
  L_SW_Code = named(new QLabel(ctx_.swCode, this), "L_SW_Code");
  QFont bold = L_SW_Code->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 4);
  L_SW_Code->setFont(bold);
  placeAt(L_SW_Code, 16, 10, 318);
  L_SW_Desc = named(new QLabel(this), "L_SW_Desc");
  placeAt(L_SW_Desc, 16, 42, 318);

  L_Options = named(new QLabel(this), "L_Options");
  CB_Firmware = named(new QCheckBox(this), "CB_Firmware");
  CB_Read_Firm = named(new QCheckBox(this), "CB_Read_Firm");
  CB_Conf = named(new QCheckBox(this), "CB_Conf");
  CB_Read_Conf = named(new QCheckBox(this), "CB_Read_Conf");
  // All four options start checked; pages only hide widgets, so a choice survives Back and Next.
  for (QCheckBox* b : {CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf}) b->setChecked(true);
  placeAt(L_Options, 16, 75, 318);
  placeAt(CB_Firmware, 36, 96, 290);
  placeAt(CB_Read_Firm, 56, 119, 270);
  placeAt(CB_Conf, 36, 142, 290);
  placeAt(CB_Read_Conf, 56, 165, 270);

  Btn_Cancel = named(new QPushButton(this), "Btn_Cancel");
  Btn_Next = named(new QPushButton(this), "Btn_Next");
  Btn_Back = named(new QPushButton(QStringLiteral("Back"), this), "Btn_Back");
  Btn_Update = named(new QPushButton(this), "Btn_Update");
  for (QPushButton* b : {Btn_Cancel, Btn_Next, Btn_Back, Btn_Update}) b->setAutoDefault(false);
  placeAt(Btn_Cancel, 16, 198, 100);
  placeAt(Btn_Next, 234, 198, 100);
  // Page 2: Cancel where page 1 has it (narrower, for Execute's long caption), Back beside Execute.
  placeAt(Btn_Back, 92, 198, 70);
  // Page 2's row: Cancel 16 to 86, Back 92 to 162, Execute 168 to 334.
  placeAt(Btn_Update, 168, 198, 166);

  // Subclasses append their device widgets to `page1_`. Cancel is in neither list, and `showPage`
  // shows it on both pages.
  page1_ = {Btn_Next};
  page2_ = {L_Options, CB_Firmware, CB_Read_Firm, CB_Conf, CB_Read_Conf, Btn_Back, Btn_Update};

  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_Next, &QPushButton::clicked, this, &BootWizardDialog::Btn_NextClick);
  connect(Btn_Back, &QPushButton::clicked, this, &BootWizardDialog::Btn_BackClick);
  // Calls through the pure virtual, so each dialog's own `Btn_UpdateClick` runs.
  connect(Btn_Update, &QPushButton::clicked, this, [this] { Btn_UpdateClick(); });
}

void BootWizardDialog::setOptionTexts(int label, int first, int cancel, int next, int update) {
  L_Options->setText(ctx_.qtext(label));
  CB_Firmware->setText(ctx_.qtext(first));
  CB_Read_Firm->setText(ctx_.qtext(first + 1));
  CB_Conf->setText(ctx_.qtext(first + 2));
  CB_Read_Conf->setText(ctx_.qtext(first + 3));
  Btn_Cancel->setText(ctx_.qtext(cancel));
  Btn_Next->setText(ctx_.qtext(next));
  Btn_Update->setText(ctx_.qtext(update));
}

void BootWizardDialog::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) FormShow();
  QDialog::showEvent(e);
}

void BootWizardDialog::showPage(int page) {
  // The other page is hidden before this one is shown; any number other than 1 means page 2.
  for (QWidget* w : page == 1 ? page2_ : page1_) w->hide();
  for (QWidget* w : page == 1 ? page1_ : page2_) w->show();
  placeAt(Btn_Cancel, 16, 198, page == 1 ? 100 : 70);
  Btn_Cancel->show();
}

void BootWizardDialog::FormShow() {
  showPage(1);
  preparePage1();
}

// `isVisibleTo` checks against this dialog, so the answer holds even while the dialog itself is
// hidden.
bool BootWizardDialog::onOptionsPage() const { return Btn_Update->isVisibleTo(this); }

void BootWizardDialog::Btn_NextClick() {
  if (!acceptPage1()) return;
  showPage(2);
}

void BootWizardDialog::Btn_BackClick() { showPage(1); }

UpdateOptions BootWizardDialog::chosenOptions() const {
  return {CB_Firmware->isChecked(), CB_Read_Firm->isChecked(), CB_Conf->isChecked(), CB_Read_Conf->isChecked()};
}

void waitForUpdater(QWidget* dialog, const std::string& program, const std::function<void()>& wait) {
  // Only windows visible and enabled now are disabled and remembered, so windows already disabled
  // stay that way afterwards.
  QList<QWidget*> disabled;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !w->isEnabled()) continue;
    w->setEnabled(false);
    disabled << w;
  }
  const QString title = dialog ? dialog->windowTitle() : QString();
  if (dialog)
    dialog->setWindowTitle(title + QStringLiteral(" - waiting for ") +
                           QString::fromStdString(std::filesystem::path(program).filename().string()) +
                           QStringLiteral(" to end"));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Shown before the wait, which processes nothing.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  wait();
  // What the user did meanwhile arrives now, at disabled windows.
  QCoreApplication::processEvents();
  // Posted events between the two passes are also delivered while the windows are still disabled.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QApplication::restoreOverrideCursor();
  if (dialog) dialog->setWindowTitle(title);
  for (QWidget* w : disabled) w->setEnabled(true);
}

void startUpdater(QWidget* parent, const UpdateDialogContext& ctx, const std::optional<UpdaterStart>& start,
                  const std::optional<std::string>& netLoaderXml) {
  // No start does nothing; a missing updater or firmware file is shown and nothing runs.
  if (!start) return;
  if (auto missing = missingUpdaterFile(*start)) {
    messages().error(parent, qs(*missing));
    return;
  }
  if (start->netLoader) {
    // NetLoader takes everything from its parameter file: never start it on
    // an old one.
    if (!netLoaderXml) return;
    IoResult written = writeNetLoaderXml(ctx.folders(), *netLoaderXml);
    if (!written) {
      messages().error(parent, qs(written.message));
      return;
    }
  }
  // Without a `startProgram` collaborator nothing is started and the windows are never disabled.
  if (!ctx.startProgram) return;
  // The lambda captures by reference; `wait` runs inside this call, so `ctx` and `start` remain
  // valid.
  waitForUpdater(parent, start->program, [&] { ctx.startProgram(start->program, start->commandLine); });
}

}  // namespace tessaro
