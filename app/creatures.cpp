/*
 * Steps the goldfish and jellyfish through records held in app, while clam and crab keep theirs in
 * scene.
 */
#include "app/creatures.h"

#include "scene/clam.h"
#include "scene/crab.h"

namespace app {

void updateCreatures() {
  scene::updateGoldfish(goldfishA);
  scene::updateGoldfish(goldfishB);
  scene::updateGoldfish(goldfishC);
  scene::updateClam();
  scene::updateCrab();
  scene::updateJellyfish(jellyfishA);
  scene::updateJellyfish(jellyfishB);
}

}  // namespace app
