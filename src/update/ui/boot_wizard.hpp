#pragma once
// The two-page update dialogs (`TFBootCAN`, `TFBootSer`, `TFBootTCP`): page 1
// chooses the device, Next checks it, page 2 holds the four update options
// and the Execute button, with Back to the device and Cancel on both pages.
// The dialog stays on page 2 after the updater ran.
#include <functional>

#include <QDialog>
#include <QList>

#include "update/ui/update_context.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tessaro {

class BootWizardDialog : public QDialog {
  Q_OBJECT
 public:
  BootWizardDialog(UpdateDialogContext ctx, QWidget* parent);

  virtual void Set_Lang() = 0;
  // Page 1 with fresh contents.
  void FormShow();
  bool onOptionsPage() const;
  UpdateOptions chosenOptions() const;

  QLabel* L_SW_Code;
  QLabel* L_SW_Desc;
  QLabel* L_Options;
  QCheckBox* CB_Firmware;
  QCheckBox* CB_Read_Firm;
  QCheckBox* CB_Conf;
  QCheckBox* CB_Read_Conf;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_Next;
  QPushButton* Btn_Back;
  QPushButton* Btn_Update;

 public slots:
  void Btn_NextClick();
  // Page 1 again as the user left it (the port typed or chosen stays).
  void Btn_BackClick();
  virtual void Btn_UpdateClick() = 0;

 protected:
  void showEvent(QShowEvent* e) override;
  // Refreshes what page 1 shows (port list, ping result ...).
  virtual void preparePage1() = 0;
  // True when page 2 may follow; shows the reason otherwise.
  virtual bool acceptPage1() = 0;
  // Option captions from four consecutive texts starting at `first`.
  void setOptionTexts(int label, int first, int cancel, int next, int update);
  void showPage(int page);
  UpdateDialogContext ctx_;
  QList<QWidget*> page1_;
  QList<QWidget*> page2_;
};

// Starts what a dialog built through `Start_Program`; for NetLoader writes
// NetLoader.xml first and starts nothing when that fails (the failure is
// shown). A missing updater program or firmware file is shown and nothing is
// started. While the updater runs, the windows wait as `waitForUpdater` says.
void startUpdater(QWidget* parent, const UpdateDialogContext& ctx, const std::optional<UpdaterStart>& start,
                  const std::optional<std::string>& netLoaderXml);

// Runs `wait` (the start of an updater and the wait for its end, during
// which no window message is processed) with every window of the program
// disabled and showing that it waits: the wait cursor, and `dialog`'s title
// saying what it waits for. Input that queued up meanwhile reaches the
// disabled windows, which drop it, before they are enabled again, so a click
// made during the wait can never start a second update.
void waitForUpdater(QWidget* dialog, const std::string& program, const std::function<void()>& wait);

// Places a widget at (left, top) with its natural size (or `width`).
void placeAt(QWidget* w, int left, int top, int width = -1);

}  // namespace tessaro
