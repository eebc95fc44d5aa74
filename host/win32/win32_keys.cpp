#include "host/win32/win32_keys.h"

namespace host {

std::optional<ScanCode> scanCodeOf(WPARAM virtualKey, LPARAM keyData) {
  // Windows gives Pause the code of Num Lock, and Num Lock that code as an
  // extended key's.
  if (virtualKey == VK_PAUSE) return SCAN_PAUSE;
  if (virtualKey == VK_NUMLOCK) return ScanCode(0x45);
  const auto code = uint8_t(keyData >> 16 & 0x7F);
  if (code == 0) return std::nullopt;
  return ScanCode(((keyData >> 24 & 1) != 0 ? 0xE000 : 0) | code);
}

}  // namespace host
