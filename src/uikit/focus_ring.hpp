#pragma once
// A clear ring around the button that has the keyboard focus, drawn beside
// the button so the button keeps the desktop's own look. The style's own focus
// mark alone is a hairline that is easily missed.
#include <QWidget>

namespace tessaro {

class FocusRing : public QWidget {
  Q_OBJECT
 public:
  // Rings the focus whenever it is on one of `window`'s own push buttons.
  explicit FocusRing(QWidget* window);

  static constexpr int kGap = 3;    // between button and ring
  static constexpr int kWidth = 2;  // of the ring

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void follow(QWidget* now);
};

}  // namespace tessaro
