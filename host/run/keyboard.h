// The PC keyboard, one table named the three ways a host meets its keys: by
// the command line's key names, by USB HID usage (the numbers SDL's
// scancodes are) and by the browser's physical key name (KeyboardEvent.code),
// each with the set-1 code the keyboard sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

inline constexpr uint8_t BREAK_BIT = 0x80;  // set-1 break code = make code | 0x80

struct PcKey {
  uint8_t makeCode = 0;
  bool extended = false;  // sent after an 0xE0 prefix
};

// A key of the host's keyboard by its set-1 code: the make code, with 0xE0
// in the high byte for an extended key (0xE048 the up arrow). The keys the
// virtual keyboard has not but the windows use have codes too: F11, F12,
// and Pause by the first two bytes of its sequence.
using ScanCode = uint16_t;
inline constexpr ScanCode SCAN_F11 = 0x57, SCAN_F12 = 0x58, SCAN_PAUSE = 0xE11D;
constexpr ScanCode scanCodeOf(PcKey key) { return ScanCode((key.extended ? 0xE000 : 0) | key.makeCode); }

// The set-1 make code of a command line's key name: esc, space, enter, a..z
// or 0..9 (any letter case).
std::optional<uint8_t> scanCodeForKeyName(std::string_view name);
// By USB HID usage (keyboard page): letters 0x04.., digits 0x1E.., F1 0x3A..
std::optional<PcKey> pcKeyByUsage(uint16_t usage);
// By KeyboardEvent.code: "KeyA", "Digit1", "F1", "Escape", "ArrowUp", ...
std::optional<PcKey> pcKeyByCode(std::string_view code);

// Any key the host reports, the virtual keyboard's and the windows' own, by
// USB HID usage and by KeyboardEvent.code.
std::optional<ScanCode> scanCodeByUsage(uint16_t usage);
std::optional<ScanCode> scanCodeByCode(std::string_view code);

// The bytes for pressing or releasing the key.
std::vector<uint8_t> setOneBytes(PcKey key, bool release);
// The same for a host's key; empty for one the virtual keyboard has not.
std::vector<uint8_t> setOneBytes(ScanCode key, bool release);
// The same for a browser key; empty for a key the PC has not.
std::vector<uint8_t> setOneCodesForDomKey(std::string_view code, bool release);

}  // namespace host
