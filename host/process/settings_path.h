// Where the settings file is: $XDG_CONFIG_HOME/fishtank/fishtank.conf, with
// ~/.config for XDG_CONFIG_HOME when that is unset or not absolute; on
// Windows %APPDATA%\fishtank\fishtank.conf (the user's roaming application
// data, as the system names it).
#pragma once

#include <string>

#include "host/process/environment.h"

namespace host {

// The file's name as a file name of the program (UTF-8), or empty when
// there is no place for it (no HOME).
std::string settingsFilePath(const Environment& env = processEnvironment);

}  // namespace host
