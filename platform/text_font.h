// The VGA's 8x16 character generator: 256 glyphs of 16 rows, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace vpc {

extern const std::array<uint8_t, 256 * 16> TEXT_FONT;

}  // namespace vpc
