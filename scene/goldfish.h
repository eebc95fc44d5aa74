// STUB: replaced by the creatures work.
#pragma once
#include <cstdint>
namespace scene {
struct Goldfish {
  uint16_t delay = 1;
};
void updateGoldfish(Goldfish& fish);
}  // namespace scene
