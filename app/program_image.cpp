// The program's static state at load time. Every module's state starts from
// its declared initial values; this puts them back for a fresh run. A piece
// left out shows in tests/app/program_image_test.cpp as a run that differs
// from the one before it.
#include "app/creatures.h"
#include "app/intro.h"
#include "gfx/layers.h"
#include "gfx/raster_timer.h"
#include "scene/clam.h"
#include "scene/crab.h"
#include "scene/water.h"
#include "text/scroller.h"
#include "text/text_page.h"

namespace app {

void loadProgramImage() {
  gfx::screen = {};
  gfx::backBuffer = {};
  gfx::rasterTimer = {};
  scene::waterSurface = {};
  goldfishA = GOLDFISH_A_START;
  goldfishB = GOLDFISH_B_START;
  goldfishC = GOLDFISH_C_START;
  jellyfishA = JELLYFISH_A_START;
  jellyfishB = JELLYFISH_B_START;
  scene::crab = {};
  scene::clam = {};
  text::scroller = {};
  text::lineFadePhase = {};
}

}  // namespace app
