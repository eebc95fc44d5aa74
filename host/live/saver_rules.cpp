/*
 * Judges input by the grace period and the pointer's travel.
 */
#include "host/live/saver_rules.h"

#include <cstdlib>

namespace host {

bool SaverInput::pressEnds(Clock::time_point now) const { return endsRun_ && shownAt_ && now - *shownAt_ >= grace_; }

bool SaverInput::moveEnds(int x, int y, Clock::time_point now) {
  if (!endsRun_) return false;
  // Until the grace ends the reference follows the pointer, so the distance is 0.
  if (!pointer_ || !pressEnds(now)) pointer_ = {x, y};
  return std::abs(x - pointer_->first) + std::abs(y - pointer_->second) >= SAVER_MOTION;
}

}  // namespace host
