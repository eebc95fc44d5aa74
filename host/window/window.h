// The window: the intro in real time, shown at 4:3.
#pragma once

#include <chrono>

#include "host/process/exit_codes.h"

namespace host {

struct Options;

// Runs the intro in a window as the options say; the process's exit code.
// `processStart` is when the process began, for the start-up figure.
int runWindow(const Options& options, std::chrono::steady_clock::time_point processStart);

}  // namespace host
