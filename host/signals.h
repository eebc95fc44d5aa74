// Ctrl+C and SIGTERM end a run cleanly: noted here, acted upon by the run.
#pragma once

#include "host/exit_codes.h"

namespace host {

// Installs handlers for SIGINT and SIGTERM that only note the signal.
void installStopSignals();

// The signal that asked the run to stop, or 0.
int stopSignal();

}  // namespace host
