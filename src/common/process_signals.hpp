#pragma once
// Signals that must never end a program of this system in the middle of its
// work.
namespace tessaro {

// Ignores SIGPIPE and SIGXFSZ (POSIX; nothing elsewhere). A reader that
// closes its end of the output pipe then only makes writes to stdout or
// stderr fail with EPIPE, which the programs take as "nobody listens": an
// update runs to its end and its exit code tells the result. A file-size
// limit makes a write fail with EFBIG, which the atomic writer reports and
// cleans up after, instead of the process dying with its temporary files
// left behind. Call it first thing in main().
void ignoreOutputSignals();

}  // namespace tessaro
