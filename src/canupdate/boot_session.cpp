/*
 * Drives the boot loader through the converter over a Transport, pacing each line with the Clock
 * and ending waits once the cancel flag is set. Send_Frame writes one command line, and
 * Send_CAN_Frames writes a boot command as SEND_PACKET lines for its data frames and its closing
 * frame. The reply readers poll the link every kPaceMs, count polls with ReplyPolls, and pass the
 * gathered text to the boot_protocol decoders; replyNeverEnded_ records when a give-up came from
 * bytes that never stopped. Search_Slave configures the converter, then calls tryBootEntry either
 * once or once per bit rate.
 */
#include "canupdate/boot_session.hpp"

#include <algorithm>

#include "canupdate/boot_protocol.hpp"

namespace tessaro::canupdate {

bool BootSession::wait(int ms) {
  // Long waits are cut into steps so that a cancel is noticed quickly.
  while (ms > 0) {
    if (cancelled()) return false;
    // Steps of at most 100 ms, with a cancel check before each: a 250 ms wait sleeps 100, 100,
    // then 50.
    int step = std::min(ms, 100);
    clock_.sleepMs(step);
    ms -= step;
  }
  return !cancelled();
}

bool BootSession::Send_Frame(std::string_view line) {
  // Both queues are emptied first, so bytes that arrived before this line are discarded.
  link_.purge(true, true);
  std::string text(line);
  text += "\r\n";
  return link_.write(text);
}

bool BootSession::Send_CAN_Frames(std::string_view command) {
  replyNeverEnded_ = false;  // a new command, a new reply
  link_.purge(true, true);
  bool ok = true;
  for (const Frame& f : dataFrames(command)) {
    // Every frame is sent even after a failed write; ok records whether all of them succeeded.
    ok = Send_Frame(lineSendPacket(f.id, f.data)) && ok;
    clock_.sleepMs(kPaceMs);
  }
  clock_.sleepMs(kPaceMs);
  // Only the first of purge's two queues is emptied here, and the closing line is written directly
  // rather than through Send_Frame, so the second queue keeps its contents.
  link_.purge(true, false);
  Frame closing = closingFrame(static_cast<int>(command.size()));
  std::string text = lineSendPacket(closing.id, closing.data) + "\r\n";
  return link_.write(text) && ok;
}

std::optional<std::string> BootSession::collectReply() {
  replyNeverEnded_ = false;
  std::string text;
  ReplyPolls polls;
  int quietPolls = 0;
  while (!cancelled()) {
    clock_.sleepMs(kPaceMs);
    const bool bytes = link_.bytesQueued() > 0;
    if (bytes) {
      text += link_.readAll();
      quietPolls = 0;
    } else if (polls.started() && ++quietPolls >= kQuietPollsAfterData) {
      return text;
    }
    // Counted after the read, so the poll that uses up the limit still adds its bytes. A failure
    // with started() true means bytes kept coming for kReplyPollLimit polls.
    if (!polls.count(bytes)) {
      replyNeverEnded_ = polls.started();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> BootSession::Wait_Responce_Read_CMD(int count) {
  auto text = collectReply();
  if (!text) return std::nullopt;
  return decodeReadReply(*text, count);
}

bool BootSession::Wait_Responce_Write_CMD() {
  auto text = collectReply();
  return text && decodeWriteReply(*text);
}

bool BootSession::wait_responce_Is_in_Boot() {
  replyNeverEnded_ = false;
  std::size_t previous = 0;
  ReplyPolls polls;
  while (!cancelled()) {
    clock_.sleepMs(kPaceMs);
    const std::size_t n = link_.bytesQueued();
    // The status reply is taken once the queued count is nonzero and unchanged over one poll, and
    // is then read in one piece.
    if (n > 0 && n == previous) return decodeStatusReply(link_.readAll());
    if (!polls.count(n > 0)) {
      replyNeverEnded_ = polls.started();
      return false;
    }
    previous = n;
  }
  return false;
}

namespace {
constexpr int kSearchFirstIndex = 3;
constexpr int kSearchLastIndex = 11;
}  // namespace

int bootAttemptWorstMs(bool searching) {
  const int statusFrames = static_cast<int>(dataFrames(commandText(0, 0, kCmdStatus, 0)).size());
  // Not searching: 0 + 40 + 1000 + 100 + 3000 + 30 + 11000 = 15170 ms. Searching: 100 + 40 + 500 +
  // 100 + 3000 + 30 + 11000 = 14770 ms.
  const int settle = searching ? 500 : 1000;
  const int rateLine = searching ? 100 : 0;
  // wake-ups and boot request, settle, 1 Mbit/s line, 3 s, status command, reply give-up
  return rateLine + 4 * kPaceMs + settle + 100 + 3000 + (statusFrames + 1) * kPaceMs + kGiveUpPolls * kPaceMs;
}

bool BootSession::tryBootEntry(int settleMs) {
  // The write results are not checked here; the attempt is decided only by the status reply at the
  // end.
  for (int i = 0; i < 3; ++i) {
    Send_Frame(lineSendPacket(kWakeUpId, kZeroData));
    clock_.sleepMs(kPaceMs);
  }
  Send_Frame(lineSendPacket(kBootRequestId, kBootRequestData));
  clock_.sleepMs(kPaceMs);
  if (!wait(settleMs)) return false;
  // Switches the converter to kBootLoaderBitRate before the status query, whatever rate carried
  // the boot request.
  Send_Frame(lineBaudrateCan(kBootLoaderBitRate));
  clock_.sleepMs(100);
  if (!wait(3000)) return false;
  Send_CAN_Frames(commandText(0, 0, kCmdStatus, 0));
  return wait_responce_Is_in_Boot();
}

int BootSession::Search_Slave(int baud) {
  // Indexes 1 and 2 (5 and 10 kbit/s) use the slow link baud.
  link_.setBaudRate(baud == 1 || baud == 2 ? kSlowLinkBaud : kLinkBaud);
  const std::string setup[] = {lineDisableBinMode(),
                               lineDisableInfoMessage(),
                               lineBaudrateCan(bitRateOfIndex(baud)),
                               lineEnableCanRxTx(),
                               lineMappa29(),
                               lineMappa11()};
  for (const std::string& line : setup) {
    Send_Frame(line);
    clock_.sleepMs(kPaceMs);
  }
  if (baud != 0) {
    // An index outside 1..11 is reported as 8, the index of the 250 kbit/s rate that
    // bitRateOfIndex falls back to.
    if (attemptHook_) attemptHook_(baud >= 1 && baud <= 11 ? baud : 8, bootAttemptWorstMs(false));
    bool inBoot = tryBootEntry(1000);
    return inBoot && baud >= 1 && baud <= 11 ? baud : -1;
  }
  for (int index = kSearchFirstIndex; index <= kSearchLastIndex; ++index) {
    if (cancelled()) return -1;
    // The time left covers this attempt and every later one: at index 3 that is 9 × 14770 = 132930
    // ms.
    if (attemptHook_) attemptHook_(index, (kSearchLastIndex - index + 1) * bootAttemptWorstMs(true));
    Send_Frame(lineBaudrateCan(bitRateOfIndex(index)));
    clock_.sleepMs(100);
    if (tryBootEntry(500)) return index;
  }
  return -1;
}

bool BootSession::GO_TO_APP() {
  bool ok = Send_Frame(lineBaudrateCan(kBootLoaderBitRate));
  clock_.sleepMs(100);
  return Send_CAN_Frames(commandText(0, 0, kCmdGoToApp, 0)) && ok;
}

std::optional<std::vector<std::uint8_t>> BootSession::readBlock(std::uint32_t address, int count) {
  if (!Send_CAN_Frames(commandText(0, address, kCmdRead, count))) return std::nullopt;
  return Wait_Responce_Read_CMD(count);
}

bool BootSession::writeBlock(std::uint32_t address, int command, const std::uint8_t* data, int count) {
  if (!Send_CAN_Frames(writeCommandText(0, address, command, data, count))) return false;
  return Wait_Responce_Write_CMD();
}

}  // namespace tessaro::canupdate
