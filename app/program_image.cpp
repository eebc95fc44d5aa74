// The program's static state at load time. Every module's state starts from
// its declared initial values; this puts them back for a fresh run.
#include "app/creatures.h"
#include "app/intro.h"
#include "gfx/layers.h"
#include "gfx/raster_timer.h"
#include "scene/water.h"
#include "text/scroller.h"
#include "text/text_page.h"

namespace app {

void loadProgramImage() {
  gfx::screen = {};
  gfx::backBuffer = {};
  gfx::rasterTimer = {};
  scene::waterSurface = {};
  goldfishA = {};
  goldfishB = {};
  goldfishC = {};
  jellyfishA = {};
  jellyfishB = {};
  text::scroller = {};
  text::lineFadePhase = {};
}

}  // namespace app
