/*
 * Builders for the shell's fixed-layout windows: a white title band with a sunken line under it,
 * holding the software code in large bold type and a bold description label. Also push buttons
 * that Enter does not press, and label text that resizes its label.
 */
#include "shell/ui/window_parts.hpp"

#include <QFrame>
#include <QPalette>

namespace tessaro {

TitleLabels addTitleBand(QWidget* parent, const QString& swCode, int width, int height) {
  auto* band = new QFrame(parent);
  band->setObjectName(QStringLiteral("P_Title"));
  band->setGeometry(0, 0, width, height);
  band->setAutoFillBackground(true);
  QPalette p = band->palette();
  p.setColor(QPalette::Window, Qt::white);
  band->setPalette(p);
  band->setFrameShape(QFrame::NoFrame);
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // The line sits just below the band, e.g. at y = 56 with the default height.
  line->setGeometry(0, height, width, 2);

  auto* code = placed<QLabel>(band, "L_SW_Code", 12, 4);
  QFont f = code->font();
  f.setPointSize(14);
  f.setBold(true);
  code->setFont(f);
  setLabelText(code, swCode);
  auto* desc = placed<QLabel>(band, "L_SW_Desc", 12, 32);
  QFont d = desc->font();
  d.setBold(true);
  desc->setFont(d);
  return {code, desc};
}

QPushButton* placedButton(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* b = placed<QPushButton>(parent, name, left, top, width, height);
  // With auto-default off, Enter presses only a button made default explicitly, as TFOpenConf does
  // with its OK.
  b->setAutoDefault(false);
  return b;
}

void setLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

}  // namespace tessaro
