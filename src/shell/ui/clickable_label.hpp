#pragma once
// A label that reacts to a click (language flags and names, web labels).
#include <QLabel>
#include <QMouseEvent>

namespace tessaro {

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(e);
  }
};

}  // namespace tessaro
