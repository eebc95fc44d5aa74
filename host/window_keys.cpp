/*
 * Turns SDL scancodes into set-1 keyboard bytes and, separately, into the window's own actions.
 * For the bytes, makeCodeOf finds the make code by letter name, by arithmetic on the digit and
 * function rows, or in MAPPINGS; setOneCodes then adds the release bit and the 0xE0 prefix.
 * hostKey ignores those codes: F1 is 0x3B to the one and HostKey::keys to the other, so the caller
 * has to choose.
 */
#include "host/window_keys.h"

#include <array>

#include "host/keys.h"

namespace host {
namespace {

struct Mapping {
  SDL_Scancode key;
  uint8_t code;
  bool extended;  // sent after an 0xE0 prefix
};

// Keys outside the letter, digit and F1 to F10 ranges. Codes repeat here, and only the extended
// flag tells such a pair apart: keypad 8 and Up are both 0x48, Return and keypad Enter both 0x1C.
constexpr std::array<Mapping, 45> MAPPINGS = {{
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},
    {SDL_SCANCODE_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
}};

std::optional<uint8_t> makeCodeOf(SDL_Scancode key, bool& extended) {
  extended = false;
  if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
    // Letter scancodes run alphabetically while set-1 codes follow the keyboard's rows, so no
    // fixed offset works; the scancode becomes a one-letter lower-case name instead, C giving "c".
    const char name[2] = {char('a' + (key - SDL_SCANCODE_A)), 0};
    return scanCodeForKeyName(name);
  }
  // SDL numbers 0 after 9, as the keys lie, so the range ends at 0, which gets 0x02 + 9 = 0x0B.
  if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return uint8_t(0x02 + (key - SDL_SCANCODE_1));
  // F10 comes out as 0x3B + 9 = 0x44; F11 and F12 are in neither this range nor the table and get
  // no code.
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return uint8_t(0x3B + (key - SDL_SCANCODE_F1));
  for (const Mapping& m : MAPPINGS) {
    if (m.key == key) {
      extended = m.extended;
      return m.code;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> setOneCodes(SDL_Scancode key, bool release) {
  bool extended = false;
  const std::optional<uint8_t> make = makeCodeOf(key, extended);
  if (!make) return {};
  const uint8_t code = release ? uint8_t(*make | BREAK_BIT) : *make;
  // The prefix leads on release too: letting go of Up gives 0xE0, then 0x48 with BREAK_BIT set.
  if (extended) return {0xE0, code};
  return {code};
}

HostKey hostKey(SDL_Scancode key, uint16_t mod, bool paused) {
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
