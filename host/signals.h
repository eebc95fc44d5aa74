// Ctrl+C and SIGTERM end a run cleanly: noted here, acted upon by the run.
#pragma once

namespace host {

// Installs handlers for SIGINT and SIGTERM that only note the signal.
void installStopSignals();

// The signal that asked the run to stop, or 0.
int stopSignal();

// The exit code for a stop by that signal: 128 + its number (130, 143).
inline int exitCodeForSignal(int signal) { return 128 + signal; }

}  // namespace host
