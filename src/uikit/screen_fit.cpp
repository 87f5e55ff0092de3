/*
 * Fits windows to their screen: screenOf picks the window's, its parent's or the primary screen,
 * screenRoom takes the frame off that screen's available area, and the resize helpers clamp to
 * that room and then to the window's minimum size before keepOnScreen shifts the frame inside the
 * area.
 */
#include "uikit/screen_fit.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tessaro {

namespace {

// Title bar and borders of a window.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 40;

QScreen* screenOf(const QWidget* w) {
  if (const QWidget* top = w->window(); top && top->screen()) return top->screen();
  if (const QWidget* parent = w->parentWidget(); parent && parent->screen()) return parent->screen();
  return QGuiApplication::primaryScreen();
}

// The real frame once the window is shown, but never less than the
// allowance: some platforms report no title bar until later, or none at all.
QSize frameOf(const QWidget* w) {
  const QSize allowance(kFrameAllowanceWidth, kFrameAllowanceHeight);
  if (!w->isVisible()) return allowance;
  // The frame is frame size minus client size, raised per component to 16x40; for example, a
  // reported 8x30 frame becomes 16x40.
  return (w->frameGeometry().size() - w->geometry().size()).expandedTo(allowance);
}

}  // namespace

QSize screenRoom(const QWidget* window) {
  const QScreen* screen = screenOf(window);
  // Without any screen there is no limit.
  if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  // Never below 100x100, so even a tiny screen leaves a usable window.
  return (screen->availableGeometry().size() - frameOf(window)).expandedTo({100, 100});
}

void resizeWithinScreen(QWidget* window, QSize wanted) {
  // The minimum size is applied last, so it wins over the screen room.
  window->resize(wanted.boundedTo(screenRoom(window)).expandedTo(window->minimumSize()));
}

void keepOnScreen(QWidget* window) {
  const QScreen* screen = screenOf(window);
  if (!screen) return;
  const QSize room = screenRoom(window);
  if (window->width() > room.width() || window->height() > room.height())
    window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
  const QRect avail = screen->availableGeometry();
  QRect frame = window->frameGeometry();
  QPoint shift;
  // Right and bottom overflows are undone first, then left and top; the second pass wins, so a
  // frame larger than the area ends with its top-left corner, and thus its title bar, visible.
  if (frame.right() > avail.right()) shift.rx() = avail.right() - frame.right();
  if (frame.bottom() > avail.bottom()) shift.ry() = avail.bottom() - frame.bottom();
  frame.translate(shift);
  if (frame.left() < avail.left()) shift.rx() += avail.left() - frame.left();
  if (frame.top() < avail.top()) shift.ry() += avail.top() - frame.top();
  if (!shift.isNull()) window->move(window->pos() + shift);
}

}  // namespace tessaro
