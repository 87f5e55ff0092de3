#pragma once
// A USB-to-CAN converter with a gateway behind it, as the updater sees them:
// converter command lines in, "PR=" reports out. The gateway runs its
// application at one CAN bit rate until three wake-up frames and the boot
// request arrive at that rate; its boot loader then answers at 1 Mbit/s.
// Pure C++: the simulator program puts it behind a pseudo-terminal, tests use
// it in-process.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "canupdate/boot_protocol.hpp"

namespace tessaro::gatewaysim {

// Faults applied to the replies of block commands (read, write, internal
// write), counted 1, 2, 3 ... over the whole run. 0 = off.
struct Faults {
  int dropEvery = 0;      // no reply at all (a write is still carried out)
  int corruptEvery = 0;   // read: last frame cut short; write: "O.K." damaged
  int refuseEvery = 0;    // a write is refused ("ERR.") and not stored
  int silentAfter = -1;   // after this many block replies the device answers nothing
  bool busNoise = false;  // other devices' frames in front of every reply
  long badCell = -1;      // a memory address whose byte always reads back inverted
  // Once the device has answered this many block commands (0: from the start),
  // the bus never goes quiet: another device's frame is reported at every
  // poll, for ever. The device itself goes on answering.
  int chatterAfter = -1;

  // Random faults: each block reply meets each with the given chance in
  // percent (0 = off), drawn from `seed`, so that a run can be repeated.
  unsigned seed = 1;
  int dropPercent = 0;      // as dropEvery
  int corruptPercent = 0;   // as corruptEvery
  int nackPercent = 0;      // the command is refused ("ERR."), a write is not stored
  int truncatePercent = 0;  // the reply's text ends at a random point (the command was carried out)
  int splitPercent = 0;     // the reply comes in two parts with a pause of up to delayMs between them
  int delayPercent = 0;     // the reply comes up to delayMs late
  int silentPercent = 0;    // the device falls silent from this reply on
  int delayMs = 0;
};

// Output of the converter with its timing: `text` is to be sent `delayMs`
// after the output before it.
struct TimedOutput {
  int delayMs = 0;
  std::string text;
};

class GatewayModel {
 public:
  static constexpr std::uint32_t kMemorySize = 0x80000;

  explicit GatewayModel(std::uint32_t applicationBitRate = 250000, Faults faults = {});

  // Bytes from the PC; returns the converter's reports.
  std::string feed(std::string_view bytes);
  // The same, with the pauses of delayed and split replies.
  std::vector<TimedOutput> feedTimed(std::string_view bytes);

  bool inBootLoader() const { return bootLoader_; }
  int goToAppCount() const { return goToApp_; }
  int bootEntries() const { return bootEntries_; }
  const std::vector<std::uint8_t>& memory() const { return memory_; }
  std::vector<std::uint8_t> memoryAt(std::uint32_t address, std::size_t n) const;
  bool checkRecordWritten() const { return checkRecordWritten_; }
  std::uint32_t checkRecordWord(int i) const;  // 0 start, 1 end, 2 byte sum
  int blockCommands() const { return blockCommands_; }
  int dropped() const { return dropped_; }
  int nacked() const { return nacked_; }
  int truncated() const { return truncated_; }
  int split() const { return split_; }
  int delayed() const { return delayed_; }
  int corrupted() const { return corrupted_; }
  int refused() const { return refused_; }
  int incompleteCommands() const { return incomplete_; }
  bool silent() const;
  bool chattering() const;
  // What the converter reports between commands: one frame of another device
  // while the bus chatters, else nothing. The in-process link asks at every
  // poll of its queue, the simulator program whenever the line has room.
  std::string chatter();
  int chatterReports() const { return chatterReports_; }
  int converterLines() const { return lines_; }  // command lines received from the PC
  std::uint32_t converterBitRate() const { return canRate_; }

  // One "key=value" line per fact, for tests that look at a simulator process.
  std::string stateText() const;

 private:
  std::string line(std::string_view text);
  std::string busFrame(std::uint32_t id, std::string_view data);
  std::string execute(std::string_view command);
  std::string reply(const std::vector<canupdate::Frame>& frames, bool blockCommand, bool isRead);
  bool chance(int percent);

  std::uint32_t appRate_;
  Faults faults_;
  std::vector<std::uint8_t> memory_;
  std::string pending_;  // partial line
  std::uint32_t canRate_ = 0;
  bool rxtx_ = false;
  bool bootLoader_ = false;
  int wakeUps_ = 0;
  std::string command_;
  std::vector<bool> received_;  // data frames of the command being assembled
  int incomplete_ = 0;
  int goToApp_ = 0;
  int bootEntries_ = 0;
  bool checkRecordWritten_ = false;
  int blockCommands_ = 0;
  int dropped_ = 0, corrupted_ = 0, refused_ = 0;
  int nacked_ = 0, truncated_ = 0, split_ = 0, delayed_ = 0;
  bool fellSilent_ = false;
  std::mt19937 rng_;
  // Timing of the reply just made: sent after replyDelay_ ms, its first
  // splitAt_ characters apart from the rest by splitPause_ ms.
  int replyDelay_ = 0;
  std::size_t splitAt_ = 0;
  int splitPause_ = 0;
  int chatterReports_ = 0;
  int lines_ = 0;
};

}  // namespace tessaro::gatewaysim
