#pragma once
// The operations of the updater as blocking calls for a controlling thread
// (the automatic sequence, the console, the manual buttons): each starts the
// worker and polls it every 10 ms until it is idle again.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "canupdate/usb_can.hpp"

namespace tessaro::canupdate {

enum class TransferResult { Ok, NotStarted, Failed };

struct Progress {
  int stato = 0;
  std::uint32_t indice = 0, start = 0, end = 0;
};

// Progress bar position: (indice - start) / (end - start) * 100, truncated;
// 0 while at the start or for an empty range, at most 100.
int progressPercent(const Progress& p);

// What the boot entry tries now: "trying 250 Kbit/s (up to about 16 s left)"
// (`msLeftAtMost` as the search observer gets it).
std::string searchAttemptText(int index, int msLeftAtMost);

class UpdaterOps {
 public:
  UpdaterOps(TransportFactory factory, Clock& clock) : factory_(std::move(factory)), clock_(clock) {}
  ~UpdaterOps();

  // Creates the worker for `port` and waits until it has opened the port.
  bool connect(const std::string& port);
  void disconnect();
  bool connected() const;

  // Boot entry; the CAN index found, or -1.
  int searchSlave(int baud);
  // Called on the calling thread of searchSlave as each attempt of the boot
  // entry begins: the CAN index tried and the most the boot entry can still
  // take (ms of protocol time).
  using SearchObserver = std::function<void(int index, int msLeftAtMost)>;
  void setSearchObserver(SearchObserver observer) { searchObserver_ = std::move(observer); }
  bool goToApp();
  TransferResult writeFile(int section, const std::filesystem::path& file);
  // Reads `size` bytes into `readBack`; the file is removed when the read fails.
  TransferResult readFile(int section, const std::filesystem::path& readBack, std::uint32_t size);
  bool writeCheckRecord();
  std::optional<std::array<std::uint8_t, 16>> readProject();
  bool writeProject(const std::array<std::uint8_t, 16>& record);
  // A failure found outside the worker (a file the run cannot send).
  void setLastError(std::string error);
  // A fixed wait of the sequence; false once aborted.
  bool waitMs(int ms);

  // Any thread: what the worker is doing, for the progress display.
  Progress progress() const;
  std::string lastError() const;
  // Any thread: ends the running operation and every wait of the caller.
  void abort();
  bool aborted() const { return abort_.load(); }
  void clearAbort() { abort_ = false; }

 private:
  std::shared_ptr<TUSB_CAN> worker() const;
  bool waitIdle(TUSB_CAN& w, const std::function<void()>& eachPoll = {});
  Outcome runStarted(TUSB_CAN& w, int started, const std::function<void()>& eachPoll = {});

  TransportFactory factory_;
  Clock& clock_;
  mutable std::mutex mutex_;
  std::shared_ptr<TUSB_CAN> worker_;
  std::atomic<bool> abort_{false};
  std::string lastError_;
  SearchObserver searchObserver_;
};

}  // namespace tessaro::canupdate
