// The run without a window: the virtual PC as fast as the machine allows.
#pragma once

namespace host {

struct Options;

// Runs the intro as the options say; the process's exit code.
int runHeadless(const Options& options);

}  // namespace host
