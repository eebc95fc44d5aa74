// The screensaver's settings dialog ("/c"): the settings of saver_settings.h
// in the system's message font, at the monitor's DPI, with the program's
// icon.
#pragma once

#include <windows.h>

namespace host {

// Shows the dialog, owned by `owner` (or none), and stores what the user
// chose with OK. The process's exit code: 1 when the registry refused.
int runSaverSettingsDialog(HWND owner);

}  // namespace host
