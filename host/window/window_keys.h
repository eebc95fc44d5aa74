// The host keyboard: the window's own keys, and the rest as the virtual PC's
// keyboard sends them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/run/host_keys.h"

namespace host {

// The set-1 bytes for pressing (or releasing) the key; empty for keys the
// PC keyboard of the time did not have.
std::vector<uint8_t> setOneCodes(SDL_Scancode key, bool release);

// `mod` as SDL gives it; `.` steps only while the show is paused, and is
// the machine's key otherwise.
HostKey hostKey(SDL_Scancode key, uint16_t mod, bool paused);

}  // namespace host
