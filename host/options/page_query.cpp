#include "host/options/page_query.h"

#include "host/options/option_values.h"
#include "host/run/frame_range.h"

namespace host {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; a broken one is kept as it is, and the value then
// fails its own check.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += char(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

PageSettings failed(std::string error) {
  PageSettings s;
  s.error = std::move(error);
  return s;
}

}  // namespace

PageSettings parsePageQuery(std::string_view query) {
  PageSettings settings;
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const size_t eq = pair.find('=');
    const std::string name = percentDecoded(pair.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? std::string() : percentDecoded(pair.substr(eq + 1));
    if (name == "pause-at") {
      if (settings.pauseAt) return failed("pause-at: given more than once");
      const Number n = parseNumber(name, "", value, 0, MAX_FRAME_COUNT - 1);
      if (!n.error.empty()) return failed(n.error);
      settings.pauseAt = n.value;
    } else if (name == "key") {
      KeyPress key;
      if (std::string e = parseKeyPress(name, value, key); !e.empty()) return failed(e);
      settings.keys.push_back(std::move(key));
    }
  }
  return settings;
}

}  // namespace host
