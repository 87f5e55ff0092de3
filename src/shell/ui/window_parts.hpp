#pragma once
// Pieces the shell's windows share: the title band with the software code and
// a description, and named controls placed at fixed positions.
#include <QLabel>
#include <QPushButton>
#include <QString>

class QWidget;

namespace tessaro {

struct TitleLabels {
  QLabel* code;  // L_SW_Code
  QLabel* desc;  // L_SW_Desc
};
// A white band across the top of `parent`, `height` pixels high.
TitleLabels addTitleBand(QWidget* parent, const QString& swCode, int width, int height = 56);

template <class W>
W* placed(QWidget* parent, const char* name, int left, int top, int width = -1, int height = -1) {
  auto* w = new W(parent);
  w->setObjectName(QLatin1String(name));
  if (width < 0 || height < 0) {
    w->move(left, top);
    w->adjustSize();
  } else {
    w->setGeometry(left, top, width, height);
  }
  return w;
}

// A push button that Enter never presses unless it is made the default.
QPushButton* placedButton(QWidget* parent, const char* name, int left, int top, int width = 80, int height = 28);

// Keeps a label's size following its text.
void setLabelText(QLabel* label, const QString& text);

}  // namespace tessaro
