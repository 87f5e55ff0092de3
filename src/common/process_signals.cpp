/*
 * Sets SIGPIPE and SIGXFSZ to be ignored on POSIX, so the failing writes return errors instead.
 */
#include "common/process_signals.hpp"

#ifndef _WIN32
#include <csignal>
#endif

namespace tessaro {

void ignoreOutputSignals() {
#ifndef _WIN32
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

}  // namespace tessaro
