// Names and values quoted for a one-line message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// How much of a value a message quotes.
inline constexpr size_t QUOTED_LIMIT = 256;

// In double quotes, so that no argument, file name or program's output can
// break the line or act on a terminal: quotes and backslashes escaped, and
// control characters (C0, DEL and C1), the characters that turn the
// text's direction or break its line (U+202E, U+2066, U+2028, ...) and
// bytes that are not UTF-8 written as \xNN. A value longer than QUOTED_LIMIT bytes is cut after a character
// and "..." follows the closing quote.
std::string quoted(std::string_view text);

}  // namespace host
