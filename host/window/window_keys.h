// The host keyboard: the window's own keys, and the rest as the virtual PC's
// keyboard sends them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace host {

// The set-1 bytes for pressing (or releasing) the key; empty for keys the
// PC keyboard of the time did not have.
std::vector<uint8_t> setOneCodes(SDL_Scancode key, bool release);

// What the window's own keys do; they and their releases never reach the
// virtual keyboard.
enum class HostKey { none, fullscreen, screenshot, pause, step, keys, scaling, scanlines };
// `mod` as SDL gives it; `.` steps only while the show is paused, and is
// the machine's key otherwise.
HostKey hostKey(SDL_Scancode key, uint16_t mod, bool paused);

// The keys, in a few words, for the title.
inline constexpr const char* KEYS_HELP =
    "keys: Esc ends the aquarium, P or Pause pauses, . steps, F2 scaling, F3 scanlines, F11 or Alt+Enter "
    "fullscreen, F12 screenshot, F1 or ? these keys";

}  // namespace host
