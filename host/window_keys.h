// The host keyboard, as the virtual PC's keyboard sends it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace host {

// The set-1 bytes for pressing (or releasing) the key; empty for keys the
// PC keyboard of the time did not have.
std::vector<uint8_t> setOneCodes(SDL_Scancode key, bool release);

}  // namespace host
