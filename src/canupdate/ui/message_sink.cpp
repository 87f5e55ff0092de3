/*
 * Shows each message as a modal QMessageBox over the parent window. The box takes the parent's
 * title, or an empty title when there is no parent.
 */
#include "canupdate/ui/message_sink.hpp"

#include <QMessageBox>

namespace tessaro::canupdate::ui {

void MessageBoxSink::error(const QString& text) {
  QMessageBox::critical(parent_, parent_ ? parent_->windowTitle() : QString(), text);
}

// Any answer other than Yes, including closing the box, gives false.
bool MessageBoxSink::question(const QString& text) {
  return QMessageBox::question(parent_, parent_ ? parent_->windowTitle() : QString(), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxSink::information(const QString& text) {
  QMessageBox::information(parent_, parent_ ? parent_->windowTitle() : QString(), text);
}

}  // namespace tessaro::canupdate::ui
