// The show in a Win32 window, at 4:3: the Windows program's window.
#pragma once

#include "host/options/options.h"

namespace host {

// Runs the intro in a window as the options say; the process's exit code.
int runWin32Window(const Options& options);

}  // namespace host
