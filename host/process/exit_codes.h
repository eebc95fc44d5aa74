// fishtank's exit codes, besides the program's own (0 after the credits, 1
// when it refuses the display), which a run passes on.
#pragma once

#include <array>
#include <string_view>

namespace host {

inline constexpr int EXIT_NO_DISPLAY = 1;     // the window cannot open
inline constexpr int EXIT_OUTPUT_FAILED = 1;  // a file or the recording could not be written
inline constexpr int EXIT_USAGE = 2;          // a bad command line, or a problem seen before the run

// The exit code for a stop by that signal: 128 + its number (130, 143).
constexpr int exitCodeForSignal(int signal) { return 128 + signal; }

// Every exit code and when it is given: --help and the manual page are
// written from this.
struct ExitStatusHelp {
  int code;
  std::string_view when;
};
inline constexpr std::array<ExitStatusHelp, 7> EXIT_STATUSES = {{
    {0,
     "the program ended normally (after the credits), --frames ended the run, or the window was closed; as a "
     "screensaver, SIGTERM too"},
    {1,
     "the program refused the display, no display is available for the window, or a file, the recording or "
     "standard output could not be written"},
    {EXIT_USAGE,
     "a bad command line, or a problem found before the run (a missing or unwritable directory, a file that would "
     "be overwritten), named in one line on standard error"},
    {129, "SIGHUP (the terminal closed); a recording is finished first"},
    {130, "Ctrl+C (SIGINT); a recording is finished first"},
    {141, "standard output is a pipe whose reader has gone: the run ends quietly, as by SIGPIPE"},
    {143, "SIGTERM; a recording is finished first"},
}};

}  // namespace host
