// Beam timing of the two video modes.
//
// A frame begins with the vertical retrace (two scan lines), then the back
// porch and top border (35 lines), the 400 active lines, and the bottom
// border and front porch (12 lines): 449 lines, as a standard VGA scans its
// 400-line modes. Each line begins with its active dots.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace vpc {

struct ScanTiming {
  uint64_t unitsPerDot;
  uint32_t dotsPerLine;
  uint32_t activeDots;

  static constexpr uint32_t LINES = 449;
  static constexpr uint32_t RETRACE_LINES = 2;
  static constexpr uint32_t FIRST_ACTIVE_LINE = 37;
  static constexpr uint32_t ACTIVE_LINES = 400;

  constexpr uint64_t unitsPerLine() const { return unitsPerDot * dotsPerLine; }
  constexpr uint64_t unitsPerFrame() const { return unitsPerLine() * LINES; }
  constexpr uint64_t dotsPerFrame() const { return uint64_t(dotsPerLine) * LINES; }
};

// 25.175 MHz, 800 dots a line of which 640 active: 70.086 frames a second.
inline constexpr ScanTiming MODE13_TIMING{UNITS_PER_DOT_MODE13, 800, 640};
// 28.322 MHz, 900 dots a line of which 720 active: 70.087 frames a second.
inline constexpr ScanTiming TEXT_TIMING{UNITS_PER_DOT_TEXT, 900, 720};

// The timing of video mode `mode`: 0x13, or else the text mode.
constexpr const ScanTiming& timingOf(uint8_t mode) { return mode == 0x13 ? MODE13_TIMING : TEXT_TIMING; }

static_assert(MODE13_TIMING.unitsPerFrame() < (uint64_t(1) << 63));

}  // namespace vpc
