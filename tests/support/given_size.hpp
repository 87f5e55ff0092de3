#pragma once
// A window opens at least at the size its definition gives (larger where its
// content wants more), unless the screen is smaller: then it fits the screen
// (the offscreen platform's screen is only 800 x 600, narrower than several
// table windows).
#include <gtest/gtest.h>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

namespace tessaro::test {

inline void expectGivenSizeOrScreen(const QWidget* window, QSize given) {
  const QRect screen = window->screen()->availableGeometry();
  if (given.width() + 40 <= screen.width()) {
    EXPECT_GE(window->width(), given.width());
  }
  EXPECT_LE(window->frameGeometry().width(), screen.width());
  if (given.height() + 40 <= screen.height()) {
    EXPECT_GE(window->height(), given.height());
  }
  EXPECT_LE(window->frameGeometry().height(), screen.height());
}

}  // namespace tessaro::test
