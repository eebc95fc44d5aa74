#include "scene/clam.h"
namespace scene {
void updateClam() {}
}  // namespace scene
