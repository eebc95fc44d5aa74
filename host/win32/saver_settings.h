// The screensaver's settings, under HKCU\Software\fishtank: "Scaling"
// (sharp, integer or nearest) and "Scanlines" (0 or 1). The settings
// dialog (saver_dialog.h) writes them; the screensaver and its preview
// read them.
#pragma once

#include <windows.h>

#include "host/picture/scaling.h"

namespace host {

struct SaverSettings {
  Scaling scaling = Scaling::sharp;
  bool scanlines = false;
};

// What is stored; the defaults for what is not, is not readable, is of
// another type (a REG_EXPAND_SZ is no REG_SZ) or too long to be a setting.
SaverSettings loadSaverSettings();
// False when the registry refused.
bool storeSaverSettings(const SaverSettings& settings);

}  // namespace host
