/*
 * Translates keys in two ways: setOneCodes() unpacks the scan code from a key message for the
 * machine, and hostKey() maps virtual-key codes to the window's own commands, with none for the
 * rest.
 */
#include "host/win32/win32_keys.h"

namespace host {

std::vector<uint8_t> setOneCodes(LPARAM keyData, bool release) {
  // Bits 16 to 22 give the code and bit 24 marks an extended key: extended 0x48, released, gives
  // E0 C8.
  const auto code = uint8_t(keyData >> 16 & 0x7F);
  if (code == 0) return {};
  const uint8_t byte = release ? uint8_t(code | 0x80) : code;
  if ((keyData >> 24 & 1) != 0) return {0xE0, byte};
  return {byte};
}

HostKey hostKey(WPARAM virtualKey, bool alt, bool shift, bool paused) {
  switch (virtualKey) {
    case VK_F11: return HostKey::fullscreen;
    case VK_RETURN: return alt ? HostKey::fullscreen : HostKey::none;
    case VK_F12: return HostKey::screenshot;
    case 'P':
    case VK_PAUSE: return HostKey::pause;
    case VK_OEM_PERIOD: return paused ? HostKey::step : HostKey::none;
    case VK_F1: return HostKey::keys;
    case VK_OEM_2: return shift ? HostKey::keys : HostKey::none;  // "?"
    case VK_F2: return HostKey::scaling;
    case VK_F3: return HostKey::scanlines;
    default: return HostKey::none;
  }
}

}  // namespace host
