// The window's keys as the PC's scan codes, the same as the page's.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/run/keyboard.h"
#include "host/window/window_keys.h"

namespace {

// Checks the translation of SDL scan codes into the bytes a PC keyboard sends, without opening a
// window. The first test pins single keys to literal bytes, which fixes the absolute values. The
// second compares the window's lookup with the page's over a list of keys, for press and release
// alike, and makes sure no two listed keys share a code. Agreement alone would not show that both
// lookups are right, so the two tests complement each other.
TEST(HostWindowKeys, HostKeysBecomeSetOneCodes) {
  using V = std::vector<uint8_t>;
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_ESCAPE, false), V{0x01});
  // The second argument is true for a release, which sets the top bit of the press code: 0x01 |
  // 0x80 = 0x81.
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_ESCAPE, true), V{0x81});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_A, false), V{0x1E});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_M, true), V{0xB2});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_1, false), V{0x02});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_0, false), V{0x0B});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_F10, false), V{0x44});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_SPACE, false), V{0x39});
  // The extra parentheses keep the preprocessor from splitting the macro's arguments at the comma
  // inside the braces.
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_UP, false), (V{0xE0, 0x48}));
  // Only the last byte carries the release bit: 0x1D becomes 0x9D, while the 0xE0 prefix stays as
  // it is.
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_RCTRL, true), (V{0xE0, 0x9D}));
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_F11, false), V{}) << "F11 and F12 belong to the host";
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_F12, false), V{});
}

TEST(HostWindowKeys, TheWindowAndThePageSendTheSameCodesForEachKey) {
  // One table serves both hosts, read by USB usage in the window and by key
  // name in the page: a wrong usage in it sends another key from the window.
  struct Pair {
    SDL_Scancode sdl;
    const char* dom;
  };
  // Each key listed here must yield a code, so F11 and F12, which yield none, cannot be added.
  const Pair pairs[] = {
      {SDL_SCANCODE_ESCAPE, "Escape"},
      {SDL_SCANCODE_MINUS, "Minus"},
      {SDL_SCANCODE_EQUALS, "Equal"},
      {SDL_SCANCODE_BACKSPACE, "Backspace"},
      {SDL_SCANCODE_TAB, "Tab"},
      {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
      {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
      {SDL_SCANCODE_RETURN, "Enter"},
      {SDL_SCANCODE_LCTRL, "ControlLeft"},
      {SDL_SCANCODE_SEMICOLON, "Semicolon"},
      {SDL_SCANCODE_APOSTROPHE, "Quote"},
      {SDL_SCANCODE_GRAVE, "Backquote"},
      {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
      {SDL_SCANCODE_BACKSLASH, "Backslash"},
      {SDL_SCANCODE_COMMA, "Comma"},
      {SDL_SCANCODE_PERIOD, "Period"},
      {SDL_SCANCODE_SLASH, "Slash"},
      {SDL_SCANCODE_RSHIFT, "ShiftRight"},
      {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
      {SDL_SCANCODE_LALT, "AltLeft"},
      {SDL_SCANCODE_SPACE, "Space"},
      {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
      {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
      {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
      {SDL_SCANCODE_KP_7, "Numpad7"},
      {SDL_SCANCODE_KP_8, "Numpad8"},
      {SDL_SCANCODE_KP_9, "Numpad9"},
      {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
      {SDL_SCANCODE_KP_4, "Numpad4"},
      {SDL_SCANCODE_KP_5, "Numpad5"},
      {SDL_SCANCODE_KP_6, "Numpad6"},
      {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
      {SDL_SCANCODE_KP_1, "Numpad1"},
      {SDL_SCANCODE_KP_2, "Numpad2"},
      {SDL_SCANCODE_KP_3, "Numpad3"},
      {SDL_SCANCODE_KP_0, "Numpad0"},
      {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
      {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
      {SDL_SCANCODE_RCTRL, "ControlRight"},
      {SDL_SCANCODE_RALT, "AltRight"},
      {SDL_SCANCODE_UP, "ArrowUp"},
      {SDL_SCANCODE_LEFT, "ArrowLeft"},
      {SDL_SCANCODE_RIGHT, "ArrowRight"},
      {SDL_SCANCODE_DOWN, "ArrowDown"},
      {SDL_SCANCODE_DELETE, "Delete"},
      {SDL_SCANCODE_A, "KeyA"},
      {SDL_SCANCODE_Q, "KeyQ"},
      {SDL_SCANCODE_Z, "KeyZ"},
      {SDL_SCANCODE_1, "Digit1"},
      {SDL_SCANCODE_9, "Digit9"},
      {SDL_SCANCODE_0, "Digit0"},
      {SDL_SCANCODE_F1, "F1"},
      {SDL_SCANCODE_F10, "F10"},
  };
  std::set<unsigned> seen;  // the make code, 0xE0 prefix included
  for (const Pair& p : pairs) {
    const std::vector<uint8_t> codes = host::setOneCodes(p.sdl, false);
    // An empty result would make codes[0] below invalid, and two empty results would compare
    // equal, so the test stops here.
    ASSERT_FALSE(codes.empty()) << p.dom;
    EXPECT_EQ(codes, host::setOneCodesForDomKey(p.dom, false)) << p.dom;
    EXPECT_EQ(host::setOneCodes(p.sdl, true), host::setOneCodesForDomKey(p.dom, true)) << p.dom;
    // The prefix is kept in the high byte so that keys sharing a last byte stay distinct: up
    // arrow, 0xE0 0x48, is stored as 0xE048, apart from a plain 0x48. The insertion reports false
    // when the code is already in the set.
    EXPECT_TRUE(seen.insert(codes.size() == 2 ? 0xE000u | codes[1] : codes[0]).second)
        << p.dom << " sends another key's code";
  }
}

}  // namespace
