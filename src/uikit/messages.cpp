/*
 * Routes user messages through a replaceable Messages object: messages() returns the installed
 * one, else a static BoxMessages that shows Qt message boxes captioned with the application name.
 */
#include "uikit/messages.hpp"

#include <QApplication>
#include <QMessageBox>

namespace tessaro {

namespace {
Messages* current = nullptr;
}

void BoxMessages::error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QApplication::applicationName(), text);
}

void BoxMessages::warning(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QApplication::applicationName(), text);
}

void BoxMessages::information(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QApplication::applicationName(), text);
}

bool BoxMessages::question(QWidget* parent, const QString& text, Answer byDefault) {
  // The default button follows byDefault; any button other than Yes gives false.
  return QMessageBox::question(parent, QApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                               byDefault == Answer::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

Messages& messages() {
  static BoxMessages boxes;
  return current ? *current : boxes;
}

void setMessages(Messages* m) { current = m; }

}  // namespace tessaro
