#include "uikit/job_runner.hpp"

#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace tessaro {

std::string failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown error";
}

JobRunner::JobRunner(QObject* parent) : QObject(parent) {
  pool_.setMaxThreadCount(1);
  // Connected before any future is set, so no end goes unseen.
  connect(&watcher_, &QFutureWatcherBase::finished, this, &JobRunner::jobEnded);
}

JobRunner::~JobRunner() { waitAndForget(); }

bool JobRunner::start(std::function<void()> work, Done done) {
  if (running_) return false;
  running_ = true;
  done_ = std::move(done);
  // The future carries the failure itself, whatever was thrown.
  watcher_.setFuture(QtConcurrent::run(&pool_, [work = std::move(work)]() -> std::exception_ptr {
    try {
      work();
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }));
  return true;
}

void JobRunner::waitAndForget() {
  if (!running_) return;
  running_ = false;  // the end still posted for this job is ignored; a new setFuture drops it
  done_ = {};
  watcher_.waitForFinished();
}

void JobRunner::jobEnded() {
  if (!running_) return;  // a forgotten job
  running_ = false;
  const QFuture<std::exception_ptr> f = watcher_.future();
  const std::exception_ptr failure =
      f.resultCount() > 0 ? f.result() : std::make_exception_ptr(std::runtime_error("the work did not run"));
  // Moved out first: `done` may start the next job.
  Done done = std::move(done_);
  done_ = {};
  if (done) done(failure);
}

}  // namespace tessaro
