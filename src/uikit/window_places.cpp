#include "uikit/window_places.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "uikit/screen_fit.hpp"

namespace tessaro {

namespace {
WindowPlaces* current = nullptr;

// A kept place is used only when its title bar can still be reached: a
// screen that was removed or made smaller must not hide the window.
bool reachable(const QRect& place) {
  const QRect titleBar(place.left(), place.top() - 20, place.width(), 40);
  for (const QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().intersected(titleBar).width() >= std::min(100, place.width())) return true;
  return false;
}
}  // namespace

std::optional<QRect> MemoryWindowPlaces::place(const QString& window) const {
  const auto it = places_.find(window);
  if (it == places_.end()) return std::nullopt;
  return it->second;
}

namespace {
// Without a store nothing is kept: windows open at the size they want.
class NoWindowPlaces : public WindowPlaces {
 public:
  std::optional<QRect> place(const QString&) const override { return std::nullopt; }
  void keep(const QString&, const QRect&) override {}
};
}  // namespace

WindowPlaces& windowPlaces() {
  static NoWindowPlaces none;
  return current ? *current : none;
}

void setWindowPlaces(WindowPlaces* places) { current = places; }

void placeWindow(QWidget* window, QSize wanted) {
  const std::optional<QRect> kept = windowPlaces().place(window->objectName());
  if (kept && kept->isValid() && reachable(*kept)) {
    window->setGeometry(*kept);
    resizeWithinScreen(window, kept->size());
  } else {
    resizeWithinScreen(window, wanted);
  }
}

void keepWindowPlace(const QWidget* window) {
  if (window->objectName().isEmpty() || window->isMaximized() || window->isMinimized()) return;
  windowPlaces().keep(window->objectName(), window->geometry());
}

}  // namespace tessaro
