#include "scene/jellyfish.h"
namespace scene {
void updateJellyfish(Jellyfish&) {}
}  // namespace scene
