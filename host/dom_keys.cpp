/*
 * Turns a browser key name into the bytes of a key press or release. Letters, digits and F1 to F10
 * are worked out from the name by namedMakeCode, and the other keys are looked up in MAPPINGS.
 * setOneCodesForDomKey tries the two in that order, then adds the release bit and the prefix.
 */
#include "host/dom_keys.h"

#include <array>
#include <optional>

#include "host/keys.h"

namespace host {
namespace {

struct Mapping {
  std::string_view key;
  uint8_t code;
  bool extended;  // sent after an 0xE0 prefix
};

// A code may stand here twice, told apart by the prefix alone: 0x1C is Enter, and NumpadEnter when
// extended.
constexpr std::array<Mapping, 45> MAPPINGS = {{
    {"Escape", 0x01, false},         {"Minus", 0x0C, false},      {"Equal", 0x0D, false},
    {"Backspace", 0x0E, false},      {"Tab", 0x0F, false},        {"BracketLeft", 0x1A, false},
    {"BracketRight", 0x1B, false},   {"Enter", 0x1C, false},      {"ControlLeft", 0x1D, false},
    {"Semicolon", 0x27, false},      {"Quote", 0x28, false},      {"Backquote", 0x29, false},
    {"ShiftLeft", 0x2A, false},      {"Backslash", 0x2B, false},  {"Comma", 0x33, false},
    {"Period", 0x34, false},         {"Slash", 0x35, false},      {"ShiftRight", 0x36, false},
    {"NumpadMultiply", 0x37, false}, {"AltLeft", 0x38, false},    {"Space", 0x39, false},
    {"CapsLock", 0x3A, false},       {"NumLock", 0x45, false},    {"ScrollLock", 0x46, false},
    {"Numpad7", 0x47, false},        {"Numpad8", 0x48, false},    {"Numpad9", 0x49, false},
    {"NumpadSubtract", 0x4A, false}, {"Numpad4", 0x4B, false},    {"Numpad5", 0x4C, false},
    {"Numpad6", 0x4D, false},        {"NumpadAdd", 0x4E, false},  {"Numpad1", 0x4F, false},
    {"Numpad2", 0x50, false},        {"Numpad3", 0x51, false},    {"Numpad0", 0x52, false},
    {"NumpadDecimal", 0x53, false},  {"NumpadEnter", 0x1C, true}, {"ControlRight", 0x1D, true},
    {"AltRight", 0x38, true},        {"ArrowUp", 0x48, true},     {"ArrowLeft", 0x4B, true},
    {"ArrowRight", 0x4D, true},      {"ArrowDown", 0x50, true},   {"Delete", 0x53, true},
}};

// "KeyA".."KeyZ" and "Digit0".."Digit9" by their names; "F1".."F10".
std::optional<uint8_t> namedMakeCode(std::string_view key) {
  // The name must be the prefix and one character more, so "Digit" alone or "KeyAB" does not
  // match.
  for (std::string_view prefix : {"Key", "Digit"})
    if (key.size() == prefix.size() + 1 && key.substr(0, prefix.size()) == prefix)
      return scanCodeForKeyName(key.substr(prefix.size()));
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (char c : key.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // F1 gives 0x3B and F10 gives 0x3B + 9 = 0x44. The test of key[1] refuses "F01", which would
    // otherwise count as F1.
    if (n >= 1 && n <= 10 && key[1] != '0') return uint8_t(0x3B + n - 1);
  }
  return std::nullopt;
}

}  // namespace

std::vector<uint8_t> setOneCodesForDomKey(std::string_view key, bool release) {
  std::optional<uint8_t> make = namedMakeCode(key);
  bool extended = false;
  for (const Mapping& m : MAPPINGS) {
    // Once a code is found, by name or in the table, later entries are passed over.
    if (make || m.key != key) continue;
    make = m.code;
    extended = m.extended;
  }
  if (!make) return {};
  // Only the code byte carries the release bit; the 0xE0 prefix is the same for press and release.
  const uint8_t code = release ? uint8_t(*make | BREAK_BIT) : *make;
  if (extended) return {0xE0, code};
  return {code};
}

}  // namespace host
