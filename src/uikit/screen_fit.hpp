#pragma once
// Windows never open larger than the screen they open on, whatever the
// display scaling: a resizable window starts at its own size where the screen
// allows it and smaller where it does not.
#include <QSize>

class QWidget;

namespace tessaro {

// The client size a window may take on its screen: the available area less
// its frame (the real frame once the window is shown, at least an allowance
// for a title bar).
QSize screenRoom(const QWidget* window);

// Resizes `window` to `wanted`, or to less where the screen is smaller.
void resizeWithinScreen(QWidget* window, QSize wanted);

// After the window is shown: shrinks it (when it may be resized) and moves
// it so that its frame lies on the screen's available area.
void keepOnScreen(QWidget* window);

}  // namespace tessaro
