#include "host/process/quoting.h"

#include <algorithm>
#include <cstdint>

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
    // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
    const bool control = length == 1
                             ? static_cast<uint8_t>(c) < 0x20 || c == 0x7F
                             : length == 2 && static_cast<uint8_t>(c) == 0xC2 && static_cast<uint8_t>(rest[1]) < 0xA0;
    if (length == 0 || control) {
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
