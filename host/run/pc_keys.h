// The keys of the PC keyboard beyond letters, digits and F1 to F10, named
// both ways a host meets them: by USB HID usage (the numbers SDL's scancodes
// are) and by the browser's physical key name (KeyboardEvent.code), each
// with the set-1 code the keyboard sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

struct PcKey {
  uint8_t makeCode = 0;
  bool extended = false;  // sent after an 0xE0 prefix
};

// By USB HID usage (keyboard page): letters 0x04.., digits 0x1E.., F1 0x3A..
std::optional<PcKey> pcKeyByUsage(uint16_t usage);
// By KeyboardEvent.code: "KeyA", "Digit1", "F1", "Escape", "ArrowUp", ...
std::optional<PcKey> pcKeyByCode(std::string_view code);

// The bytes for pressing or releasing the key.
std::vector<uint8_t> setOneBytes(PcKey key, bool release);
// The same for a browser key; empty for a key the PC has not.
std::vector<uint8_t> setOneCodesForDomKey(std::string_view code, bool release);

}  // namespace host
