#pragma once
// `Start_Program`: starts an updater program and waits for it to end, at most
// the wait limit, polling every 10 ms without processing window messages.
// A program still running at the limit keeps running; a start failure is
// silent (the result says what happened, nothing is shown).
#include <filesystem>
#include <string>

namespace tessaro {

inline constexpr int kStartProgramWaitMs = 150000;

enum class ProgramRun { NotStarted, Ended, StillRunning };

// `NomeSW` is the program file (".exe" is dropped on Linux when only the
// name without it exists), `Parameter` its command line, `tipo` true starts
// it hidden (Windows only).
ProgramRun Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                         int waitLimitMs = kStartProgramWaitMs);

}  // namespace tessaro
