// The static sea floor: pebbles, a plant and seaweed, on the screen only.
#pragma once

namespace gfx {

void drawScenery();

}  // namespace gfx
