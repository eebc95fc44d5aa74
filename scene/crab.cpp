#include "scene/crab.h"
namespace scene {
void updateCrab() {}
}  // namespace scene
