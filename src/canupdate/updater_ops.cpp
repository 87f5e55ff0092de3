/*
 * Wraps the worker's start-and-return operations as blocking calls. Each call takes the current
 * worker under the mutex and refuses to start when there is none or an abort is pending. Otherwise
 * it starts the operation and polls the worker every kPaceMs until it is idle again. Failures end
 * up in lastError_, taken from the start code or from the worker's own error. progress, lastError
 * and abort may be called from other threads while a call blocks; abort also cancels whatever the
 * worker is running.
 */
#include "canupdate/updater_ops.hpp"

#include <algorithm>
#include <system_error>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/boot_session.hpp"
#include "canupdate/project_record.hpp"
#include "common/atomic_file.hpp"

namespace tessaro::canupdate {

// Example: start 0, end 200, indice 100 gives 50. Indice 256 gives 128, which is capped to 100.
int progressPercent(const Progress& p) {
  if (p.end <= p.start || p.indice <= p.start) return 0;
  double f = static_cast<double>(p.indice - p.start) / static_cast<double>(p.end - p.start);
  return std::min(100, static_cast<int>(f * 100.0));  // the closing block runs past the end
}

// The time is rounded up to whole seconds: 15001 ms shows as 16 s and 0 ms as 0 s.
std::string searchAttemptText(int index, int msLeftAtMost) {
  return "trying " + std::string(STR_Baudrate(index)) + " (up to about " + std::to_string((msLeftAtMost + 999) / 1000) +
         " s left)";
}

UpdaterOps::~UpdaterOps() { disconnect(); }

std::shared_ptr<TUSB_CAN> UpdaterOps::worker() const {
  std::lock_guard lk(mutex_);
  return worker_;
}

// Drops any previous worker first, then blocks until the new worker's thread has tried to open the
// port. The worker is kept even when the open failed, so connected() reports false. In that case
// its openError gives the message, or a generic text when openError is empty.
bool UpdaterOps::connect(const std::string& port) {
  disconnect();
  auto w = std::make_shared<TUSB_CAN>(port, factory_, clock_);
  w->Start();
  while (w->res_connessione() < 0) clock_.sleepMs(kPaceMs);
  const bool open = w->res_connessione() == 1;
  std::lock_guard lk(mutex_);
  worker_ = std::move(w);
  if (open)
    lastError_.clear();
  else
    lastError_ = worker_->openError().empty() ? "The port " + port + " cannot be opened" : worker_->openError();
  return open;
}

// The worker is moved out under the lock and released outside it. This way the worker destructor's
// join does not hold mutex_ against other callers of worker().
void UpdaterOps::disconnect() {
  std::shared_ptr<TUSB_CAN> w;
  {
    std::lock_guard lk(mutex_);
    w = std::move(worker_);
  }
  w.reset();  // ends the thread and closes the port (unless a poller still holds it)
}

bool UpdaterOps::connected() const {
  auto w = worker();
  return w && w->res_connessione() == 1;
}

// Cancels at most once, on the first poll that sees abort_. It then keeps polling until the worker
// is idle again, so it never returns while an operation is still running. Returns false when it
// cancelled.
bool UpdaterOps::waitIdle(TUSB_CAN& w, const std::function<void()>& eachPoll) {
  bool cancelled = false;
  while (w.stato() != kIdle) {
    if (eachPoll) eachPoll();
    if (abort_ && !cancelled) {
      w.cancel();
      cancelled = true;
    }
    clock_.sleepMs(kPaceMs);
  }
  if (eachPoll) eachPoll();  // what happened since the last poll
  return !cancelled;
}

// Start codes: 1 means started and -1 means busy; any other code takes the worker's lastError.
// Outcome::None means nothing ran. Otherwise the result is the worker's outcome once it is idle,
// and its error is copied for any result other than Ok.
Outcome UpdaterOps::runStarted(TUSB_CAN& w, int started, const std::function<void()>& eachPoll) {
  if (started != 1) {
    std::lock_guard lk(mutex_);
    lastError_ = started == -1 ? "The worker is busy with another operation" : w.lastError();
    return Outcome::None;
  }
  waitIdle(w, eachPoll);
  const Outcome o = w.lastOutcome();
  if (o != Outcome::Ok) {
    std::lock_guard lk(mutex_);
    lastError_ = w.lastError();
  }
  return o;
}

int UpdaterOps::searchSlave(int baud) {
  auto w = worker();
  if (!w || abort_) return -1;
  int seen = w->searchAttempts();
  // Reports only when the attempt count has moved since the last poll, so the observer runs on
  // this thread. When several attempts begin between two polls, only the latest is reported.
  auto report = [&] {
    if (!searchObserver_ || w->searchAttempts() == seen) return;
    seen = w->searchAttempts();
    searchObserver_(w->searchIndexTried(), w->searchMsLeft());
  };
  // A found index is returned only when the outcome is Ok. A failed, cancelled or unstarted search
  // gives -1.
  return runStarted(*w, w->startSearchSlave(baud), report) == Outcome::Ok ? w->searchResult() : -1;
}

bool UpdaterOps::goToApp() {
  auto w = worker();
  if (!w || abort_) return false;
  return runStarted(*w, w->startGoToApp()) == Outcome::Ok;
}

TransferResult UpdaterOps::writeFile(int section, const std::filesystem::path& file) {
  auto w = worker();
  if (!w || abort_) return TransferResult::NotStarted;
  std::uint32_t size = 0;
  // The size the worker fills in is not used here.
  Outcome o = runStarted(*w, w->write_mem_prg(section, file, size));
  if (o == Outcome::None) return TransferResult::NotStarted;
  return o == Outcome::Ok ? TransferResult::Ok : TransferResult::Failed;
}

TransferResult UpdaterOps::readFile(int section, const std::filesystem::path& readBack, std::uint32_t size) {
  auto w = worker();
  if (!w || abort_) return TransferResult::NotStarted;
  Outcome o = runStarted(*w, w->read_mem_prg(section, readBack, size));
  if (o == Outcome::None) return TransferResult::NotStarted;
  // A failed or cancelled read removes readBack, ignoring any error of the removal.
  if (o != Outcome::Ok) {
    std::error_code ignore;
    std::filesystem::remove(readBack, ignore);
    return TransferResult::Failed;
  }
  return TransferResult::Ok;
}

bool UpdaterOps::writeCheckRecord() {
  auto w = worker();
  if (!w || abort_) return false;
  // Type_data 2 makes the worker fill these 12 bytes with the start address, stop address and
  // checksum of the last file written on this same worker. A fresh connection starts those values
  // at 0.
  return runStarted(*w, w->Write_Internal_Data(12, 0, 2)) == Outcome::Ok;
}

std::optional<std::array<std::uint8_t, 16>> UpdaterOps::readProject() {
  auto w = worker();
  if (!w || abort_) return std::nullopt;
  if (runStarted(*w, w->Read_Project()) != Outcome::Ok) return std::nullopt;
  return w->Read_Dati();
}

bool UpdaterOps::writeProject(const std::array<std::uint8_t, 16>& record) {
  auto w = worker();
  // The idle check comes before setWriteData, which drops its data while the worker is busy. The
  // 16-byte record is padded with 0xFF up to 4096 bytes.
  if (!w || abort_ || w->stato() != kIdle) return false;
  std::vector<std::uint8_t> data(4096, 0xFF);
  std::copy(record.begin(), record.end(), data.begin());
  w->setWriteData(data);
  return runStarted(*w, w->Write_Internal_Data(16, 0, 1)) == Outcome::Ok;
}

void UpdaterOps::setLastError(std::string error) {
  std::lock_guard lk(mutex_);
  lastError_ = std::move(error);
}

// Sleeps in steps of at most 100 ms, so an abort from another thread ends the wait within one
// step. For example, 250 ms is slept as 100, 100 and 50.
bool UpdaterOps::waitMs(int ms) {
  while (ms > 0 && !abort_) {
    int step = std::min(ms, 100);
    clock_.sleepMs(step);
    ms -= step;
  }
  return !abort_;
}

// Without a worker every field is 0, which progressPercent shows as 0.
Progress UpdaterOps::progress() const {
  auto w = worker();
  if (!w) return {};
  return {w->stato(), w->indice_memoria(), w->indice_memoria_start(), w->indice_memoria_end()};
}

std::string UpdaterOps::lastError() const {
  std::lock_guard lk(mutex_);
  return lastError_;
}

// abort_ stays set until clearAbort, so every later operation refuses to start. Cancelling the
// worker here as well reaches a running operation even when no call of this object is polling it.
void UpdaterOps::abort() {
  abort_ = true;
  if (auto w = worker()) w->cancel();
}

}  // namespace tessaro::canupdate
