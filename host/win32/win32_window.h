// The show in a Win32 window, at 4:3: the Windows program's window.
#pragma once

#include "host/options/options.h"
#include "host/win32/saver_arguments.h"

namespace host {

// Runs the intro in a window as the options say; the process's exit code.
int runWin32Window(const Options& options);

// Runs the screensaver as Windows asked (saver_arguments.h): the show over
// the primary monitor (the others black) until a key, a click or a move of
// the pointer; in the preview window, following its size, until it goes;
// or the settings dialog. The process's exit code.
int runWin32Saver(const SaverArguments& saver);

}  // namespace host
