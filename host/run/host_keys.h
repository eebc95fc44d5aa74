// What a window's own keys do, whichever system reports them; they and
// their releases never reach the virtual keyboard.
#pragma once

namespace host {

enum class HostKey { none, fullscreen, screenshot, pause, step, keys, scaling, scanlines };

// What each does, in words, is in host/options/window_key_table.h.

}  // namespace host
