// The keyboard as Windows reports it: the window's own keys by virtual-key
// code, and the rest by the scan codes Windows gives, which are the PC
// keyboard's set-1 codes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "host/run/host_keys.h"

namespace host {

// The set-1 bytes of a WM_KEYDOWN or WM_KEYUP (its lParam): the scan code,
// after 0xE0 for an extended key, with the top bit set for a release;
// empty when Windows gives no scan code.
std::vector<uint8_t> setOneCodes(LPARAM keyData, bool release);

// `.` steps only while the show is paused, and is the machine's key
// otherwise.
HostKey hostKey(WPARAM virtualKey, bool alt, bool shift, bool paused);

}  // namespace host
