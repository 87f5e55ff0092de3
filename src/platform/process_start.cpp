/*
 * Starts a program with a parameter string and waits up to waitLimitMs for it to end. The result
 * is NotStarted, Ended, or StillRunning when the wait runs out. Both versions poll every kPoll and
 * pause one more poll interval after the program ends. On Linux, programs still running at the end
 * of the wait go into a shared pending list, and the next call reaps any that have ended.
 */
#include "platform/process_start.hpp"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "common/command_line.hpp"

extern char** environ;
#endif

namespace tessaro {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(10);

}  // namespace

#ifdef _WIN32

ProgramRun Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                         int waitLimitMs) {
  const std::wstring file = NomeSW.wstring();
  // n counts the terminating null. If the conversion fails, params is one null character, which
  // makes an empty parameter string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, Parameter.c_str(), -1, nullptr, 0);
  std::wstring params(n > 0 ? static_cast<std::size_t>(n) : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, Parameter.c_str(), -1, params.data(), n);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = file.c_str();
  info.lpParameters = params.c_str();
  // tipo true hides the program's window.
  info.nShow = tipo ? SW_HIDE : SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info) || !info.hProcess) return ProgramRun::NotStarted;
  const auto start = Clock::now();
  ProgramRun result = ProgramRun::StillRunning;
  for (;;) {
    DWORD code = 0;
    // A failed exit-code query is treated as the program having ended.
    if (!GetExitCodeProcess(info.hProcess, &code) || code != STILL_ACTIVE) {
      std::this_thread::sleep_for(kPoll);
      result = ProgramRun::Ended;
      break;
    }
    if (Clock::now() - start >= std::chrono::milliseconds(waitLimitMs)) break;
    std::this_thread::sleep_for(kPoll);
  }
  CloseHandle(info.hProcess);
  return result;
}

#else

namespace {

// Programs that outlived their wait; reaped when they end so they leave no
// zombie behind.
std::mutex pendingMutex;
std::vector<pid_t> pending;

void reapPending() {
  std::lock_guard lock(pendingMutex);
  std::erase_if(pending, [](pid_t pid) {
    int status = 0;
    // waitpid returns nonzero once the child has ended or cannot be waited for, and either way its
    // entry is dropped.
    return waitpid(pid, &status, WNOHANG) != 0;
  });
}

std::filesystem::path programFile(const std::filesystem::path& name) {
  std::error_code ec;
  // An existing file is used as given. Otherwise a trailing ".exe" in any letter case is stripped,
  // e.g. "tool.EXE" becomes "tool".
  if (std::filesystem::exists(name, ec)) return name;
  std::string s = name.string();
  if (s.size() > 4) {
    std::string ext = s.substr(s.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe") return s.substr(0, s.size() - 4);
  }
  return name;
}

}  // namespace

ProgramRun Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool /*tipo*/,
                         int waitLimitMs) {
  // Programs that outlived an earlier wait are reaped first.
  reapPending();
  const std::string file = programFile(NomeSW).string();
  std::vector<std::string> args = splitCommandLine(Parameter);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(file.c_str()));
  // The argv pointers point into args and file, which stay alive until posix_spawn has copied
  // them.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn does not search PATH, so the file must be a path to the program.
  if (posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return ProgramRun::NotStarted;

  const auto start = Clock::now();
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    // A waitpid error is treated the same as the program having ended.
    if (r == pid || r < 0) {
      std::this_thread::sleep_for(kPoll);
      return ProgramRun::Ended;
    }
    if (Clock::now() - start >= std::chrono::milliseconds(waitLimitMs)) {
      std::lock_guard lock(pendingMutex);
      // The child is remembered so that a later call can reap it once it ends.
      pending.push_back(pid);
      return ProgramRun::StillRunning;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

#endif

}  // namespace tessaro
