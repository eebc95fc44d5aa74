#include "scene/goldfish.h"
namespace scene {
void updateGoldfish(Goldfish&) {}
}  // namespace scene
