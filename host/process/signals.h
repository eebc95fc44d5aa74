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

// A child's own process group that is killed before this process ends at
// once on a second signal: a recording's encoder, and whatever it started,
// do not go on without the run. Up to a few groups at a time; forget a
// group once its child has been waited for.
void killGroupOnAbruptEnd(int group);
void forgetGroupOnAbruptEnd(int group);

}  // namespace host
