/*
 * Turns a key as a host names it into its set-1 make code and the bytes a PC keyboard sends for
 * it. Letters, digits and F1 to F10 have codes in runs and are found by position; the other keys
 * come from a linear search of constant tables. The lookups for any host key ask the virtual
 * keyboard's lookups first, then the few keys only the windows use. A key not found comes out as
 * no value or as no bytes. Nothing is kept between calls, so they may come in any order.
 */
#include "host/run/keyboard.h"

#include <array>

namespace host {
namespace {

// Set-1 make codes follow the rows of the keyboard.
struct Row {
  std::string_view keys;
  uint8_t firstCode;
};
constexpr std::array<Row, 4> ROWS = {{
    {"1234567890", 0x02},  // 0x02..0x0B
    {"qwertyuiop", 0x10},  // 0x10..0x19
    {"asdfghjkl", 0x1E},   // 0x1E..0x26
    {"zxcvbnm", 0x2C},     // 0x2C..0x32
}};

// The keys beyond letters, digits and F1 to F10; `name` is the command
// line's, for the few it has.
struct Named {
  uint16_t usage;
  std::string_view code;
  PcKey key;
  std::string_view name = {};
};

// The count must match the rows: a larger one would add zeroed entries, which would match usage 0
// and make code 0.
constexpr std::array<Named, 45> NAMED = {{
    {0x29, "Escape", {0x01}, "esc"},
    {0x2D, "Minus", {0x0C}},
    {0x2E, "Equal", {0x0D}},
    {0x2A, "Backspace", {0x0E}},
    {0x2B, "Tab", {0x0F}},
    {0x2F, "BracketLeft", {0x1A}},
    {0x30, "BracketRight", {0x1B}},
    {0x28, "Enter", {0x1C}, "enter"},
    {0xE0, "ControlLeft", {0x1D}},
    {0x33, "Semicolon", {0x27}},
    {0x34, "Quote", {0x28}},
    {0x35, "Backquote", {0x29}},
    {0xE1, "ShiftLeft", {0x2A}},
    {0x31, "Backslash", {0x2B}},
    {0x36, "Comma", {0x33}},
    {0x37, "Period", {0x34}},
    {0x38, "Slash", {0x35}},
    {0xE5, "ShiftRight", {0x36}},
    {0x55, "NumpadMultiply", {0x37}},
    {0xE2, "AltLeft", {0x38}},
    {0x2C, "Space", {0x39}, "space"},
    {0x39, "CapsLock", {0x3A}},
    {0x53, "NumLock", {0x45}},
    {0x47, "ScrollLock", {0x46}},
    {0x5F, "Numpad7", {0x47}},
    {0x60, "Numpad8", {0x48}},
    {0x61, "Numpad9", {0x49}},
    {0x56, "NumpadSubtract", {0x4A}},
    {0x5C, "Numpad4", {0x4B}},
    {0x5D, "Numpad5", {0x4C}},
    {0x5E, "Numpad6", {0x4D}},
    {0x57, "NumpadAdd", {0x4E}},
    {0x59, "Numpad1", {0x4F}},
    {0x5A, "Numpad2", {0x50}},
    {0x5B, "Numpad3", {0x51}},
    {0x62, "Numpad0", {0x52}},
    {0x63, "NumpadDecimal", {0x53}},
    {0x58, "NumpadEnter", {0x1C, true}},
    {0xE4, "ControlRight", {0x1D, true}},
    {0xE6, "AltRight", {0x38, true}},
    {0x52, "ArrowUp", {0x48, true}},
    {0x50, "ArrowLeft", {0x4B, true}},
    {0x4F, "ArrowRight", {0x4D, true}},
    {0x51, "ArrowDown", {0x50, true}},
    {0x4C, "Delete", {0x53, true}},
}};

// The keys the windows use that the PC keyboard of the time had not.
struct WindowOnly {
  uint16_t usage;
  std::string_view code;
  ScanCode scanCode;
};
constexpr std::array<WindowOnly, 3> WINDOW_ONLY = {{
    {0x44, "F11", SCAN_F11},
    {0x45, "F12", SCAN_F12},
    {0x48, "Pause", SCAN_PAUSE},
}};

constexpr uint16_t USAGE_A = 0x04, USAGE_Z = 0x1D;
// Both HID and set 1 put 0 after 9, so one offset serves: usage 0x27 is 9 past USAGE_1, giving
// 0x02 + 9 = 0x0B.
constexpr uint16_t USAGE_1 = 0x1E, USAGE_0 = 0x27;  // 1..9, then 0
constexpr uint16_t USAGE_F1 = 0x3A, USAGE_F10 = 0x43;
constexpr uint8_t MAKE_1 = 0x02, MAKE_F1 = 0x3B;  // the digits and F1..F10 are in order

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only `a` is folded, so `b` must already be in lower case, as the names in NAMED are.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != b[i]) return false;
  return true;
}

// A letter or digit key, in any letter case.
std::optional<uint8_t> rowKey(char c) {
  c = lower(c);
  for (const Row& row : ROWS) {
    // The place in the row is the offset from its first code: 'S' becomes 's', at 1 in the row
    // from 0x1E, so 0x1F.
    const size_t at = row.keys.find(c);
    if (at != std::string_view::npos) return uint8_t(row.firstCode + at);
  }
  return std::nullopt;
}

// The result is used unchecked, so callers must pass only an ASCII letter or digit; each of these
// is in ROWS.
PcKey keyOnRow(char c) { return {*rowKey(c)}; }

// Whether the virtual keyboard has the key.
bool onKeyboard(PcKey key) {
  // The rows and F1 to F10 have no extended codes, so an extended key can match only in NAMED;
  // 0xE0 0x1E must not pass for A.
  if (!key.extended) {
    for (const Row& row : ROWS)
      if (key.makeCode >= row.firstCode && key.makeCode < row.firstCode + row.keys.size()) return true;
    if (key.makeCode >= MAKE_F1 && key.makeCode <= MAKE_F1 + (USAGE_F10 - USAGE_F1)) return true;
  }
  for (const Named& n : NAMED)
    if (n.key.makeCode == key.makeCode && n.key.extended == key.extended) return true;
  return false;
}

}  // namespace

std::optional<uint8_t> scanCodeForKeyName(std::string_view name) {
  if (name.size() == 1) return rowKey(name[0]);
  // Rows without a name are skipped, else an empty name would match the first of them, Minus.
  // Returning the make code alone loses nothing, as no named key is extended.
  for (const Named& n : NAMED)
    if (!n.name.empty() && equalsIgnoringCase(name, n.name)) return n.key.makeCode;
  return std::nullopt;
}

std::optional<PcKey> pcKeyByUsage(uint16_t usage) {
  if (usage >= USAGE_A && usage <= USAGE_Z) return keyOnRow(char('a' + (usage - USAGE_A)));
  if (usage >= USAGE_1 && usage <= USAGE_0) return PcKey{uint8_t(MAKE_1 + (usage - USAGE_1))};
  if (usage >= USAGE_F1 && usage <= USAGE_F10) return PcKey{uint8_t(MAKE_F1 + (usage - USAGE_F1))};
  for (const Named& n : NAMED)
    if (n.usage == usage) return n.key;
  return std::nullopt;
}

std::optional<PcKey> pcKeyByCode(std::string_view code) {
  constexpr std::string_view KEY = "Key", DIGIT = "Digit";
  // The range check also keeps keyOnRow's precondition; "Keya" is refused, since codes are matched
  // in exact case.
  if (code.size() == KEY.size() + 1 && code.starts_with(KEY) && code.back() >= 'A' && code.back() <= 'Z')
    return keyOnRow(code.back());
  if (code.size() == DIGIT.size() + 1 && code.starts_with(DIGIT) && code.back() >= '0' && code.back() <= '9')
    return keyOnRow(code.back());
  // The length limit keeps n to two digits, and a leading zero such as "F01" is not accepted.
  // "F10" gives 10, hence 0x3B + 9 = 0x44.
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] != '0') {
    unsigned n = 0;
    for (char c : code.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + unsigned(c - '0');
    }
    if (n >= 1 && n <= 10) return PcKey{uint8_t(MAKE_F1 + n - 1)};
    return std::nullopt;
  }
  for (const Named& n : NAMED)
    if (n.code == code) return n.key;
  return std::nullopt;
}

std::optional<ScanCode> scanCodeByUsage(uint16_t usage) {
  if (const std::optional<PcKey> key = pcKeyByUsage(usage)) return scanCodeOf(*key);
  for (const WindowOnly& k : WINDOW_ONLY)
    if (k.usage == usage) return k.scanCode;
  return std::nullopt;
}

std::optional<ScanCode> scanCodeByCode(std::string_view code) {
  // "F11" and "F12" yield nothing from pcKeyByCode, so they are then found among the window keys.
  if (const std::optional<PcKey> key = pcKeyByCode(code)) return scanCodeOf(*key);
  for (const WindowOnly& k : WINDOW_ONLY)
    if (k.code == code) return k.scanCode;
  return std::nullopt;
}

std::vector<uint8_t> setOneBytes(ScanCode key, bool release) {
  const PcKey pc{uint8_t(key), key >> 8 == 0xE0};
  // The high byte must be exactly 0 or 0xE0. Otherwise Pause, 0xE11D, would be cut to 0x1D and
  // sent as the left Ctrl key. F11 passes this test but is refused by onKeyboard.
  return key >> 8 == (pc.extended ? 0xE0 : 0) && onKeyboard(pc) ? setOneBytes(pc, release) : std::vector<uint8_t>{};
}

std::vector<uint8_t> setOneBytes(PcKey key, bool release) {
  // The break bit goes on the code byte and never on the prefix: releasing the up arrow gives E0
  // C8.
  const uint8_t code = release ? uint8_t(key.makeCode | BREAK_BIT) : key.makeCode;
  if (key.extended) return {0xE0, code};
  return {code};
}

std::vector<uint8_t> setOneCodesForDomKey(std::string_view code, bool release) {
  const std::optional<PcKey> key = pcKeyByCode(code);
  return key ? setOneBytes(*key, release) : std::vector<uint8_t>{};
}

}  // namespace host
