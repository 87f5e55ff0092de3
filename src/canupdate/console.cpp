/*
 * Runs the updater from the console: it checks the eight arguments and runs the automatic sequence
 * on UpdaterOps. It prints each status change, then a summary, the device line and the result, and
 * returns a process exit code. A watcher thread runs only when a stop flag is given: it polls the
 * flag every 20 ms and aborts the operations once the flag is nonzero. `ended` lets the watcher
 * leave once the sequence is over.
 */
#include "canupdate/console.hpp"

#include <chrono>
#include <ostream>
#include <thread>

#include "canupdate/project_record.hpp"
#include "canupdate/updater_ops.hpp"
#include "common/text.hpp"

namespace tessaro::canupdate {

// Each stage maps to its FailStage value, except ReadFailed, which maps to 5.
int exitCodeOf(FailStage s) { return s == FailStage::ReadFailed ? 5 : static_cast<int>(s); }

const char* consoleUsage() {
  return "usage: CAN_40806_Update --console <port> <can index 0..11> FW|NO FR|NO PW|NO PR|NO "
         "<firmware file> <bank folder>\n"
         "exit codes: 0 every requested step OK, 1 bad command line, 2 port, 3 device not found,\n"
         "            4 missing file, 5 write or read-back transfer, 6 read-back compare,\n"
         "            7 file larger than its memory section, 128 + N stopped by signal N\n";
}

namespace {

void printChanges(std::ostream& out, const AutoStatus& before, const AutoStatus& now, bool all) {
  // With `all` set, every line is printed, as for the first status; after that, only lines that
  // differ from the previous status are printed.
  if (all || before.init != now.init) out << "INIT : " << initLook(now.init).text << '\n';
  if (all || before.firm != now.firm) out << "FIRMWARE : " << firmLook(now.firm).text << '\n';
  if (all || before.proj != now.proj) out << "PROJECT : " << projLook(now.proj).text << '\n';
  out.flush();
}

}  // namespace

int runConsole(const std::vector<std::string>& args, const TransportFactory& factory, Clock& clock, std::ostream& out,
               std::ostream& err, const std::atomic<int>* stop) {
  if (args.size() != 8) {
    err << "Expected 8 arguments after --console, got " << args.size() << ".\n" << consoleUsage();
    return exitCodeOf(FailStage::CommandLine);
  }
  // The index is checked strictly here, whereas parseUpdaterArgs turns any non-number into -1.
  auto index = textToIntStrict(args[1]);
  if (!index || *index < 0 || *index > 11) {
    err << "The CAN index must be a number from 0 to 11, not \"" << args[1] << "\".\n" << consoleUsage();
    return exitCodeOf(FailStage::CommandLine);
  }
  UpdaterArgs parsed = parseUpdaterArgs(args);
  if (!parsed.anyWrite()) {
    err << "Nothing to do: neither FW nor PW was given.\n" << consoleUsage();
    return exitCodeOf(FailStage::CommandLine);
  }

  UpdaterOps ops(factory, clock);
  // The boot entry may take over two minutes when nothing answers: each
  // attempt says what it tries and how long, at most, is left.
  ops.setSearchObserver([&out](int index, int msLeft) {
    out << "INIT : " << searchAttemptText(index, msLeft) << '\n';
    out.flush();
  });
  AutoSequence seq(parsed);
  AutoStatus last;
  bool first = true;
  std::atomic<bool> ended{false};
  std::thread watcher;
  if (stop) {
    watcher = std::thread([&] {
      while (!ended && stop->load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // abort is called only if the sequence has not ended by the time the stop is seen.
      if (!ended) ops.abort();
    });
  }
  runAutoSequence(seq, ops, parsed, [&](const AutoStatus& s) {
    printChanges(out, last, s, first);
    first = false;
    last = s;
  });
  ended = true;
  // Joined before disconnect, so the watcher can no longer reach ops once the link is closed.
  if (watcher.joinable()) watcher.join();
  ops.disconnect();

  const AutoStatus& s = seq.status();
  out << "Summary: INIT : " << initLook(s.init).text << " | FIRMWARE : " << firmLook(s.firm).text
      << " | PROJECT : " << projLook(s.proj).text << '\n';
  const RunReport report = runReport(seq, ops.lastError());
  out << report.device << '\n';
  // A stop signal outranks the sequence result: the exit code is 128 + N, for example 130 for N =
  // 2.
  if (const int signal = stop ? stop->load() : 0; signal != 0) {
    out << "Result: stopped by signal " << signal << " before the end, exit code " << 128 + signal << '\n';
    out.flush();
    return 128 + signal;
  }
  out << "Result: " << report.result;
  if (seq.failure() != FailStage::None) out << ", exit code " << exitCodeOf(seq.failure());
  out << '\n';
  out.flush();
  return exitCodeOf(seq.failure());
}

}  // namespace tessaro::canupdate
