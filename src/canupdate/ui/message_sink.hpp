#pragma once
// Every message box of the updater window goes through here, so tests can
// record the texts and answer the questions.
#include <QString>

class QWidget;

namespace tessaro::canupdate::ui {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void error(const QString& text) = 0;
  virtual bool question(const QString& text) = 0;  // Yes = true
  virtual void information(const QString& text) = 0;
};

// QMessageBox over a parent window.
class MessageBoxSink final : public MessageSink {
 public:
  explicit MessageBoxSink(QWidget* parent) : parent_(parent) {}
  void error(const QString& text) override;
  bool question(const QString& text) override;
  void information(const QString& text) override;

 private:
  QWidget* parent_;
};

}  // namespace tessaro::canupdate::ui
