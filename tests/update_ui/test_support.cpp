#include "test_support.hpp"

#include <QProcess>
#include <QStringList>

#include <fstream>

#include "common/atomic_file.hpp"

namespace tessaro::test {

std::vector<std::string> splitUpdaterCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::string current;
  bool inQuotes = false;
  bool hasArg = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      hasArg = true;
    } else if (c == ' ' && !inQuotes) {
      if (hasArg) args.push_back(current);
      current.clear();
      hasArg = false;
    } else {
      current += c;
      hasArg = true;
    }
  }
  if (hasArg) args.push_back(current);
  return args;
}

void startAndWait(const std::string& program, const std::string& commandLine) {
  QStringList args;
  for (const auto& a : splitUpdaterCommandLine(commandLine)) args << QString::fromStdString(a);
  QProcess p;
  p.start(QString::fromStdString(program), args);
  if (p.waitForStarted(10000)) p.waitForFinished(150000);
}

void writeRecordingUpdater(const std::filesystem::path& folder, const std::string& name) {
  const auto script = folder / name;
  std::ofstream(script) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

std::vector<std::string> recordedArguments(const std::filesystem::path& folder, const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(folder / (name + ".args"));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

EchoFunction FakeNetwork::echo() {
  return [this](const std::string& ip) {
    ++echoes;
    lastTarget = ip;
    now += 400;
    return answers ? EchoResult{EchoResult::Reply, 1024, {}} : EchoResult{};
  };
}

MillisecondClock FakeNetwork::clock() {
  return [this] { return now; };
}

}  // namespace tessaro::test
