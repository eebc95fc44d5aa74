// What a window's own keys do, whichever system reports them; they and
// their releases never reach the virtual keyboard.
#pragma once

namespace host {

enum class HostKey { none, fullscreen, screenshot, pause, step, keys, scaling, scanlines };

// The keys, in a few words, for the title.
inline constexpr const char* KEYS_HELP =
    "keys: Esc ends the aquarium, P or Pause pauses, . steps, F2 scaling, F3 scanlines, F11 or Alt+Enter "
    "fullscreen, F12 screenshot, F1 or ? these keys";

}  // namespace host
