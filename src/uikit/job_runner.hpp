#pragma once
// Long work off the window thread without a nested event loop: the caller
// returns at once and carries on in a slot when the work has ended, so no
// slot ever runs inside another while the work runs.
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <string>

namespace tessaro {

// The text of what a job threw, for the message that reports it.
std::string failureText(const std::exception_ptr& failure);

// One job at a time, on a thread of the runner's own: a job may block for
// minutes (a bit-rate search), which must not hold up the shared pool.
class JobRunner : public QObject {
  Q_OBJECT
 public:
  // `failure` is null when the work ended normally, else what it threw.
  using Done = std::function<void(std::exception_ptr failure)>;

  explicit JobRunner(QObject* parent = nullptr);
  // Waits for a running job; its continuation does not run.
  ~JobRunner() override;
  JobRunner(const JobRunner&) = delete;
  JobRunner& operator=(const JobRunner&) = delete;

  // From start() until `done` is called (or the job is forgotten).
  bool running() const { return running_; }
  // Runs `work` on the runner's thread and returns at once; `done` runs later
  // in a slot on this object's thread, never inside start(). Refused (false,
  // nothing runs) while a job is running.
  bool start(std::function<void()> work, Done done = {});
  // Waits for the running job to end; its continuation does not run. For an
  // owner that ends the job (aborts it) and goes on without its result.
  void waitAndForget();

 private:
  void jobEnded();

  QThreadPool pool_;
  QFutureWatcher<std::exception_ptr> watcher_;
  Done done_;
  bool running_ = false;
};

}  // namespace tessaro
