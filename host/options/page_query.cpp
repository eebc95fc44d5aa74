/*
 * Turns the page's query into settings through the command line's own option rows. The text is cut
 * at each "&", names and values are decoded, and applyPageParameters puts them into a local
 * Options, from which the result is copied. When it reports an error, the result carries the
 * message and otherwise only defaults.
 */
#include "host/options/page_query.h"

#include <vector>

#include "host/options/options.h"
#include "host/options/page_options.h"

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
    // Both digits must lie inside the text, so a "%4" at its end is kept. The index then skips
    // them, so decoded text is not decoded again: "%2541" gives "%41".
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

}  // namespace

PageSettings parsePageQuery(std::string_view query) {
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  std::vector<Parameter> parameters;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // Split before decoding, so that an escaped "&" or "=" stays in its value.
    const size_t eq = pair.find('=');
    parameters.push_back(
        {percentDecoded(pair.substr(0, eq)), eq == std::string_view::npos ? "" : percentDecoded(pair.substr(eq + 1))});
  }
  Options options;
  if (std::string error = applyPageParameters(page_options::ROWS, parameters, options); !error.empty())
    return {.error = std::move(error)};
  return {.pauseAt = options.pauseAt,
          .keys = std::move(options.keys),
          .scaling = options.scaling,
          .scanlines = options.scanlines,
          .digest = options.digest || options.digestRange.has_value(),
          .digestRange = options.digestRange};
}

}  // namespace host
