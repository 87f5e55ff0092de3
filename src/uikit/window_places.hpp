#pragma once
// Where each window was last left by the user, so that it opens there again:
// the windows keep and ask by their object name; the configurator keeps the
// places in its settings file, tests and tools in memory.
#include <QRect>
#include <QString>
#include <map>
#include <optional>

class QWidget;

namespace tessaro {

class WindowPlaces {
 public:
  virtual ~WindowPlaces() = default;
  // The client area the window had, in desktop coordinates.
  virtual std::optional<QRect> place(const QString& window) const = 0;
  virtual void keep(const QString& window, const QRect& place) = 0;
};

// For the session only (tests, tools).
class MemoryWindowPlaces : public WindowPlaces {
 public:
  std::optional<QRect> place(const QString& window) const override;
  void keep(const QString& window, const QRect& place) override { places_[window] = place; }

 private:
  std::map<QString, QRect> places_;
};

// The places in use; none are kept until a store is installed.
WindowPlaces& windowPlaces();
void setWindowPlaces(WindowPlaces* places);  // nullptr: none kept

// Before a window shows: where the user left it when that still lies on a
// screen, else `wanted` at most as large as the screen's available area.
void placeWindow(QWidget* window, QSize wanted);
// When it hides: remembers its place.
void keepWindowPlace(const QWidget* window);

}  // namespace tessaro
