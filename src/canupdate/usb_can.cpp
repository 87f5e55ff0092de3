/*
 * Runs one thread per worker: it opens the link, then sleeps on a condition variable until a start
 * method moves stato_ out of idle. Start methods run on other threads. Under mutex_ they claim the
 * idle worker through begin, set up the operation's data and addresses, then store the new state
 * and wake the thread. The thread calls the state's pass function again and again, one block per
 * pass. finish stores the error and outcome and sets idle last. Cancellation and destruction work
 * through cancel_ and terminated_, which the loop checks and the session receives.
 */
#include "canupdate/usb_can.hpp"

#include <algorithm>

#include "canupdate/boot_protocol.hpp"
#include "common/atomic_file.hpp"

namespace tessaro::canupdate {

TUSB_CAN::TUSB_CAN(std::string Com_Port, TransportFactory factory, Clock& clock)
    : Com_Port_(std::move(Com_Port)), factory_(std::move(factory)), clock_(clock) {}

// Both flags are set before the notify. The notify happens under mutex_, so the thread cannot miss
// it between testing its predicate and sleeping. The join then waits for Execute to close the
// link.
TUSB_CAN::~TUSB_CAN() {
  terminated_ = true;
  cancel_ = true;
  {
    std::lock_guard lk(mutex_);
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void TUSB_CAN::Start() {
  // A second call does nothing while the thread exists.
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

// Runs on the worker thread. res_connessione_ is stored last, so a caller that sees it leave -1
// also sees openError_ and the session. The attempt hook runs inside the session's slave search.
void TUSB_CAN::init_USB() {
  clock_.sleepMs(200);
  Comm1_ = factory_ ? factory_(Com_Port_, openError_) : nullptr;
  if (Comm1_) {
    session_ = std::make_unique<BootSession>(*Comm1_, clock_, &cancel_);
    session_->setAttemptHook([this](int index, int msLeft) {
      searchIndexTried_ = index;
      searchMsLeft_ = msLeft;
      ++searchAttempts_;  // last: a watcher that sees the count sees the values
    });
  }
  res_connessione_ = Comm1_ ? 1 : 0;
}

void TUSB_CAN::deinit_USB() {
  session_.reset();
  Comm1_.reset();
}

// The loop reads stato_ again on each turn. A pass that did not call finish leaves the state set,
// so the same operation sends its next block on the next turn. A state found without a session, or
// after a cancel, ends at once without touching the port.
void TUSB_CAN::Execute() {
  init_USB();
  while (!terminated_) {
    const int s = stato_.load(std::memory_order_acquire);
    if (s == kIdle) {
      std::unique_lock lk(mutex_);
      // The predicate is tested under mutex_, which the start methods hold while they store the
      // state, so a wake-up cannot fall between test and sleep.
      wake_.wait(lk, [&] { return terminated_.load() || stato_.load() != kIdle; });
      continue;
    }
    if (!session_) {
      finish(Outcome::Failed, "The port " + Com_Port_ + " is not open");
      continue;
    }
    if (cancel_) {
      finish(Outcome::Cancelled, "Cancelled");
      continue;
    }
    switch (s) {
      case kReadToFile: passReadToFile(); break;
      case kWriteFromFile: passWriteFromFile(); break;
      case kReadRecord: passReadRecord(); break;
      case kWriteInternal: passWriteInternal(); break;
      case kBootEntry: {
        int found = session_->Search_Slave(searchBaud_);
        searchResult_ = found;
        // Only a positive index counts as found; 0 or -1 both fail. A failure gets a note when the
        // last reply ended on a bus that never went quiet.
        finish(found > 0 ? Outcome::Ok : Outcome::Failed, found > 0 ? "" : "Device not found" + replyFailureNote());
        break;
      }
      case kGoToApp: finish(session_->GO_TO_APP() ? Outcome::Ok : Outcome::Failed); break;
      default: finish(Outcome::Failed, "Unknown worker state"); break;
    }
  }
  deinit_USB();
}

// The state argument is not used. The claim rests on stato_ being idle while mutex_ is held, which
// every start method does, so two callers cannot both pass. It resets the per-operation counters
// and outcome before the operation is published.
bool TUSB_CAN::begin(int) {
  if (stato_.load() != kIdle) return false;
  cancel_ = false;
  outcome_ = Outcome::None;
  fErrorLastCommand_ = false;
  blockSucceeded();
  nciclo_ = 0;
  lastError_.clear();
  // The addresses of the last operation must not show as the progress of
  // one that does not start.
  indice_memoria_start_ = 0;
  indice_memoria_end_ = 0;
  indice_memoria_ = 0;
  return true;
}

// lastError_ is written under the lock and idle is stored with release last. A reader that
// acquires idle therefore sees this outcome and error.
void TUSB_CAN::finish(Outcome o, std::string error) {
  {
    std::lock_guard lk(mutex_);
    lastError_ = std::move(error);
  }
  outcome_ = o;
  stato_.store(kIdle, std::memory_order_release);
}

std::string TUSB_CAN::replyFailureNote() const {
  return session_ && session_->replyNeverEnded() ? " (the bus never went quiet)" : "";
}

void TUSB_CAN::blockSucceeded() {
  failuresInRow_ = 0;
  endlessInRow_ = 0;
}

// With kBlockRetryLimit 10, the tenth failure in a row of one block ends the transfer. The error
// reports the address and how many of those failures hit a bus that never went quiet. Fewer
// failures leave the state set, so the block is sent again; a cancel ends the transfer at once.
void TUSB_CAN::blockFailed() {
  fErrorLastCommand_ = true;
  if (session_->replyNeverEnded()) ++endlessInRow_;
  if (cancel_) {
    finish(Outcome::Cancelled, "Cancelled");
  } else if (++failuresInRow_ >= kBlockRetryLimit) {
    std::string error = "No valid reply for the block at 0x" + hex(indice_memoria_, 6) + " after " +
                        std::to_string(kBlockRetryLimit) + " attempts";
    if (endlessInRow_ > 0) error += "; in " + std::to_string(endlessInRow_) + " of them the bus never went quiet";
    finish(Outcome::Failed, std::move(error));
  }
}

// Every -2 return happens before the state is set, so the worker stays idle and lastError_ says
// why. The size is checked once from the file system and again on the bytes actually read.
int TUSB_CAN::write_mem_prg(int section, const std::filesystem::path& filename, std::uint32_t& Dim) {
  std::lock_guard lk(mutex_);
  if (!begin(kWriteFromFile)) return -1;
  auto address = sectionAddress(section);
  if (!address) return -2;
  // A file that would run into the next section is refused before it is read.
  std::error_code ec;
  // When the size cannot be queried, ec is set and only the check on the read bytes applies.
  if (auto tooLarge = sectionOverflow(section, std::filesystem::file_size(filename, ec)); !ec && tooLarge) {
    lastError_ = displayPath(filename) + " is " + *tooLarge;
    return -2;
  }
  auto bytes = readFileBytes(filename);
  if (!bytes) {
    lastError_ = "Cannot read the file " + displayPath(filename);
    return -2;
  }
  if (auto tooLarge = sectionOverflow(section, bytes->size())) {
    lastError_ = displayPath(filename) + " is " + *tooLarge;
    return -2;
  }
  filename_ = filename;
  sectionEnd_ = *sectionEnd(section);
  fileData_.assign(bytes->begin(), bytes->end());
  Dim = static_cast<std::uint32_t>(fileData_.size());
  // The checksum starts at 0; passWriteFromFile adds each new 128-byte buffer it sends.
  CRC_FW_ = 0;
  Start_Add_FW_ = *address;
  // Example: a 1000-byte file at 0x10000 has its stop and progress end at 0x103E8. It is sent as
  // 16 blocks of 64, the last one at 0x103C0 padded with zeros.
  Stop_Add_FW_ = *address + Dim;
  indice_memoria_start_ = *address;
  indice_memoria_end_ = *address + Dim;
  indice_memoria_ = *address;
  stato_.store(kWriteFromFile, std::memory_order_release);
  wake_.notify_all();
  return 1;
}

int TUSB_CAN::read_mem_prg(int section, const std::filesystem::path& filename, std::uint32_t Dim) {
  std::lock_guard lk(mutex_);
  if (!begin(kReadToFile)) return -1;
  auto address = sectionAddress(section);
  if (!address) return -2;
  // The file is written whole at the end. Creating it now tells early
  // whether that will be possible; it is removed again at once, so that a
  // read that never ends (the program stopped, the device gone) leaves no
  // file behind.
  if (IoResult probe = writeFileAtomic(filename, std::string_view{}); !probe) {
    lastError_ = "The read-back file cannot be created (" + probe.message + ")";
    return -2;
  }
  std::error_code ignore;
  std::filesystem::remove(filename, ignore);
  filename_ = filename;
  sectionEnd_ = *sectionEnd(section);
  fileData_.clear();
  // Room for Dim plus one block, since reading goes on in whole blocks.
  fileData_.reserve(Dim + kBlockSize);
  indice_memoria_start_ = *address;
  indice_memoria_end_ = *address + Dim;
  indice_memoria_ = *address;
  stato_.store(kReadToFile, std::memory_order_release);
  wake_.notify_all();
  return 1;
}

int TUSB_CAN::Read_Project() {
  std::lock_guard lk(mutex_);
  if (!begin(kReadRecord)) return -1;
  fReceiveAnswer_ = false;
  indice_memoria_start_ = kBank1Address;
  indice_memoria_end_ = kBank1Address + 16;
  indice_memoria_ = kBank1Address;
  stato_.store(kReadRecord, std::memory_order_release);
  wake_.notify_all();
  return 1;
}

// Ignored while an operation runs, because the worker reads Write_Data_. Shorter input leaves the
// rest zero; longer input is cut at 4096 bytes.
void TUSB_CAN::setWriteData(const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lk(mutex_);
  if (stato_.load() != kIdle) return;
  Write_Data_.fill(0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), Write_Data_.size()), Write_Data_.begin());
}

// NByte is clamped to 1..4096. For the check record the first 12 bytes become start, stop and
// checksum, each least significant byte first: a start of 0x00012345 gives 45 23 01 00.
int TUSB_CAN::Write_Internal_Data(int NByte, int offset, int Type_data) {
  std::lock_guard lk(mutex_);
  if (!begin(kWriteInternal)) return -1;
  NByte = std::clamp(NByte, 1, static_cast<int>(Write_Data_.size()));
  std::uint32_t address;
  if (Type_data == 1) {
    address = kBank1Address + static_cast<std::uint32_t>(offset);
    Type_request_ = 1;
  } else {
    address = kCheckRecordAddress + static_cast<std::uint32_t>(offset);
    Type_request_ = 0;
    const std::uint32_t record[3] = {Start_Add_FW_, Stop_Add_FW_, CRC_FW_};
    for (int i = 0; i < 12; ++i)
      Write_Data_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(record[i / 4] >> (8 * (i % 4)));
  }
  internalCount_ = NByte;
  fReceiveAnswer_ = false;
  indice_memoria_start_ = address;
  indice_memoria_end_ = address + static_cast<std::uint32_t>(NByte);
  indice_memoria_ = address;
  stato_.store(kWriteInternal, std::memory_order_release);
  wake_.notify_all();
  return 1;
}

int TUSB_CAN::startSearchSlave(int baud) {
  std::lock_guard lk(mutex_);
  if (!begin(kBootEntry)) return -1;
  searchBaud_ = baud;
  searchResult_ = -1;
  stato_.store(kBootEntry, std::memory_order_release);
  wake_.notify_all();
  return 1;
}

int TUSB_CAN::startGoToApp() {
  std::lock_guard lk(mutex_);
  if (!begin(kGoToApp)) return -1;
  stato_.store(kGoToApp, std::memory_order_release);
  wake_.notify_all();
  return 1;
}

void TUSB_CAN::cancel() { cancel_ = true; }

std::array<std::uint8_t, 16> TUSB_CAN::Read_Dati() const {
  std::lock_guard lk(mutex_);
  return Read_Dati_;
}

std::string TUSB_CAN::lastError() const {
  std::lock_guard lk(mutex_);
  return lastError_;
}

// After a failed block that did not end the read, the pass waits kPaceMs before the loop sends the
// same block again. The read ends after the block that takes indice past the end or to the section
// end, so the file holds whole blocks. For example, Dim 100 reads two blocks, 128 bytes.
void TUSB_CAN::passReadToFile() {
  auto data = session_->readBlock(indice_memoria_, kBlockSize);
  if (!data) {
    blockFailed();
    if (stato_.load() != kIdle) clock_.sleepMs(kPaceMs);
    return;
  }
  blockSucceeded();
  fErrorLastCommand_ = false;
  fileData_.insert(fileData_.end(), data->begin(), data->end());
  ++nciclo_;
  indice_memoria_ += kBlockSize;
  if (indice_memoria_ > indice_memoria_end_ || indice_memoria_ >= sectionEnd_) {
    IoResult written = writeFileAtomic(filename_, fileData_);
    finish(written ? Outcome::Ok : Outcome::Failed, written.message);
  }
}

// A new block is taken from fileData_ at nciclo_ * 64, zero-padded, and added to CRC_FW_. After a
// failed send the same buffer is kept and not counted again, so each block enters the checksum
// once. Past the end of the file the block is all zeros.
void TUSB_CAN::passWriteFromFile() {
  if (!fErrorLastCommand_) {
    std::fill_n(buf_rd_.begin(), 128, std::uint8_t{0});
    const std::size_t offset = static_cast<std::size_t>(nciclo_) * kBlockSize;
    if (offset < fileData_.size()) {
      std::size_t n = std::min<std::size_t>(kBlockSize, fileData_.size() - offset);
      std::copy_n(fileData_.begin() + static_cast<std::ptrdiff_t>(offset), n, buf_rd_.begin());
    }
    std::uint32_t sum = 0;
    for (int i = 0; i < 128; ++i) sum += buf_rd_[static_cast<std::size_t>(i)];
    CRC_FW_ += sum;
  } else {
    fErrorLastCommand_ = false;  // the same bytes go out again
  }
  if (!session_->writeBlock(indice_memoria_, kCmdWrite, buf_rd_.data(), kBlockSize)) {
    blockFailed();
    return;
  }
  blockSucceeded();
  ++nciclo_;
  indice_memoria_ += kBlockSize;
  // The block of zeros after a file that ends on a block boundary is only
  // sent while it lies inside the file's section.
  if (indice_memoria_ > indice_memoria_end_ || indice_memoria_ >= sectionEnd_) finish(Outcome::Ok);
}

// Marks the reply as received, so watchers of fReceiveAnswer see the command as over, then ends
// the operation without a retry.
void TUSB_CAN::singleCommandFailed() {
  fErrorLastCommand_ = true;
  fReceiveAnswer_ = true;
  if (cancel_) {
    finish(Outcome::Cancelled, "Cancelled");
  } else {
    finish(Outcome::Failed, "No valid reply for the command at 0x" + hex(indice_memoria_, 6) + replyFailureNote());
  }
}

// A single read is sent once; a failed reply ends it.
void TUSB_CAN::passReadRecord() {
  auto data = session_->readBlock(indice_memoria_, 16);
  if (!data) {
    singleCommandFailed();
    return;
  }
  // Only a read at kBank1Address is copied into Read_Dati_. The copy is made under mutex_ because
  // Read_Dati() reads it from other threads.
  if (indice_memoria_ == kBank1Address) {
    std::lock_guard lk(mutex_);
    std::copy_n(data->begin(), 16, Read_Dati_.begin());
  }
  fErrorLastCommand_ = false;
  fReceiveAnswer_ = true;
  ++nciclo_;
  indice_memoria_ += 16;
  finish(Outcome::Ok);
}

// Each pass sends up to 64 bytes from Write_Data_ at nciclo_ * 64. The 12-byte check record goes
// out as one block of 12 and the 16-byte project record as one block of 16. The project record
// uses the write command and the check record the internal-write command.
void TUSB_CAN::passWriteInternal() {
  const int offset = nciclo_ * kBlockSize;
  const int count = std::min(kBlockSize, internalCount_ - offset);
  std::fill_n(buf_rd_.begin(), 128, std::uint8_t{0});
  std::copy_n(Write_Data_.begin() + offset, count, buf_rd_.begin());
  const int command = Type_request_ == 1 ? kCmdWrite : kCmdWriteInternal;
  // Each block of an internal write is sent once; a failed one ends it.
  if (!session_->writeBlock(indice_memoria_, command, buf_rd_.data(), count)) {
    singleCommandFailed();
    return;
  }
  fErrorLastCommand_ = false;
  ++nciclo_;
  indice_memoria_ += kBlockSize;
  // The test is >=, so for NByte 128 two blocks are sent and the operation ends at start + 128.
  if (indice_memoria_ >= indice_memoria_end_) {
    fReceiveAnswer_ = true;
    finish(Outcome::Ok);
  }
}

}  // namespace tessaro::canupdate
