#pragma once
// `TUSB_CAN`: the worker thread that owns the converter link from open to
// close. Other threads start operations (each returns at once) and watch
// `stato` and the addresses; the worker runs them block by block.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "canupdate/boot_session.hpp"
#include "canupdate/transport.hpp"

namespace tessaro::canupdate {

// Worker states. 20 and 21 are ours: the boot entry and the return to the
// application run on the worker too, so that only it touches the port.
enum : int {
  kIdle = 0,
  kReadToFile = 5,
  kWriteFromFile = 6,
  kReadRecord = 10,
  kWriteInternal = 11,
  kBootEntry = 20,
  kGoToApp = 21,
};

// A block of a file transfer that fails this many times in a row ends the
// transfer as failed. Single reads and internal writes are not repeated.
inline constexpr int kBlockRetryLimit = 10;
inline constexpr int kBlockSize = 64;

enum class Outcome { None, Ok, Failed, Cancelled };

// Creates the link for a port name; nullptr when the port cannot be opened,
// with `error` saying why (naming the port as given).
using TransportFactory = std::function<std::unique_ptr<Transport>(const std::string& port, std::string& error)>;

class TUSB_CAN {
 public:
  TUSB_CAN(std::string Com_Port, TransportFactory factory, Clock& clock);
  ~TUSB_CAN();  // cancels what runs, ends the thread, closes the port
  TUSB_CAN(const TUSB_CAN&) = delete;
  TUSB_CAN& operator=(const TUSB_CAN&) = delete;

  void Start();
  // -1 while the port is being opened, then 1 (open) or 0 (failed).
  int res_connessione() const { return res_connessione_.load(); }
  // Why the port could not be opened; valid once res_connessione() is 0.
  const std::string& openError() const { return openError_; }

  // Starting operations: 1 started, -1 busy, -2 file error.
  int write_mem_prg(int section, const std::filesystem::path& filename, std::uint32_t& Dim);
  int read_mem_prg(int section, const std::filesystem::path& filename, std::uint32_t Dim);
  int Read_Project();
  // Type_data 1: project record at 0x68000 + offset with command 0x02;
  // 2: the firmware check record at 0x78100 + offset with command 0x0B.
  int Write_Internal_Data(int NByte, int offset, int Type_data);
  void setWriteData(const std::vector<std::uint8_t>& bytes);  // up to 4096 bytes
  int startSearchSlave(int baud);
  int startGoToApp();
  // Ends the running operation as cancelled.
  void cancel();

  int stato() const { return stato_.load(std::memory_order_acquire); }
  std::uint32_t indice_memoria() const { return indice_memoria_.load(); }
  std::uint32_t indice_memoria_start() const { return indice_memoria_start_.load(); }
  std::uint32_t indice_memoria_end() const { return indice_memoria_end_.load(); }
  int nciclo() const { return nciclo_.load(); }
  bool fErrorLastCommand() const { return fErrorLastCommand_.load(); }
  bool fReceiveAnswer() const { return fReceiveAnswer_.load(); }

  // Results, valid once `stato` is back to 0.
  Outcome lastOutcome() const { return outcome_.load(); }
  int searchResult() const { return searchResult_.load(); }
  // The boot entry's attempts: a count that grows as each begins, the CAN
  // index it tries and the most the boot entry can still take (ms).
  int searchAttempts() const { return searchAttempts_.load(); }
  int searchIndexTried() const { return searchIndexTried_.load(); }
  int searchMsLeft() const { return searchMsLeft_.load(); }
  std::array<std::uint8_t, 16> Read_Dati() const;
  std::string lastError() const;
  std::uint32_t Start_Add_FW() const { return Start_Add_FW_.load(); }
  std::uint32_t Stop_Add_FW() const { return Stop_Add_FW_.load(); }
  std::uint32_t CRC_FW() const { return CRC_FW_.load(); }

 private:
  void Execute();
  void init_USB();
  void deinit_USB();
  bool begin(int state);  // claims the idle worker; caller holds mutex_
  void finish(Outcome o, std::string error = {});
  void blockFailed();  // file transfers: the block is sent again, up to the limit
  void blockSucceeded();
  void singleCommandFailed();            // single read, internal write: ends the operation
  std::string replyFailureNote() const;  // " (the bus never went quiet)" when that ended the reply
  void passReadToFile();
  void passWriteFromFile();
  void passReadRecord();
  void passWriteInternal();

  const std::string Com_Port_;
  TransportFactory factory_;
  Clock& clock_;
  std::unique_ptr<Transport> Comm1_;
  std::unique_ptr<BootSession> session_;
  std::thread thread_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> cancel_{false};

  std::string openError_;  // written before res_connessione_ leaves -1
  std::atomic<int> res_connessione_{-1};
  std::atomic<int> stato_{kIdle};
  std::atomic<bool> fErrorLastCommand_{false};
  std::atomic<bool> fReceiveAnswer_{false};
  std::atomic<std::uint32_t> indice_memoria_{0};
  std::atomic<std::uint32_t> indice_memoria_start_{0};
  std::atomic<std::uint32_t> indice_memoria_end_{0};
  std::atomic<int> nciclo_{0};
  std::atomic<Outcome> outcome_{Outcome::None};
  std::atomic<int> searchResult_{-1};
  std::atomic<int> searchIndexTried_{0}, searchMsLeft_{0}, searchAttempts_{0};
  std::atomic<std::uint32_t> Start_Add_FW_{0}, Stop_Add_FW_{0}, CRC_FW_{0};

  // Owned by the operation in progress (written before `stato` is set,
  // read by the worker only while it runs).
  int searchBaud_ = 0;
  int failuresInRow_ = 0;
  int endlessInRow_ = 0;  // of those, replies that gave up on a bus that never went quiet
  int internalCount_ = 0;
  int Type_request_ = 0;
  std::filesystem::path filename_;
  std::uint32_t sectionEnd_ = 0;        // a transfer never goes past its section
  std::vector<std::uint8_t> fileData_;  // file being written, or read-back collected
  std::array<std::uint8_t, 129> buf_rd_{};
  std::array<std::uint8_t, 4096> Write_Data_{};
  std::array<std::uint8_t, 16> Read_Dati_{};  // guarded by mutex_
  std::string lastError_;                     // guarded by mutex_
};

}  // namespace tessaro::canupdate
