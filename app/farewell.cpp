/*
 * Shrinks the text rows to one scan line, prints the credits, then grows the rows back line by
 * line before exiting.
 */
#include "app/farewell.h"

#include <cstdint>

#include "assets/texts.h"
#include "platform/pc.h"

namespace app {
namespace {
constexpr uint8_t OTHER_SETTINGS_MASK = 0xE0;  // bits of register 9 kept through the growth
constexpr uint8_t HEIGHT_FIELD_MASK = 0x1F;    // character height minus one
}  // namespace

void showFarewell() {
  pc::setVideoMode(0x03);
  const uint8_t saved = pc::readMaxScanLine();
  pc::writeMaxScanLine(0);
  pc::printDollarString(assets::FAREWELL_MESSAGE);
  const uint8_t upper = saved & OTHER_SETTINGS_MASK;
  const uint8_t last = saved & HEIGHT_FIELD_MASK;
  uint8_t height = 1;
  // A saved height field of 15 gives writes of 1 to 15, the last restoring the saved byte, over 45
  // retraces.
  do {
    for (int i = 0; i < FAREWELL_STEP_RETRACES; ++i) pc::waitVerticalRetrace();
    pc::writeMaxScanLine(uint8_t(height | upper));
    ++height;
  } while (height <= last);
  pc::exitProgram(0);
}

}  // namespace app
