// Key names of the command line and their keyboard scan codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

inline constexpr uint8_t BREAK_BIT = 0x80;  // set-1 break code = make code | 0x80

// The set-1 make code of esc, space, enter, a..z or 0..9 (any letter case).
std::optional<uint8_t> scanCodeForKeyName(std::string_view name);

}  // namespace host
