/*
 * Serves the gateway model behind a pseudo-terminal. Command-line options are parsed into
 * SimOptions, then runSimulator opens the terminal pair, prints the slave's path and loops on poll
 * over the master. Bytes the updater writes go to the model's feedTimed. Its replies go straight
 * to the `pending` write queue, or into the time-ordered `later` queue when delayed or split, and
 * move to `pending` when due. A chattering bus refills `pending` between commands. A signal only
 * sets a flag; the loop then ends and the memory and state are dumped if a folder was given.
 */
#include "gateway_sim/pty_simulator.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <ostream>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "common/atomic_file.hpp"
#include "common/text.hpp"

namespace tessaro::gatewaysim {

namespace {

using Clock = std::chrono::steady_clock;

// Set by the signal handler and tested at the top of each turn of the serving loop, which waits at
// most 50 ms per turn.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Writes what the pseudo-terminal takes now. Output it refuses with an error
// is dropped, as a converter drops what its serial line cannot carry.
void writeSome(int fd, std::string& queue) {
  // A partial write leaves the unsent rest at the front of the queue for the next POLLOUT; EAGAIN
  // and EINTR keep the whole queue.
  ssize_t n = ::write(fd, queue.data(), queue.size());
  if (n >= 0)
    queue.erase(0, static_cast<std::size_t>(n));
  else if (errno != EAGAIN && errno != EINTR)
    queue.clear();
}

// Writes nothing and succeeds when no dump folder was given. Otherwise it tries both files even if
// the first fails, printing each error, and succeeds only if both were written.
bool dump(const SimOptions& o, const GatewayModel& model, std::ostream& err) {
  if (o.dumpDir.empty()) return true;
  std::filesystem::path dir(o.dumpDir);
  const auto& mem = model.memory();
  IoResult a =
      writeFileAtomic(dir / "memory.bin", std::string_view(reinterpret_cast<const char*>(mem.data()), mem.size()));
  IoResult b = writeFileAtomic(dir / "state.txt", model.stateText());
  if (!a) err << a.message << '\n';
  if (!b) err << b.message << '\n';
  return a && b;
}

}  // namespace

const char* simUsage() {
  return "usage: gateway-sim [--bitrate N] [--drop-every N] [--corrupt-every N] [--refuse-every N]\n"
         "                   [--silent-after N] [--chatter-after N] [--noise] [--bad-cell ADDR]\n"
         "                   [--seed N] [--drop-percent P] [--corrupt-percent P] [--nack-percent P]\n"
         "                   [--truncate-percent P] [--split-percent P] [--delay-percent P] [--delay-ms N]\n"
         "                   [--silent-percent P] [--dump-dir DIR]\n"
         "  --bitrate N        CAN bit rate of the gateway's application (default 250000)\n"
         "  --drop-every N     every Nth block reply is lost\n"
         "  --corrupt-every N  every Nth block reply is damaged\n"
         "  --refuse-every N   every Nth write is refused\n"
         "  --silent-after N   the device stops answering after N block replies\n"
         "  --chatter-after N  after N block replies (0: from the start) the bus never goes\n"
         "                     quiet: another device's frames arrive without a pause, for ever\n"
         "  --noise            frames of other devices between the replies\n"
         "  --bad-cell ADDR    the byte at this device address reads back inverted\n"
         "  --seed N           seed of the random faults below (default 1)\n"
         "  --drop-percent P   each block reply is lost with a chance of P percent\n"
         "  --corrupt-percent P   ... is damaged\n"
         "  --nack-percent P   ... is a refusal (ERR.); a refused write is not stored\n"
         "  --truncate-percent P  ... ends at a random point\n"
         "  --split-percent P  ... comes in two parts with a pause of up to --delay-ms between them\n"
         "  --delay-percent P  ... comes up to --delay-ms late (replies keep their order)\n"
         "  --delay-ms N       longest delay or pause in ms (default 0: 1 ms)\n"
         "  --silent-percent P the device falls silent for good at a block command with this chance\n"
         "  --dump-dir DIR     write memory.bin and state.txt there on exit\n"
         "Prints \"Device: <path>\"; open that path as the converter's port. Ends on SIGINT or SIGTERM.\n";
}

// Arguments are read in order, and a later option overrides an earlier one. Only --help, -h and
// --noise stand alone; any other option takes the next argument as its value, so an unknown option
// without a value is reported as needing a value.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--noise") {
      o.faults.busNoise = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = "Option " + a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    if (a == "--dump-dir") {
      o.dumpDir = v;
      continue;
    }
    // Negative values are refused, so --silent-after, --chatter-after and --bad-cell can only
    // switch their fault on, never back to the default -1.
    auto n = textToIntStrict(v);
    if (!n || *n < 0) {
      error = "Option " + a + " needs a number, not \"" + v + "\"";
      return false;
    }
    if (a == "--bitrate")
      o.bitRate = static_cast<std::uint32_t>(*n);
    else if (a == "--drop-every")
      o.faults.dropEvery = *n;
    else if (a == "--corrupt-every")
      o.faults.corruptEvery = *n;
    else if (a == "--refuse-every")
      o.faults.refuseEvery = *n;
    else if (a == "--silent-after")
      o.faults.silentAfter = *n;
    else if (a == "--chatter-after")
      o.faults.chatterAfter = *n;
    else if (a == "--bad-cell")
      o.faults.badCell = *n;
    else if (a == "--seed")
      o.faults.seed = static_cast<unsigned>(*n);
    else if (a == "--drop-percent")
      o.faults.dropPercent = *n;
    else if (a == "--corrupt-percent")
      o.faults.corruptPercent = *n;
    else if (a == "--nack-percent")
      o.faults.nackPercent = *n;
    else if (a == "--truncate-percent")
      o.faults.truncatePercent = *n;
    else if (a == "--split-percent")
      o.faults.splitPercent = *n;
    else if (a == "--delay-percent")
      o.faults.delayPercent = *n;
    else if (a == "--silent-percent")
      o.faults.silentPercent = *n;
    else if (a == "--delay-ms")
      o.faults.delayMs = *n;
    else {
      error = "Unknown option " + a;
      return false;
    }
  }
  return true;
}

int runSimulator(const SimOptions& o, std::ostream& out, std::ostream& err) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    err << "Cannot open a pseudo-terminal: " << std::strerror(errno) << '\n';
    return 1;
  }
  const char* name = ::ptsname(master);
  if (!name) {
    err << "Cannot name the pseudo-terminal: " << std::strerror(errno) << '\n';
    return 1;
  }
  const std::string path = name;
  // Holding the slave open keeps the master readable between connections.
  int slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    err << "Cannot open " << path << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  // Raw mode on the slave lets the updater's bytes pass unchanged, without echo or line editing.
  // The non-blocking master keeps a read or write from stalling the loop.
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  // The handler only sets g_stop. A signal during poll makes it return with EINTR, and the loop
  // condition then ends the serving.
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);

  GatewayModel model(o.bitRate, o.faults);
  out << "Device: " << path << std::endl;

  char buf[4096];
  std::string pending;  // reports the pseudo-terminal has not taken yet
  // Delayed and split replies wait here until they are due, in order.
  std::deque<std::pair<Clock::time_point, std::string>> later;
  // Due time of the reply last put into `later`. Each new one is due its delay after this or after
  // now, whichever is later, so replies never overtake. Example: a 30 ms reply queued at t=0 is
  // due at 30. An undelayed reply at t=5 must still wait behind it, so it becomes due at max(30,
  // 5) + 0 = 30.
  Clock::time_point lastDue = Clock::now();
  while (!g_stop) {
    const auto now = Clock::now();
    while (!later.empty() && later.front().first <= now) {
      pending += later.front().second;
      later.pop_front();
    }
    // A chattering bus keeps the line full, so the updater finds bytes at
    // every poll. The short wait refills it soon after the updater has read
    // or purged it, as the pseudo-terminal does not always wake a waiting
    // writer then.
    if (pending.empty())
      for (int i = 0; i < 32 && model.chattering(); ++i) pending += model.chatter();
    // A 1 ms wait while chattering refills the line soon after it empties. Otherwise 50 ms keeps
    // the stop flag and due replies checked regularly.
    int timeout = model.chattering() ? 1 : 50;
    if (!later.empty()) {
      const auto untilDue = std::chrono::duration_cast<std::chrono::milliseconds>(later.front().first - now);
      // The +1 makes up for the truncation to whole milliseconds: 2.6 ms becomes 2 + 1 = 3, so
      // poll does not wake just before the reply is due.
      timeout = std::min(timeout, static_cast<int>(untilDue.count()) + 1);
    }
    // POLLOUT is asked for only when something waits to be written; otherwise a writable master
    // would make poll return at once on every turn.
    pollfd p{master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
    int r = ::poll(&p, 1, timeout);
    if (r < 0 && errno != EINTR) break;
    // On a timeout or an interrupted poll, go back to the top to release due replies and test the
    // stop flag.
    if (r <= 0) continue;
    if (p.revents & POLLOUT) writeSome(master, pending);
    if (!(p.revents & POLLIN)) continue;
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) {
      // EAGAIN, EINTR and EIO are passed over; any other read error ends the serving.
      if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) break;
      continue;
    }
    // One read may complete several command lines, so feedTimed can return several outputs, each
    // timed after the one before it.
    for (TimedOutput& t : model.feedTimed(std::string_view(buf, static_cast<std::size_t>(n)))) {
      // Nothing overtakes what waits already, as on a bus.
      if (t.delayMs <= 0 && later.empty()) {
        pending += t.text;
        continue;
      }
      lastDue = std::max(lastDue, Clock::now()) + std::chrono::milliseconds(t.delayMs);
      later.emplace_back(lastDue, std::move(t.text));
    }
  }
  // Reached on a stop signal and also when poll or read fails, so the dump is written either way.
  bool ok = dump(o, model, err);
  ::close(slave);
  ::close(master);
  return ok ? 0 : 1;
}

}  // namespace tessaro::gatewaysim
