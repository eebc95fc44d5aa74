// Names and values quoted for a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace host {

// In double quotes, with control bytes, quotes and backslashes escaped, so
// that no argument or file name can break the line or act on a terminal.
std::string quoted(std::string_view text);

}  // namespace host
