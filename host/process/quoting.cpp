#include "host/process/quoting.h"

namespace host {

std::string quoted(std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string s;
  s.reserve(text.size() + 2);
  s.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s.push_back('\\');
      s.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      s.append("\\x");
      s.push_back(HEX[byte >> 4]);
      s.push_back(HEX[byte & 15]);
    } else {
      s.push_back(c);
    }
  }
  s.push_back('"');
  return s;
}

}  // namespace host
