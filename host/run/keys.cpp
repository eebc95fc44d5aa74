/*
 * Looks up a key name's scan code without regard to case: three whole words are tried first, then
 * a single character is sought in rows whose codes run upwards without gaps.
 */
#include "host/run/keys.h"

#include <array>

namespace host {
namespace {

// Set-1 make codes follow the rows of the keyboard.
constexpr std::string_view DIGIT_ROW = "1234567890";  // 0x02..0x0B
constexpr std::string_view TOP_ROW = "qwertyuiop";    // 0x10..0x19
constexpr std::string_view HOME_ROW = "asdfghjkl";    // 0x1E..0x26
constexpr std::string_view BOTTOM_ROW = "zxcvbnm";    // 0x2C..0x32

struct Row {
  std::string_view keys;
  uint8_t firstCode;
};
constexpr std::array<Row, 4> ROWS = {{{DIGIT_ROW, 0x02}, {TOP_ROW, 0x10}, {HOME_ROW, 0x1E}, {BOTTOM_ROW, 0x2C}}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// `b` must be given in lower case; only `a` is folded.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != b[i]) return false;
  return true;
}

}  // namespace

std::optional<uint8_t> scanCodeForKeyName(std::string_view name) {
  if (equalsIgnoringCase(name, "esc")) return 0x01;
  if (equalsIgnoringCase(name, "enter")) return 0x1C;
  if (equalsIgnoringCase(name, "space")) return 0x39;
  if (name.size() != 1) return std::nullopt;
  const char c = lower(name[0]);
  for (const Row& row : ROWS) {
    const size_t at = row.keys.find(c);
    // 'c' is at 2 in the bottom row, giving 0x2C + 2 = 0x2E.
    if (at != std::string_view::npos) return uint8_t(row.firstCode + at);
  }
  return std::nullopt;
}

}  // namespace host
