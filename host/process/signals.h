// Ctrl+C, SIGTERM and SIGHUP end a run cleanly: noted here, acted upon by
// the run.
#pragma once

#include <csignal>

#include "host/process/exit_codes.h"

// Windows has no SIGPIPE; a closed pipe on standard output stops the run
// under the number POSIX gives it.
#ifndef SIGPIPE
#define SIGPIPE 13
#endif

namespace host {

// Installs handlers for SIGINT, SIGTERM and SIGHUP that only note the signal.
void installStopSignals();

// Asks the run to stop as if `signal` had come (a closed pipe on standard
// output stops it as SIGPIPE would); the first request counts.
void requestStop(int signal);

// The signal that asked the run to stop, or 0.
int stopSignal();

}  // namespace host
