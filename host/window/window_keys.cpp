/*
 * Two independent lookups on an SDL scancode: setOneCodes goes through pcKeyByUsage and
 * setOneBytes to the virtual PC's bytes, hostKey to the window's own action. Neither consults the
 * other, so the caller settles which of them gets a key.
 */
#include "host/window/window_keys.h"

#include "host/run/keyboard.h"

namespace host {

std::vector<uint8_t> setOneCodes(SDL_Scancode key, bool release) {
  // SDL's scancodes are the USB HID usages.
  const std::optional<PcKey> pcKey = pcKeyByUsage(uint16_t(key));
  return pcKey ? setOneBytes(*pcKey, release) : std::vector<uint8_t>{};
}

HostKey hostKey(SDL_Scancode key, uint16_t mod, bool paused) {
  // Each KMOD mask covers the left and right key, so either one counts; other modifiers, such as
  // Ctrl, change nothing here.
  const bool alt = (mod & KMOD_ALT) != 0, shift = (mod & KMOD_SHIFT) != 0;
  switch (key) {
    case SDL_SCANCODE_F11: return HostKey::fullscreen;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return alt ? HostKey::fullscreen : HostKey::none;
    case SDL_SCANCODE_F12: return HostKey::screenshot;
    case SDL_SCANCODE_P:
    case SDL_SCANCODE_PAUSE: return HostKey::pause;
    case SDL_SCANCODE_PERIOD: return paused ? HostKey::step : HostKey::none;
    case SDL_SCANCODE_F1: return HostKey::keys;
    case SDL_SCANCODE_SLASH: return shift ? HostKey::keys : HostKey::none;  // "?"
    case SDL_SCANCODE_F2: return HostKey::scaling;
    case SDL_SCANCODE_F3: return HostKey::scanlines;
    default: return HostKey::none;
  }
}

}  // namespace host
