// The browser's key names as the PC's scan codes.
#include "host/run/keyboard.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(HostRunKeyboard, BrowserKeyNamesGiveThePcScanCodes) {
  const struct {
    std::string_view key;
    // Empty for a name that gives no key; names must match exactly, so "escape" and "F01" give
    // nothing.
    std::vector<uint8_t> press;
  } cases[] = {
      {"Escape", {0x01}},
      {"KeyA", {0x1E}},
      {"KeyZ", {0x2C}},
      {"Digit1", {0x02}},
      {"Digit0", {0x0B}},
      {"F1", {0x3B}},
      {"F10", {0x44}},
      {"Space", {0x39}},
      {"Enter", {0x1C}},
      {"ShiftLeft", {0x2A}},
      {"NumpadEnter", {0xE0, 0x1C}},
      {"ArrowUp", {0xE0, 0x48}},
      {"F11", {}},
      {"F0", {}},
      {"F01", {}},
      {"KeyAB", {}},
      {"Key", {}},
      {"escape", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::setOneCodesForDomKey(c.key, false), c.press) << c.key;
    std::vector<uint8_t> release = c.press;
    // A release is the press with the top bit set in its last byte only: 0x1E becomes 0x9E, and
    // 0xE0 0x48 becomes 0xE0 0xC8. An empty code has no last byte and stays empty.
    if (!release.empty()) release.back() |= 0x80;
    EXPECT_EQ(host::setOneCodesForDomKey(c.key, true), release) << c.key;
  }
}

}  // namespace
