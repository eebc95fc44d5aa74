#include "gfx/raster_timer.h"

#include <array>

namespace gfx {

void installRasterTimer() {
  pc::disableInterrupts();
  rasterTimer.savedTimerVector = pc::getInterruptVector(8);
  pc::setInterruptVector(8, rasterTick);
  pc::waitVerticalRetrace();
  pc::programTimer(RASTER_DIVISOR);  // the first period starts at a retrace
  pc::enableInterrupts();
}

void rasterTick() {
  // A tick inside the retrace restarts the period at its end, which locks
  // the bands to the frame.
  if (pc::inVerticalRetrace()) {
    while (pc::inVerticalRetrace()) {
    }
    pc::programTimer(RASTER_DIVISOR);
  }
  RasterTimer& t = rasterTimer;
  const std::array<uint8_t, 3> air = {uint8_t(t.skyLevel >> 1), t.skyLevel, 0};
  const std::array<uint8_t, 3> water = {0, 0, t.waterLevel};
  pc::writeDac(0x00, air);
  pc::writeDac(0x80, water);
  ++t.skyLevel;
  --t.waterLevel;
  if (t.waterLevel == 0) {
    t.waterLevel = WATER_RESTART_LEVEL;
    t.skyLevel = SKY_RESTART_LEVEL;
  }
  pc::acknowledgeInterrupt();
}

void removeRasterTimer() {
  pc::disableInterrupts();
  pc::setInterruptVector(8, rasterTimer.savedTimerVector);
  pc::programTimer(0);
  pc::enableInterrupts();
}

}  // namespace gfx
