// The host keyboard as SDL reports it: each key by the PC's scan code,
// which the window core takes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/run/keyboard.h"

namespace host {

// The key's scan code; nothing for a key neither the PC keyboard nor the
// window knows. SDL's scancodes are the USB HID usages.
inline std::optional<ScanCode> scanCodeOf(SDL_Scancode key) { return scanCodeByUsage(uint16_t(key)); }

// The set-1 bytes for pressing (or releasing) the key; empty for keys the
// PC keyboard of the time did not have.
std::vector<uint8_t> setOneCodes(SDL_Scancode key, bool release);

}  // namespace host
