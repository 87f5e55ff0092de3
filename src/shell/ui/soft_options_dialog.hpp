#pragma once
// TFSoftOptions: the language (pages of six language files with their flags)
// and the two internet options, with a manual version check.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

#include "shell/ui/clickable_label.hpp"
#include "shell/ui/shell_context.hpp"
#include "shell/ui/version_checker.hpp"
#include "shell/ui/window_parts.hpp"

class QCheckBox;
class QProgressBar;
class QTabWidget;

namespace tessaro {

class TFSoftOptions : public QDialog {
  Q_OBJECT
 public:
  // `changeLanguage` re-applies the text table to every window.
  TFSoftOptions(ShellContext& context, std::function<void()> changeLanguage, QWidget* parent = nullptr);

  void Set_Lang();
  void FormShow();
  void Create_Lang_List();
  void Update_Lang_Page(int Num_Page);
  void Btn_NextClick(bool next);
  void LangClick(int slot);  // slot 1..6
  void Update_CheckBox();
  // Starts the version check; the dialog goes on answering while it runs
  // and shows the result when it comes (closing the dialog drops the check).
  void Btn_Check_UpdateClick();
  VersionChecker* versionChecker() const { return checker_; }
  void Btn_OKClick();

  QStringList SL_Languages;
  int Show_Page = 1;
  QString Language_In_Use;
  int pageCount() const { return static_cast<int>((SL_Languages.size() + 5) / 6); }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void showCheckResult(VersionCheckResult result);

  ShellContext& ctx_;
  std::function<void()> changeLanguage_;
  TitleLabels title_;
  QTabWidget* tabs_;
  QWidget* languagePage_;
  QWidget* connectionPage_;
  QLabel* selLang_;
  QLabel* pageLang_;
  QPushButton* prev_;
  QPushButton* next_;
  std::array<ClickableLabel*, 6> images_{};
  std::array<ClickableLabel*, 6> names_{};
  QCheckBox* enCon_;
  QCheckBox* update_;
  QPushButton* checkUpdate_;
  QLabel* checkUpdateLink_;
  QProgressBar* checkBusy_;
  VersionChecker* checker_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace tessaro
