// Feeds arbitrary converter output to the CAN updater. The first byte picks
// what runs (bit 0: a boot session besides the text functions; bits 1-2 the
// session's operation); the rest is what the converter sends. Checked besides
// "no crash":
// - parseReports finds one report per "PR=", with at most 8 identifier and
//   16 data digits, all hexadecimal, the identifier in upper case;
// - a decoded read reply has exactly the bytes asked for;
// - the replies the boot loader would send decode to what was sent
//   (read data, "O.K."), and packing 8 characters into a frame and back
//   gives them again;
// - a boot session fed the input in arbitrary pieces, even a link that never
//   goes quiet, ends every reply within its bounded number of polls, and a
//   read it accepts has the bytes asked for.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/boot_session.hpp"
#include "canupdate/command_line.hpp"
#include "canupdate/project_record.hpp"
#include "canupdate/transport.hpp"
#include "common/command_line.hpp"

using namespace tessaro;
using namespace tessaro::canupdate;

namespace {

bool upperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool anyHex(char c) { return upperHex(c) || (c >= 'a' && c <= 'f'); }

std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string_view::npos; p = text.find(what, p + what.size())) ++n;
  return n;
}

void checkText(std::string_view text) {
  const std::vector<Report> reports = parseReports(text);
  if (reports.size() != occurrences(text, "PR=")) std::abort();
  for (const Report& r : reports) {
    if (r.id.size() > 8 || r.data.size() > 16) std::abort();
    for (char c : r.id)
      if (!upperHex(c)) std::abort();
    for (char c : r.data)
      if (!anyHex(c)) std::abort();
    if (r.data.size() > 0 && r.id.size() != 8) std::abort();
  }
  for (int count : {1, 4, 7, 64}) {
    const auto bytes = decodeReadReply(text, count);
    if (bytes && static_cast<int>(bytes->size()) != count) std::abort();
  }
  (void)decodeWriteReply(text);
  (void)decodeStatusReply(text);
}

// What the boot loader sends for a read of `data`, and for a write.
void checkReplies(std::string_view rest) {
  const std::string_view data = rest.substr(0, 64);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const int count = static_cast<int>(data.size());
  std::string text;
  for (const Frame& f : readReplyFrames(bytes, count)) text += reportText(f);
  if (count > 0) {
    const auto decoded = decodeReadReply(text, count);
    if (!decoded || !std::equal(decoded->begin(), decoded->end(), bytes, bytes + count)) std::abort();
  }
  const std::string_view eight = rest.substr(0, 8);
  if (eight.size() == 8) {
    const auto back = unpackChars(packChars(eight));
    if (!back || *back != eight) std::abort();
  }
  if (!decodeWriteReply(reportText(textFrame("O.K.")))) std::abort();
}

void checkCommandLineAndRecord(std::string_view rest) {
  const UpdaterArgs args = parseUpdaterArgs(splitCommandLine(rest));
  if (!args.Proj_File.empty() && args.Proj_File.back() != '/' && args.Proj_File.back() != '\\') std::abort();
  if (rest.size() >= 16) {
    std::array<std::uint8_t, 16> record{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(rest.data()), 16, record.begin());
    (void)decodeProjectRecord(record);
  }
}

// A link whose receive side plays a script: after `gap` polls of quiet, a
// piece of the input arrives; optionally the last piece then repeats at every
// poll for ever (a bus that never goes quiet).
class ScriptedLink final : public Transport {
 public:
  ScriptedLink(Clock& clock, std::string_view script, bool chatter) : clock_(clock), chatter_(chatter) {
    double at = 0;
    std::size_t i = 0;
    while (i + 2 <= script.size()) {
      const auto gap = static_cast<unsigned char>(script[i]);
      const std::size_t len = static_cast<unsigned char>(script[i + 1]) % 48;
      i += 2;
      at += 10.0 * gap;
      pieces_.push_back({at, std::string(script.substr(i, len))});
      i += std::min(len, script.size() - i);
    }
  }
  bool setBaudRate(int) override { return true; }
  void purge(bool receive, bool) override {
    deliver();
    if (receive) queue_.clear();
  }
  bool write(std::string_view) override {
    // Each command restarts the script: the replies answer it.
    start_ = clock_.nowMs();
    next_ = 0;
    return true;
  }
  std::size_t bytesQueued() override {
    deliver();
    return queue_.size();
  }
  std::string readAll() override {
    deliver();
    std::string out;
    out.swap(queue_);
    return out;
  }

 private:
  struct Piece {
    double at;
    std::string bytes;
  };
  void deliver() {
    const double now = clock_.nowMs() - start_;
    while (next_ < pieces_.size() && pieces_[next_].at <= now) queue_ += pieces_[next_++].bytes;
    if (chatter_ && next_ == pieces_.size() && !pieces_.empty() && now > lastChatter_) {
      queue_ += pieces_.back().bytes.empty() ? std::string("PR=1") : pieces_.back().bytes;
      lastChatter_ = now;
    }
  }
  Clock& clock_;
  bool chatter_;
  std::vector<Piece> pieces_;
  std::size_t next_ = 0;
  double start_ = 0;
  double lastChatter_ = -1;
  std::string queue_;
};

// A reply ends within its empty polls and its polls after the first bytes;
// sending a command of at most 64 bytes takes at most 20 frames.
constexpr double kReplyBoundMs = (kGiveUpPolls + kReplyPollLimit + 2) * kPaceMs + 20 * 2 * kPaceMs;

void runSession(std::uint8_t op, std::string_view script) {
  VirtualClock clock;
  ScriptedLink link(clock, script, (op & 8) != 0);
  BootSession session(link, clock);
  const int count = 1 + (op >> 4) * 4;  // 1 .. 61 bytes
  const double start = clock.nowMs();
  double bound = kReplyBoundMs;
  switch ((op >> 1) & 3) {
    case 0: {
      const auto bytes = session.readBlock(kBank1Address, count);
      if (bytes && static_cast<int>(bytes->size()) != count) std::abort();
      break;
    }
    case 1: {
      std::vector<std::uint8_t> data(static_cast<std::size_t>(count), 0x5A);
      (void)session.writeBlock(kBank2Address, kCmdWrite, data.data(), count);
      break;
    }
    case 2:
      // One boot entry at a fixed bit rate: setup lines, wake-up, the waits
      // of the boot request and the bit-rate change, then the status reply.
      (void)session.Search_Slave(8);
      bound += 6 * kPaceMs + 4 * kPaceMs + 1000 + 100 + 3000;
      break;
    case 3: (void)session.GO_TO_APP(); break;
  }
  if (clock.nowMs() - start > bound) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  checkText(rest);
  checkReplies(rest);
  checkCommandLineAndRecord(rest);
  if (data[0] & 1) runSession(data[0], rest);
  return 0;
}
