// fishtank's exit codes, besides the program's own (0 after the credits, 1
// when it refuses the display), which a run passes on.
#pragma once

namespace host {

inline constexpr int EXIT_NO_DISPLAY = 1;     // the window cannot open
inline constexpr int EXIT_OUTPUT_FAILED = 1;  // a file or the recording could not be written
inline constexpr int EXIT_USAGE = 2;          // a bad command line, or a problem seen before the run

// The exit code for a stop by that signal: 128 + its number (130, 143).
constexpr int exitCodeForSignal(int signal) { return 128 + signal; }

}  // namespace host
