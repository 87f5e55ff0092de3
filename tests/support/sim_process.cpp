/*
 * Starts gateway-sim and other test programs as child processes with their standard output on a
 * pipe, then collects what they print and how they exit. SimProcess reads the simulator's first
 * line to learn its device. stop() ends it with SIGTERM and loads the memory and state files it
 * left in the process's own dump folder, so memoryAt and state only return data after stop(). The
 * run functions read output to the end before reaping the child, and two of them act on the child
 * once a marker appears in its output.
 */
#include "sim_process.hpp"

#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/atomic_file.hpp"

// POSIX headers do not declare environ, so it is declared here to pass the test's own environment
// on to each child.
extern char** environ;

namespace tessaro::canupdate::test {

namespace {

// argv[0] is the path itself, and posix_spawn, unlike posix_spawnp, does no PATH search, so `path`
// must name the file. Only standard output is redirected; standard error stays shared with the
// test.
pid_t spawn(const std::string& path, const std::vector<std::string>& args, int outFd) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, outFd, 1);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + path);
  return pid;
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& options) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> args = options;
  args.push_back("--dump-dir");
  args.push_back(dumpDir_.path().string());
  pid_ = spawn(std::string(TESSARO_BIN_DIR) + "/gateway-sim", args, fds[1]);
  // The parent drops its write end so that read returns 0 once the child exits instead of
  // blocking.
  close(fds[1]);
  std::string line;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  close(fds[0]);
  const std::string prefix = "Device: ";
  // If the child dies before printing a newline, the partial line fails this check and the
  // constructor throws.
  if (line.rfind(prefix, 0) != 0) throw std::runtime_error("gateway-sim printed: " + line);
  device_ = line.substr(prefix.size());
}

SimProcess::~SimProcess() {
  if (pid_ > 0) {
    // Sends SIGKILL to a simulator that was never stopped, and waitpid reaps it.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void SimProcess::stop() {
  if (pid_ <= 0) return;
  // Signalling and waiting come before the dump files are read, so they are read only after the
  // simulator has exited.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // Clearing pid_ makes a second stop() and the destructor do nothing.
  pid_ = -1;
  if (auto m = readFileBytes(dumpDir_.path() / "memory.bin")) memory_.assign(m->begin(), m->end());
  std::ifstream in(dumpDir_.path() / "state.txt");
  std::string l;
  while (std::getline(in, l)) {
    auto eq = l.find('=');
    // Each line splits at its first '=', so values may contain '='. A repeated key keeps its last
    // value, and lines without '=' are skipped.
    if (eq != std::string::npos) state_[l.substr(0, eq)] = l.substr(eq + 1);
  }
}

std::vector<std::uint8_t> SimProcess::memoryAt(std::uint32_t address, std::size_t n) const {
  // A range past the end gives an empty vector: 8 bytes at address 250 of a 256-byte dump is
  // refused because 258 > 256.
  if (address + n > memory_.size()) return {};
  return {memory_.begin() + address, memory_.begin() + static_cast<long>(address + n)};
}

std::string SimProcess::state(const std::string& key) const {
  auto it = state_.find(key);
  // A missing key and an empty value both give "".
  return it == state_.end() ? "" : it->second;
}

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = spawn(path, args, fds[1]);
  close(fds[1]);
  ProgramRun r;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

namespace {

// Runs the program, calling `atMarker` once when its output first shows
// `marker`; reading stops when `atMarker` returns false.
ProgramRun runProgramWatched(const std::string& path, const std::vector<std::string>& args, const std::string& marker,
                             const std::function<bool(pid_t)>& atMarker) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  pid_t pid = spawn(path, args, fds[1]);
  close(fds[1]);
  ProgramRun r;
  bool seen = false, reading = true;
  char buf[512];
  ssize_t n;
  while (reading && (n = read(fds[0], buf, sizeof buf)) > 0) {
    r.out.append(buf, static_cast<std::size_t>(n));
    // The marker is searched in all output so far, so it is found even when it is split across two
    // reads.
    if (!seen && r.out.find(marker) != std::string::npos) {
      seen = true;
      reading = atMarker(pid);
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

ProgramRun runProgramSignalledAt(const std::string& path, const std::vector<std::string>& args,
                                 const std::string& marker, int delayMs, int signal) {
  return runProgramWatched(path, args, marker, [&](pid_t pid) {
    // Reading resumes after the signal, so anything the program prints while handling it is still
    // collected.
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    kill(pid, signal);
    return true;
  });
}

// Returning false ends the loop and the pipe's read end is then closed, so the program's next
// write to standard output finds no reader and gets SIGPIPE or EPIPE. A signal of 0 sends nothing
// and only stops the reading.
ProgramRun runProgramDeafAfter(const std::string& path, const std::vector<std::string>& args, const std::string& marker,
                               int signal) {
  return runProgramWatched(path, args, marker, [&](pid_t pid) {
    if (signal != 0) kill(pid, signal);
    return false;  // the reading end is closed now
  });
}

}  // namespace tessaro::canupdate::test
