// The raster timer: a timer interrupt about 45 times a frame that repaints
// the air (entry 0) and water (entry 0x80) colours band by band as the beam
// runs down the screen.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace gfx {

inline constexpr uint16_t RASTER_DIVISOR = 377;
inline constexpr uint8_t SKY_RESTART_LEVEL = 14;
inline constexpr uint8_t WATER_RESTART_LEVEL = 45;

struct RasterTimer {
  pc::InterruptHandler savedTimerVector = nullptr;
  uint8_t skyLevel = 1;    // green of the next air colour, red half of it
  uint8_t waterLevel = 1;  // blue of the next water colour
};

inline RasterTimer rasterTimer;

void installRasterTimer();
void rasterTick();
void removeRasterTimer();

}  // namespace gfx
