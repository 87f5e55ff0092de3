/*
 * Tests starting an external program and fetching a URL. On POSIX systems, recorder() writes a
 * shell script that prints each of its arguments on its own line into a file. Start_Program is
 * then checked three ways: it waits for a program that ends, it reports a failed start, and it
 * returns early when a program outlives the wait. The HTTP test needs no network beyond loopback,
 * because the server it connects to accepts but never answers.
 */
#include <gtest/gtest.h>
#include <QTcpServer>
#include <fstream>

#include "common/atomic_file.hpp"
#include "platform/http_get.hpp"
#include "platform/process_start.hpp"
#include "poll_until.hpp"
#include "temp_dir.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tessaro;

namespace {

#ifndef _WIN32

// A program that writes its arguments, one a line, to `out`, after `delay`.
std::filesystem::path recorder(const TempDir& dir, const std::filesystem::path& out, const char* delay = "0") {
  const auto script = dir.path() / "Recorder_Update";
  // The list goes to a .tmp file that mv then renames, so the output file only ever appears
  // complete. The polling test below never reads a half-written list.
  std::ofstream(script) << "#!/bin/sh\nsleep " << delay << "\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  // Without the execute bits the start fails, and every test would see NotStarted.
  chmod(script.c_str(), 0755);
  return script;
}

TEST(StartProgram, WaitsForTheProgramAndPassesTheSplitCommandLine) {
  TempDir dir;
  const auto out = dir.path() / "args.txt";
  const auto program = recorder(dir, out);
  // The name as the update dialogs build it, with ".exe".
  EXPECT_EQ(Start_Program(program.string() + ".exe", "COM3 \"C:\\My Projects\\Pump\\bin\\\" -r", false),
            ProgramRun::Ended);
  // The quoted argument keeps its inner space and trailing backslash, and the quotes are dropped.
  // That gives three lines, although the script was named with a .exe suffix it does not have.
  EXPECT_EQ(readFileBytes(out).value_or("<not run>"), "COM3\nC:\\My Projects\\Pump\\bin\\\n-r\n");
}

TEST(StartProgram, AFailedStartIsSilent) {
  TempDir dir;
  // A name that does not exist.
  EXPECT_EQ(Start_Program(dir.path() / "CAN_40806_Update.exe", "COM1", false), ProgramRun::NotStarted);
  const auto notExecutable = dir.path() / "plain.txt";
  writeFileAtomic(notExecutable, std::string("text"));
  // A file that exists but has no execute bits.
  EXPECT_EQ(Start_Program(notExecutable, "", false), ProgramRun::NotStarted);
}

TEST(StartProgram, AProgramThatOutlivesTheWaitKeepsRunning) {
  TempDir dir;
  const auto out = dir.path() / "args.txt";
  const auto program = recorder(dir, out, "1");
  // The script sleeps one second before writing, longer than this wait, so the call returns
  // StillRunning.
  EXPECT_EQ(Start_Program(program, "still here", false, 50), ProgramRun::StillRunning);
  // No output yet proves the call returned before the script finished.
  EXPECT_FALSE(std::filesystem::exists(out));
  // It finishes on its own later.
  test::pollUntil([&] { return std::filesystem::exists(out); });
  EXPECT_EQ(readFileBytes(out).value_or("<not finished>"), "still\nhere\n");
}

#endif

TEST(HttpGet, ASilentServerEndsAtTheTimeOutWithoutAReply) {
  QTcpServer silent;  // accepts, never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  const QUrl url(
      QStringLiteral("http://127.0.0.1:%1/home/download/GetversionSW.asp?nomesw=SW40806").arg(silent.serverPort()));
  // The connection is accepted but nothing arrives, so only the 300 timeout ends the call, giving
  // an empty optional.
  EXPECT_FALSE(httpGet(url, 300).has_value());
  // A string that is not a URL also yields no value instead of an error.
  EXPECT_FALSE(httpGet(QUrl(QStringLiteral("not a url")), 300).has_value());
}

}  // namespace
