/*
 * Runs the production line station end to end. runProgram wraps QProcess with a hang guard and
 * collects exit code and output. The Station constructor installs the build with cmake into a
 * temporary prefix, creates MASTER and PROJECTS, writes the firmware under the updater's expected
 * name and only then starts the simulator. runLine runs build, update-command and the updater in
 * that order, logging each step name before it runs and returning at the first failure, so later
 * results stay empty. The updater runs either as the installed program or as the console front end
 * in this process on a scaled clock.
 */
#include "production_line.hpp"

#include <random>
#include <sstream>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/console.hpp"
#include "canupdate/transport.hpp"
#include "common/atomic_file.hpp"
#include "common/command_line.hpp"
#include "platform/serial_port.hpp"
#include "shell/catalogue.hpp"

namespace fs = std::filesystem;

namespace tessaro::e2e {

namespace {

constexpr int kProductType = 5;
// Bounds the wait for a program to start, the wait after a kill, and each tessaro-cli step.
constexpr int kCliHangGuardMs = 60'000;
// The installed updater at the real timing: 64 KiB of firmware and both banks,
// written and read back, take a few minutes.
constexpr int kShippedUpdaterHangGuardMs = 20 * 60'000;

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string utf8(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// `cmake --install` copies and links a few files; an hour-long hang would
// still be a failure.
constexpr int kInstallHangGuardMs = 5 * 60'000;

// The value after "<key>: " on a line of `text`; empty when no line has it.
std::string printedValue(const std::string& text, const std::string& key) {
  // The first line that starts with key followed by ": " wins; the rest of that line is returned
  // as is.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
  return {};
}

}  // namespace

ProgramResult runProgram(const fs::path& program, const std::vector<std::string>& args, int hangGuardMs) {
  QProcess p;
  QStringList list;
  for (const std::string& a : args) list << qs(a);
  p.start(qs(program.string()), list);
  ProgramResult r;
  // Starting is always bounded by kCliHangGuardMs whatever hangGuardMs is; on failure started
  // stays false, code stays -1 and err holds the reason.
  if (!p.waitForStarted(kCliHangGuardMs)) {
    r.err = "cannot start " + program.string() + ": " + p.errorString().toStdString();
    return r;
  }
  r.started = true;
  r.finished = p.waitForFinished(hangGuardMs);
  // After a kill the process is waited for again so its partial output can still be read.
  if (!r.finished) {
    p.kill();
    p.waitForFinished(kCliHangGuardMs);
  }
  r.out = utf8(p.readAllStandardOutput());
  r.err = utf8(p.readAllStandardError());
  // code keeps -1 unless the program ended normally within the guard, so a killed or crashed run
  // never reads as success.
  if (r.finished && p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
  return r;
}

std::vector<std::uint8_t> firmwareImage(std::size_t n) {
  // A fixed seed gives the same bytes on every run; each byte is the top 8 bits of a 32-bit draw.
  std::mt19937 gen(40806);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen() >> 24);
  return v;
}

// The initialisers can use tmp_.path() because tmp_ is declared before prefix_; the firmware name
// comes from the update route of kProductType.
Station::Station(const std::vector<std::uint8_t>& firmware, std::uint32_t applicationBitRate)
    : prefix_(tmp_.path() / "line station"),
      programFolder_(prefix_ / TESSARO_INSTALL_PROGRAMDIR),
      firmwareName_(updateRoute(kProductType, 0, 0).firmwareFile) {
  const ProgramResult install = runProgram(
      TESSARO_CMAKE_COMMAND, {"--install", TESSARO_BUILD_DIR, "--prefix", prefix_.string()}, kInstallHangGuardMs);
  // An install that did not finish keeps code -1, so it also throws, carrying both output streams.
  if (install.code != 0)
    throw std::runtime_error("cmake --install failed (exit " + std::to_string(install.code) + ")\n" + install.out +
                             install.err);
  fs::create_directories(masterFolder());
  fs::create_directories(projectsFolder());
  if (!writeFileAtomic(firmwareFile(), firmware)) throw std::runtime_error("cannot write the firmware file");
  sim_ = std::make_unique<canupdate::test::SimProcess>(
      std::vector<std::string>{"--bitrate", std::to_string(applicationBitRate)});
}

fs::path Station::firmwareFile() const { return masterFolder() / firmwareName_; }

fs::path Station::cliCommand() const { return prefix_ / TESSARO_INSTALL_BINDIR / "tessaro-cli"; }

fs::path Station::installedExample(const std::string& name) const {
  return prefix_ / TESSARO_INSTALL_EXAMPLESDIR / name;
}

fs::path Station::addProject(const fs::path& source) {
  // The copy keeps the source folder's name under PROJECTS.
  const fs::path target = projectsFolder() / source.filename();
  fs::copy(source, target, fs::copy_options::recursive);
  return target;
}

canupdate::test::SimProcess& Station::stopDevice() {
  sim_->stop();
  return *sim_;
}

// Each step name is pushed before that step runs, so steps shows how far the line got.
LineRun Station::runLine(const fs::path& project, const LineSettings& settings) {
  LineRun run;
  const fs::path cli = cliCommand();

  run.steps.push_back("build");
  run.build = runProgram(cli, {"build", project.string()}, kCliHangGuardMs);
  if (run.build->code != 0) return run;

  run.steps.push_back("update-command");
  run.updateCommand =
      runProgram(cli,
                 {"update-command", "--route", "can", "--port", sim_->device(), "--bitrate-index",
                  std::to_string(settings.bitRateIndex), "--options", settings.options, project.string()},
                 kCliHangGuardMs);
  if (run.updateCommand->code != 0) return run;
  // Both values are read from update-command's standard output; if either is missing, the updater
  // step is not reached.
  run.program = printedValue(run.updateCommand->out, "Program");
  run.commandLine = printedValue(run.updateCommand->out, "Command line");
  if (run.program.empty() || run.commandLine.empty()) return run;
  run.updaterArgs = splitCommandLine(run.commandLine);

  run.steps.push_back("updater");
  // The installed updater gets "--console" ahead of the split arguments and the long guard for
  // real protocol timing.
  if (settings.shippedUpdater) {
    std::vector<std::string> args{"--console"};
    args.insert(args.end(), run.updaterArgs.begin(), run.updaterArgs.end());
    run.updater = runProgram(run.program, args, kShippedUpdaterHangGuardMs);
  } else {
    // The console front end the program's main runs, here on a faster clock.
    std::ostringstream out, err;
    // The in-process run shrinks waits by clockScale and uses the real serial transport; its
    // result is always marked started and finished.
    canupdate::RealClock clock(settings.clockScale);
    ProgramResult r;
    r.started = true;
    r.code = canupdate::runConsole(run.updaterArgs, platform::serialTransportFactory(), clock, out, err);
    r.finished = true;
    r.out = out.str();
    r.err = err.str();
    run.updater = r;
  }
  return run;
}

}  // namespace tessaro::e2e
