/*
 * Draws a rounded ring around whichever push button of the host window holds keyboard focus, using
 * a transparent, focus-less child that follows every application focus change and hides otherwise.
 */
#include "uikit/focus_ring.hpp"

#include <QApplication>
#include <QPainter>
#include <QPushButton>

namespace tessaro {

namespace {
// Dark blue: about 6:1 against the light window background.
const QColor kRing(0x1A, 0x5F, 0xB4);
}  // namespace

FocusRing::FocusRing(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("FocusRing"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::follow(QWidget* now) {
  auto* button = qobject_cast<QPushButton*>(now);
  // Only visible buttons that share this ring's parent are ringed, since their geometry is in that
  // parent's coordinates.
  if (!button || button->parentWidget() != parentWidget() || !button->isVisible()) {
    hide();
    return;
  }
  // With kGap 3 and kWidth 2, the ring reaches 5 pixels past each button edge.
  const int m = kGap + kWidth;
  setGeometry(button->geometry().adjusted(-m, -m, m, m));
  show();
  raise();
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(kRing, kWidth);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal h = kWidth / 2.0;
  // Inset by half the pen width so that the stroke stays inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(h, h, -h, -h), 4, 4);
}

}  // namespace tessaro
