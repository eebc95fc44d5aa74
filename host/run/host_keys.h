// What a window's own keys do, whichever system reports them; they and
// their releases never reach the virtual keyboard.
#pragma once

#include <array>

#include "host/run/keyboard.h"

namespace host {

enum class HostKey { none, fullscreen, screenshot, pause, step, keys, scaling, scanlines, close };

// The modifiers held with a key, as far as a binding asks for them.
struct KeyModifiers {
  bool alt = false, shift = false, ctrl = false;
};

// Each key by its scan code, what else it needs, and what it then does.
// Other modifiers held with it change nothing.
struct HostKeyBinding {
  enum class Needs { nothing, alt, shift, ctrl, paused };
  ScanCode key;
  Needs needs;
  HostKey does;
};

// What each does, in words, is in host/options/window_key_table.h.
inline constexpr std::array<HostKeyBinding, 13> HOST_KEY_BINDINGS = {{
    {SCAN_F11, HostKeyBinding::Needs::nothing, HostKey::fullscreen},
    {0x1C, HostKeyBinding::Needs::alt, HostKey::fullscreen},    // Enter
    {0xE01C, HostKeyBinding::Needs::alt, HostKey::fullscreen},  // the keypad's Enter
    {SCAN_F12, HostKeyBinding::Needs::nothing, HostKey::screenshot},
    {0x19, HostKeyBinding::Needs::nothing, HostKey::pause},  // P
    {SCAN_PAUSE, HostKeyBinding::Needs::nothing, HostKey::pause},
    {0x34, HostKeyBinding::Needs::paused, HostKey::step},        // ".", the program's key otherwise
    {0x3B, HostKeyBinding::Needs::nothing, HostKey::keys},       // F1
    {0x35, HostKeyBinding::Needs::shift, HostKey::keys},         // "?"
    {0x3C, HostKeyBinding::Needs::nothing, HostKey::scaling},    // F2
    {0x3D, HostKeyBinding::Needs::nothing, HostKey::scanlines},  // F3
    // Closing by the desktops' convention; Q and W alone are the program's.
    {0x10, HostKeyBinding::Needs::ctrl, HostKey::close},  // Q
    {0x11, HostKeyBinding::Needs::ctrl, HostKey::close},  // W
}};

// Its name, for the page's script: "fullscreen", "pause", ...
constexpr const char* hostKeyName(HostKey key) {
  switch (key) {
    case HostKey::none: return "none";
    case HostKey::fullscreen: return "fullscreen";
    case HostKey::screenshot: return "screenshot";
    case HostKey::pause: return "pause";
    case HostKey::step: return "step";
    case HostKey::keys: return "keys";
    case HostKey::scaling: return "scaling";
    case HostKey::scanlines: return "scanlines";
    case HostKey::close: return "close";
  }
  return "none";
}

// What the key pressed does as one of the window's own, or HostKey::none.
constexpr HostKey hostKey(ScanCode key, KeyModifiers held, bool paused) {
  for (const HostKeyBinding& b : HOST_KEY_BINDINGS) {
    if (b.key != key) continue;
    switch (b.needs) {
      case HostKeyBinding::Needs::nothing: return b.does;
      case HostKeyBinding::Needs::alt:
        if (held.alt) return b.does;
        break;
      case HostKeyBinding::Needs::shift:
        if (held.shift) return b.does;
        break;
      case HostKeyBinding::Needs::ctrl:
        if (held.ctrl) return b.does;
        break;
      case HostKeyBinding::Needs::paused:
        if (paused) return b.does;
        break;
    }
  }
  return HostKey::none;
}

}  // namespace host
