// What each bit of a scene pixel means, and the two surfaces it lives in.
#pragma once

#include <cstdint>
#include <span>

namespace gfx {

inline constexpr uint8_t ART_COLOURS = 0x1F;  // sprite, scenery and banner colour; 0 for none
inline constexpr uint8_t TEXT_BIT = 0x40;     // scroller ink
inline constexpr uint8_t WATER_BIT = 0x80;    // below the water line
inline constexpr uint8_t TEXT_CLEAR_MASK = 0x9F;

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 200;
inline constexpr uint32_t VISIBLE_BYTES = 64000;

// A byte surface addressed by an unsigned 16-bit offset: 320 * row + column,
// wrapping at 65536 with no clipping.
struct Surface {
  uint8_t* base = nullptr;
  uint8_t& operator[](uint16_t offset) const { return base[offset]; }
};

// The video memory and the back buffer (ink and water only, never sprites).
inline Surface screen;
inline Surface backBuffer;

// Both windows must span 65536 bytes.
inline void bindSurfaces(std::span<uint8_t> screenWindow, std::span<uint8_t> backBufferWindow) {
  screen.base = screenWindow.data();
  backBuffer.base = backBufferWindow.data();
}

}  // namespace gfx
