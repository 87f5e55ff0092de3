#pragma once
// The updater without a window, for scripts and production lines:
//   CAN_40806_Update --console <port> <can index> FW|NO FR|NO PW|NO PR|NO <firmware> <bank folder>
// One line per status change, a summary, and an exit code per failure stage.
#include <atomic>
#include <iosfwd>
#include <string>
#include <vector>

#include "canupdate/auto_sequence.hpp"
#include "canupdate/transport.hpp"
#include "canupdate/usb_can.hpp"

namespace tessaro::canupdate {

// Exit codes: the FailStage values (0 every requested step OK, 1 bad command
// line, 2 port, 3 device not found, 4 missing file, 5 write, 6 read-back compare,
// 7 a file larger than its memory section, refused before the port is opened).
int exitCodeOf(FailStage s);

const char* consoleUsage();

// `args` are the eight arguments that follow "--console". `stop`, when
// given, is watched while the sequence runs: a signal handler sets it to the
// signal's number, and the run then ends through the clean-up of any failed
// step (a read-back file is removed, the port closed), prints what was done,
// and returns 128 + that number.
int runConsole(const std::vector<std::string>& args, const TransportFactory& factory, Clock& clock, std::ostream& out,
               std::ostream& err, const std::atomic<int>* stop = nullptr);

}  // namespace tessaro::canupdate
