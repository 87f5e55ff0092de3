/*
 * Simulates a gateway device behind a line-based serial-to-CAN converter. feedTimed cuts the input
 * into lines, and line() handles the converter's commands, passing sent frames to busFrame. In
 * application mode, three wake-ups followed by a boot request switch busFrame into the boot
 * loader. There it assembles a command from numbered 8-character data frames and a closing frame
 * that gives its length. execute reads and writes a byte memory filled with 0xFF. reply adds
 * faults drawn from a generator seeded by faults.seed, so one seed repeats one run, and stateText
 * reports the counters.
 */
#include "gateway_sim/gateway_model.hpp"

#include <algorithm>
#include <optional>
#include <sstream>

#include "canupdate/boot_protocol.hpp"

namespace tessaro::gatewaysim {

using namespace tessaro::canupdate;

namespace {

// Reads n hex digits from position at, in upper or lower case, and fails if the field runs past
// the end or any character is not hex. For example "0A1F" yields 0x0A1F, which is 2591.
std::optional<std::uint32_t> hexField(std::string_view text, std::size_t at, std::size_t n) {
  if (at + n > text.size()) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    char c = text[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// True on every every-th count, so with 3 it hits at 3 and 6. A value of 0 or less disables it. n
// of 0 also hits, so callers pass a count that has already been incremented.
bool hits(int every, int n) { return every > 0 && n % every == 0; }

// A frame of another device on the bus.
const Frame kOtherDevice = {0x18FEF100, "0102030405060708"};

}  // namespace

GatewayModel::GatewayModel(std::uint32_t applicationBitRate, Faults faults)
    : appRate_(applicationBitRate), faults_(faults), memory_(kMemorySize, 0xFF), rng_(faults.seed) {}

bool GatewayModel::chance(int percent) {
  // A percent of 0 or less returns before drawing, so disabled faults use no random numbers and do
  // not shift the sequence the other faults draw from.
  return percent > 0 && std::uniform_int_distribution<int>(0, 99)(rng_) < percent;
}

std::vector<std::uint8_t> GatewayModel::memoryAt(std::uint32_t address, std::size_t n) const {
  // Reads are clamped to the end of memory: n = 5 at two bytes before the end yields 2 bytes, and
  // a start past the end yields none.
  if (address >= memory_.size()) return {};
  n = std::min<std::size_t>(n, memory_.size() - address);
  return {memory_.begin() + address, memory_.begin() + static_cast<std::ptrdiff_t>(address + n)};
}

std::uint32_t GatewayModel::checkRecordWord(int i) const {
  std::uint32_t v = 0;
  // Words are stored little-endian: bytes 01 02 03 04 give 0x04030201.
  for (int b = 3; b >= 0; --b) v = v << 8 | memory_[kCheckRecordAddress + 4 * i + b];
  return v;
}

bool GatewayModel::silent() const {
  // Once fellSilent_ is set the device stays silent. With silentAfter 0 it is silent from the
  // start.
  return fellSilent_ || (faults_.silentAfter >= 0 && blockCommands_ >= faults_.silentAfter);
}

bool GatewayModel::chattering() const {
  // After N answered block commands: from the arrival of command N + 1 on.
  const int n = faults_.chatterAfter;
  return rxtx_ && n >= 0 && (n == 0 || blockCommands_ > n);
}

std::string GatewayModel::chatter() {
  if (!chattering()) return {};
  // Each call while chattering yields one report of the other device and counts it.
  ++chatterReports_;
  return reportText(kOtherDevice);
}

std::string GatewayModel::feed(std::string_view bytes) {
  std::string out;
  // The delays are dropped; only the text is kept.
  for (const TimedOutput& t : feedTimed(bytes)) out += t.text;
  return out;
}

std::vector<TimedOutput> GatewayModel::feedTimed(std::string_view bytes) {
  std::vector<TimedOutput> out;
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      // Cleared before line() runs, so only the reply to this line can set a delay or split.
      replyDelay_ = 0;
      splitAt_ = 0;
      splitPause_ = 0;
      std::string text = pending_.empty() ? std::string() : line(pending_);
      pending_.clear();
      // The second half of a CR LF pair is an empty line and is skipped.
      if (text.empty()) continue;
      // A split point outside the text leaves the reply whole.
      if (splitAt_ > 0 && splitAt_ < text.size()) {
        out.push_back({replyDelay_, text.substr(0, splitAt_)});
        out.push_back({splitPause_, text.substr(splitAt_)});
      } else {
        out.push_back({replyDelay_, std::move(text)});
      }
    } else if (pending_.size() < 4096) {
      pending_ += c;
    }
  }
  return out;
}

std::string GatewayModel::line(std::string_view text) {
  static constexpr std::string_view kBaud = "BAUDRATE_CAN=", kSend = "SEND_PACKET=";
  // Counts every line, known or not, for converter_lines.
  ++lines_;
  if (text == "ENABLE CAN RXTX") {
    rxtx_ = true;
  } else if (text.substr(0, kBaud.size()) == kBaud) {
    // A malformed rate leaves the current one unchanged.
    if (auto rate = hexField(text, kBaud.size(), 8)) canRate_ = *rate;
  } else if (text.substr(0, kSend.size()) == kSend && rxtx_) {
    auto id = hexField(text, kSend.size(), 8);
    // Packets are only passed on after ENABLE CAN RXTX, and need 8 hex id digits followed by
    // exactly 16 data characters.
    std::string_view data = text.substr(std::min(text.size(), kSend.size() + 8), 16);
    if (id && data.size() == 16) return busFrame(*id, data);
  }
  // DISABLE BIN MODE, DISABLE INFO MESSAGE and the receive maps need no answer.
  return {};
}

std::string GatewayModel::busFrame(std::uint32_t id, std::string_view data) {
  if (!bootLoader_) {
    // Frames at another bit rate return early, so they neither count as nor break a run of
    // wake-ups.
    if (canRate_ != appRate_) return {};  // the application does not hear other bit rates
    if (id == kWakeUpId && data == kZeroData) {
      ++wakeUps_;
    } else if (id == kBootRequestId && data == kBootRequestData && wakeUps_ >= 3) {
      bootLoader_ = true;
      ++bootEntries_;
      command_.clear();
      wakeUps_ = 0;
    } else {
      // Any other frame breaks the run, so the three wake-ups must come in a row.
      wakeUps_ = 0;
    }
    return {};
  }
  if (canRate_ != kBootLoaderBitRate) return {};
  auto chars = unpackChars(data);
  if (!chars) return {};
  // Data frame ids step by 8 from the base, and each carries the 8 characters at offset id minus
  // base. So base+16 fills characters 16 to 23, up to 400 characters in all. Gaps are padded with
  // '0', and received_ marks which 8-character slots arrived.
  if (id >= kDataFrameBaseId && id < kClosingFrameId && (id - kDataFrameBaseId) % 8 == 0) {
    std::size_t at = id - kDataFrameBaseId;
    if (at + 8 > 400) return {};
    if (command_.size() < at + 8) command_.resize(at + 8, '0');
    command_.replace(at, 8, *chars);
    received_.resize(std::max(received_.size(), at / 8 + 1), false);
    received_[at / 8] = true;
    return {};
  }
  if (id == kClosingFrameId) {
    int count = 0;
    // The first three characters give the length in decimal: "025" means 25 characters, which need
    // (25+7)/8 = 4 slots, slots 0 to 3, all received.
    for (int i = 0; i < 3; ++i) count = count * 10 + ((*chars)[static_cast<std::size_t>(i)] - '0');
    std::string command = command_.substr(0, std::min<std::size_t>(command_.size(), static_cast<std::size_t>(count)));
    const std::size_t frames = (static_cast<std::size_t>(count) + 7) / 8;
    const bool complete =
        received_.size() >= frames &&
        std::all_of(received_.begin(), received_.begin() + static_cast<long>(frames), [](bool b) { return b; });
    // Cleared whether or not the command runs, so the next command starts empty.
    command_.clear();
    received_.clear();
    // a command with a frame missing is not carried out
    if (static_cast<int>(command.size()) != count || !complete) {
      ++incomplete_;
      return {};
    }
    return execute(command);
  }
  return {};
}

std::string GatewayModel::reply(const std::vector<Frame>& frames, bool blockCommand, bool) {
  std::string out;
  // The drop check sees blockCommands_ already counting this command, so dropEvery 3 drops the
  // third, sixth and so on.
  if (blockCommand && (hits(faults_.dropEvery, blockCommands_) || chance(faults_.dropPercent))) {
    ++dropped_;
    return {};
  }
  for (const Frame& f : frames) {
    if (faults_.busNoise) out += reportText(kOtherDevice);
    out += reportText(f);
  }
  // Only block replies of 2 or more characters can be truncated, delayed or split.
  if (!blockCommand || out.size() < 2) return out;
  if (chance(faults_.truncatePercent)) {
    ++truncated_;
    // Keeps 1 to size-1 characters, never all and never none.
    out.resize(std::uniform_int_distribution<std::size_t>(1, out.size() - 1)(rng_));
  }
  // Delays and split pauses are drawn from 1 to delayMs milliseconds, with at least 1.
  const int most = std::max(1, faults_.delayMs);
  if (chance(faults_.delayPercent)) {
    ++delayed_;
    replyDelay_ = std::uniform_int_distribution<int>(1, most)(rng_);
  }
  if (chance(faults_.splitPercent) && out.size() > 1) {
    ++split_;
    splitAt_ = std::uniform_int_distribution<std::size_t>(1, out.size() - 1)(rng_);
    splitPause_ = std::uniform_int_distribution<int>(1, most)(rng_);
  }
  return out;
}

std::string GatewayModel::execute(std::string_view cmd) {
  // Layout: address in characters 2 to 7, command code in 8 and 9, byte count in 10 to 13, and for
  // writes the data as two hex digits per byte from 14, followed by a two-digit checksum.
  auto address = hexField(cmd, 2, 6);
  auto code = hexField(cmd, 8, 2);
  auto count = hexField(cmd, 10, 4);
  if (!address || !code || !count) return {};
  const bool block = *code == kCmdRead || *code == kCmdWrite || *code == kCmdWriteInternal;
  // The silent draw is made only for block commands and only while still speaking. Block commands
  // sent to a silent device still count.
  if (block && !silent() && chance(faults_.silentPercent)) fellSilent_ = true;
  if (silent()) {
    if (block) ++blockCommands_;
    return {};
  }

  switch (*code) {
    case kCmdStatus: return reply({textFrame("BOOTLOAD"), textFrame("ER READY")}, false, false);
    case kCmdGoToApp:
      bootLoader_ = false;
      wakeUps_ = 0;
      ++goToApp_;
      return {};
    case kCmdRead: {
      const int n = ++blockCommands_;
      std::vector<Frame> frames;
      const bool nack = chance(faults_.nackPercent);
      if (nack) ++nacked_;
      // A nack, more than 128 bytes or a range past memory is answered with ERR.
      if (nack || *count > 128 || *address + *count > kMemorySize) {
        frames.push_back(textFrame("ERR.    "));
      } else {
        std::vector<std::uint8_t> bytes = memoryAt(*address, *count);
        // badCell flips every bit of that one byte in the answer; memory is left intact.
        if (faults_.badCell >= *address && faults_.badCell < static_cast<long>(*address + *count))
          bytes[static_cast<std::size_t>(faults_.badCell - *address)] ^= 0xFF;
        frames = readReplyFrames(bytes.data(), static_cast<int>(*count));
        if ((hits(faults_.corruptEvery, n) || chance(faults_.corruptPercent)) && !frames.empty()) {
          ++corrupted_;
          // Corruption cuts the last frame's data to 10 characters.
          frames.back().data.resize(10);
        }
      }
      return reply(frames, true, true);
    }
    case kCmdWrite:
    case kCmdWriteInternal: {
      const int n = ++blockCommands_;
      // A write of 2 bytes is 14 header characters, then 4 data characters, then 2 checksum
      // characters: 20 in all, which is 16 + 2·2.
      bool valid = cmd.size() == 16 + 2 * *count && *address + *count <= kMemorySize;
      std::vector<std::uint8_t> data;
      unsigned x = 0;
      for (std::uint32_t i = 0; valid && i < *count; ++i) {
        auto b = hexField(cmd, 14 + 2 * i, 2);
        valid = b.has_value();
        if (valid) {
          data.push_back(static_cast<std::uint8_t>(*b));
          // The checksum is the XOR of the data bytes, so 0x12 and 0x34 must be followed by 26.
          x ^= *b;
        }
      }
      auto sum = valid ? hexField(cmd, 14 + 2 * *count, 2) : std::nullopt;
      valid = valid && sum && *sum == x;
      std::string answer = "O.K.    ";
      const bool nack = valid && chance(faults_.nackPercent);
      if (nack) ++nacked_;
      if (!valid || nack || hits(faults_.refuseEvery, n)) {
        // refused counts only writes that were valid and not nacked.
        if (valid && !nack) ++refused_;
        answer = "ERR.    ";
      } else {
        // Memory is written on O.K. and on O.X. alike; corruption only changes the answer.
        std::copy(data.begin(), data.end(), memory_.begin() + *address);
        // Set only by an internal write at the check record address of at least 12 bytes, which is
        // three words.
        if (*code == kCmdWriteInternal && *address == kCheckRecordAddress && *count >= 12) checkRecordWritten_ = true;
        if (hits(faults_.corruptEvery, n) || chance(faults_.corruptPercent)) {
          ++corrupted_;
          answer = "O.X.    ";
        }
      }
      return reply({textFrame(answer)}, true, false);
    }
    default: return {};
  }
}

std::string GatewayModel::stateText() const {
  // One key=value line per counter, with the check record words in decimal.
  std::ostringstream s;
  s << "mode=" << (bootLoader_ ? "boot" : "application") << '\n'
    << "boot_entries=" << bootEntries_ << '\n'
    << "go_to_app=" << goToApp_ << '\n'
    << "check_record=" << (checkRecordWritten_ ? 1 : 0) << '\n'
    << "check_start=" << checkRecordWord(0) << '\n'
    << "check_end=" << checkRecordWord(1) << '\n'
    << "check_sum=" << checkRecordWord(2) << '\n'
    << "block_commands=" << blockCommands_ << '\n'
    << "dropped=" << dropped_ << '\n'
    << "corrupted=" << corrupted_ << '\n'
    << "refused=" << refused_ << '\n'
    << "nacked=" << nacked_ << '\n'
    << "truncated=" << truncated_ << '\n'
    << "split=" << split_ << '\n'
    << "delayed=" << delayed_ << '\n'
    << "silent=" << (silent() ? 1 : 0) << '\n'
    << "incomplete=" << incomplete_ << '\n'
    << "chatter_reports=" << chatterReports_ << '\n'
    << "converter_lines=" << lines_ << '\n';
  return s.str();
}

}  // namespace tessaro::gatewaysim
