#pragma once
// Step 1 of the wizard: a new project (TFNew_Project) or an existing one
// (TFOpenConf).
#include <QDialog>
#include <filesystem>
#include <string>

#include "shell/ui/shell_context.hpp"
#include "shell/ui/window_parts.hpp"

class QLineEdit;
class QListWidget;

namespace tessaro {

class TFNew_Project : public QDialog {
  Q_OBJECT
 public:
  TFNew_Project(ShellContext& context, QWidget* parent = nullptr);
  void Set_Lang();
  void Btn_OKClick();
  // The project folder created by the last OK.
  const std::filesystem::path& createdProject() const { return created_; }
  std::string createdName() const { return name_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  ShellContext& ctx_;
  TitleLabels title_;
  QLabel* label1_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
  std::filesystem::path created_;
  std::string name_;
};

class TFOpenConf : public QDialog {
  Q_OBJECT
 public:
  TFOpenConf(ShellContext& context, QWidget* parent = nullptr);
  void Set_Lang();
  // Fills the list and selects the active project (or the first entry).
  void FormShow();
  void Load_Existing_Configuration();
  void Btn_OKClick();

  // The name the dialog returns.
  QString Name_Conf;
  QListWidget* list() const { return list_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  ShellContext& ctx_;
  TitleLabels title_;
  QLabel* label1_;
  QListWidget* list_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace tessaro
