#pragma once
// Acts on the modal dialog that the code following the call opens: the action
// runs from the event loop once the dialog's own loop is running.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tessaro::test {

inline void onModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

}  // namespace tessaro::test
