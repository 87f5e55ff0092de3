#pragma once
// TFAbout: the identity of the product type and a link to the maker's page.
#include <QDialog>

#include "shell/ui/clickable_label.hpp"
#include "shell/ui/shell_context.hpp"

namespace tessaro {

class TFAbout : public QDialog {
  Q_OBJECT
 public:
  TFAbout(ShellContext& context, QWidget* parent = nullptr);
  void FormShow();
  void Label4Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  ShellContext& ctx_;
  QLabel* label2_;
  QLabel* label9_;
  QLabel* label10_;
  QLabel* label12_;
  ClickableLabel* label4_;
};

// The round "T" mark of the maker, drawn rather than shipped as a file.
QPixmap makerLogo(int size);

}  // namespace tessaro
