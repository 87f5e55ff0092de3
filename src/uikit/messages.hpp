#pragma once
// The one way windows show messages: production shows message boxes, tests
// record the texts and answer questions, so no test ever waits on a box.
#include <QString>
#include <QStringList>

class QWidget;

namespace tessaro {

// The answer a question box takes when the user just presses Enter.
enum class Answer { Yes, No };

class Messages {
 public:
  virtual ~Messages() = default;
  virtual void error(QWidget* parent, const QString& text) = 0;
  virtual void warning(QWidget* parent, const QString& text) = 0;
  virtual void information(QWidget* parent, const QString& text) = 0;
  // true for Yes. A question whose Yes loses what the user entered makes No
  // the default.
  virtual bool question(QWidget* parent, const QString& text, Answer byDefault) = 0;
  bool question(QWidget* parent, const QString& text) { return question(parent, text, Answer::Yes); }
};

// Message boxes of the desktop; the caption is the application's name.
class BoxMessages : public Messages {
 public:
  void error(QWidget* parent, const QString& text) override;
  void warning(QWidget* parent, const QString& text) override;
  void information(QWidget* parent, const QString& text) override;
  using Messages::question;
  bool question(QWidget* parent, const QString& text, Answer byDefault) override;
};

// For tests: remembers every message and answers questions from a queue.
// A question the test queued no answer for is one it did not expect: it is
// answered with its default, kept in `unqueued` and passed to
// `unqueuedQuestion`, where the test programs fail the running test.
class RecordingMessages : public Messages {
 public:
  struct Entry {
    enum Kind { Error, Warning, Information, Question } kind;
    QString text;
    Answer byDefault = Answer::Yes;  // questions only
  };
  using Messages::question;
  void error(QWidget*, const QString& text) override { log.push_back({Entry::Error, text}); }
  void warning(QWidget*, const QString& text) override { log.push_back({Entry::Warning, text}); }
  void information(QWidget*, const QString& text) override { log.push_back({Entry::Information, text}); }
  bool question(QWidget*, const QString& text, Answer byDefault) override {
    log.push_back({Entry::Question, text, byDefault});
    if (!answers.isEmpty()) return answers.takeFirst();
    unqueued.push_back(text);
    if (unqueuedQuestion) unqueuedQuestion(text);
    return byDefault == Answer::Yes;
  }
  QString lastText() const { return log.isEmpty() ? QString() : log.back().text; }

  QList<Entry> log;
  QList<bool> answers;
  QStringList unqueued;
  // Set once by the test program's main().
  static inline void (*unqueuedQuestion)(const QString& text) = nullptr;
};

// The messages in use; BoxMessages unless a test installs another.
Messages& messages();
void setMessages(Messages* m);  // nullptr restores BoxMessages

// UTF-8 core text to a Qt string.
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace tessaro
