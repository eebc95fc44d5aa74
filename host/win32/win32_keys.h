// The keyboard as Windows reports it: each key by the scan code Windows
// gives, which is the PC keyboard's set-1 code, for the window core.
#pragma once

#include <windows.h>

#include <optional>

#include "host/run/keyboard.h"

namespace host {

// The key of a WM_KEYDOWN or WM_KEYUP (its wParam and lParam): the scan
// code, 0xE0 in the high byte for an extended key; nothing when Windows
// gives none.
std::optional<ScanCode> scanCodeOf(WPARAM virtualKey, LPARAM keyData);

}  // namespace host
