// STUB: the five creature records of the scene, replaced by the creatures work.
#pragma once
#include "scene/goldfish.h"
#include "scene/jellyfish.h"
namespace app {
inline scene::Goldfish goldfishA, goldfishB, goldfishC;
inline scene::Jellyfish jellyfishA, jellyfishB;
}  // namespace app
