#include "host/process/quoting.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace host {
namespace {

// The length of the UTF-8 character at the start of `text`, or 0 when it
// does not start with one (a stray byte, an overlong form, a surrogate,
// past U+10FFFF, or cut short).
size_t characterLength(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// The code point of the UTF-8 character of `length` bytes at the start of
// `text`.
uint32_t codePoint(std::string_view text, size_t length) {
  static constexpr uint8_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t c = static_cast<uint8_t>(text[0]) & LEAD_BITS[length];
  for (size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<uint8_t>(text[i]) & 0x3F);
  return c;
}

// Characters that act on a terminal rather than show: the C0 controls and
// DEL, the C1 controls, and those that turn the text's direction or break
// its line (a name could otherwise read backwards, or as two lines).
struct Range {
  uint32_t first, last;
};
constexpr Range ESCAPED[] = {
    {0x00, 0x1F},      // C0
    {0x7F, 0x9F},      // DEL and C1
    {0x061C, 0x061C},  // ARABIC LETTER MARK
    {0x200E, 0x200F},  // LEFT-TO-RIGHT and RIGHT-TO-LEFT MARK
    {0x2028, 0x2029},  // LINE and PARAGRAPH SEPARATOR
    {0x202A, 0x202E},  // the embeddings and overrides
    {0x2066, 0x2069},  // the isolates
};

bool escaped(uint32_t c) {
  return std::any_of(std::begin(ESCAPED), std::end(ESCAPED), [c](Range r) { return c >= r.first && c <= r.last; });
}

void appendEscaped(std::string& s, uint8_t byte) {
  static constexpr char HEX[] = "0123456789abcdef";
  s.append("\\x");
  s.push_back(HEX[byte >> 4]);
  s.push_back(HEX[byte & 15]);
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string s;
  s.reserve(std::min(text.size(), QUOTED_LIMIT) + 5);
  s.push_back('"');
  size_t at = 0;
  while (at < text.size() && at < QUOTED_LIMIT) {
    const std::string_view rest = text.substr(at);
    const char c = rest[0];
    const size_t length = characterLength(rest);
    if (length == 0 || escaped(codePoint(rest, length))) {
      for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) appendEscaped(s, static_cast<uint8_t>(rest[i]));
      at += std::max<size_t>(length, 1);
      continue;
    }
    if (c == '"' || c == '\\') s.push_back('\\');
    s.append(rest.substr(0, length));
    at += length;
  }
  s.push_back('"');
  if (at < text.size()) s.append("...");
  return s;
}

}  // namespace host
