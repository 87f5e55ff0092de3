#pragma once
// One conversation with the boot loader through the converter: command lines,
// boot commands split into frames, reply polling, boot entry and the return to
// the application. Runs on the thread that owns the transport.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canupdate/transport.hpp"

namespace tessaro::canupdate {

inline constexpr int kPaceMs = 10;         // after every frame line and between polls
inline constexpr int kGiveUpPolls = 1100;  // empty polls before a reply is given up
inline constexpr int kQuietPollsAfterData = 2;

// Polls a reply may take from the poll that brought its first bytes until it
// is complete. Without this limit a bus that never goes quiet (a converter or
// another device reporting frames at every poll) would keep a reply open for
// ever: the quiet polls never come and the give-up counts only empty polls.
// The longest reply is that of a 64-byte block read: 16 reports of about 30
// characters. On the slow link (19 200 baud, 10 bits a character) they take
// 16 x 30 x 10 / 19 200 s = 0.25 s, 25 polls; at 3 000 000 baud behind a
// 1 Mbit/s bus they fit in one poll. A boot loader cannot spread them wider
// than 2 polls a frame either (32 polls), or two quiet polls end the reply
// first. 200 polls (2 s) are more than 5 times the longest of these.
inline constexpr int kReplyPollLimit = 200;

// Counts the polls of one reply: it may wait kGiveUpPolls empty polls for its
// first bytes and must then be complete within kReplyPollLimit polls.
class ReplyPolls {
 public:
  // Counts one poll; false once the reply has used up its polls.
  bool count(bool bytesSeen) {
    started_ = started_ || bytesSeen;
    return started_ ? ++replyPolls_ < kReplyPollLimit : ++emptyPolls_ < kGiveUpPolls;
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
  int emptyPolls_ = 0;
  int replyPolls_ = 0;
};

// The longest a boot-entry attempt can take when nothing answers, in
// protocol time: its frame lines and fixed waits, then the status reply
// giving up after kGiveUpPolls empty polls. `searching`: an attempt of the
// bit-rate search (it sets its bit rate first and settles 500 ms, not 1000).
int bootAttemptWorstMs(bool searching);

class BootSession {
 public:
  // Called as each boot-entry attempt begins: the CAN index tried and the
  // most the boot entry can still take from here, in ms of protocol time.
  using AttemptHook = std::function<void(int index, int msLeftAtMost)>;
  void setAttemptHook(AttemptHook hook) { attemptHook_ = std::move(hook); }

  // `cancel`, when given, makes every wait end early once it is set.
  BootSession(Transport& link, Clock& clock, const std::atomic<bool>* cancel = nullptr)
      : link_(link), clock_(clock), cancel_(cancel) {}

  // One converter command line: both queues purged, then the text and CR LF.
  bool Send_Frame(std::string_view line);
  // A boot command as data frames and the closing frame.
  bool Send_CAN_Frames(std::string_view command);

  // Reply of a read command: `count` data bytes, or nullopt.
  std::optional<std::vector<std::uint8_t>> Wait_Responce_Read_CMD(int count);
  bool Wait_Responce_Write_CMD();
  bool wait_responce_Is_in_Boot();

  // Puts the device into its boot loader. `baud` is the CAN index: 1..11, or
  // 0 to try 20 kbit/s .. 1 Mbit/s in turn. Returns the index that worked, or -1
  // (also for an index outside 0..11, which is tried at 250 kbit/s).
  int Search_Slave(int baud);
  bool GO_TO_APP();

  // Block commands: read `count` bytes at `address`; write `count` bytes with
  // command `command` (0x02 or 0x0B) and wait for "O.K.".
  std::optional<std::vector<std::uint8_t>> readBlock(std::uint32_t address, int count);
  bool writeBlock(std::uint32_t address, int command, const std::uint8_t* data, int count);

  // Waits `ms` in steps that notice a cancel; false when cancelled.
  bool wait(int ms);
  bool cancelled() const { return cancel_ && cancel_->load(); }
  // The last reply failed because bytes kept coming for kReplyPollLimit
  // polls: the bus never went quiet.
  bool replyNeverEnded() const { return replyNeverEnded_; }

 private:
  // Read and write replies: the text received, or nullopt when the reply
  // gave up (nothing came, bytes never stopped, or a cancel).
  std::optional<std::string> collectReply();
  bool tryBootEntry(int settleMs);

  Transport& link_;
  Clock& clock_;
  const std::atomic<bool>* cancel_;
  bool replyNeverEnded_ = false;
  AttemptHook attemptHook_;
};

}  // namespace tessaro::canupdate
