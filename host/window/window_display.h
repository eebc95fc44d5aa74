// The display the window goes on: connecting to it (where the window goes
// on it is host/picture/window_place.h).
#pragma once

#include <optional>
#include <string>

#include "host/picture/scaling.h"
#include "host/picture/window_place.h"

namespace host {

// Starts SDL's video on the display the environment names. Empty once it is
// up, else why no window can be shown, in words for one line ("cannot
// connect to the X display \":9\" named by DISPLAY").
std::string connectDisplay();

}  // namespace host
