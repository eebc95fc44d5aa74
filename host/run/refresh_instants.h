// Which display frame a display of another rate shows at each of its
// refreshes: the newest frame that has ended by then, as a monitor that
// refreshes `rate` times a second shows a source that changes on its own
// clock. Refresh k falls k / rate seconds after the end of the first frame
// given. Exact in virtual time; a recording at another rate and a window on
// a 60 Hz display choose their frames by it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace host {

struct RefreshRate {
  uint64_t frames = 0;  // a second, times `per`
  uint64_t per = 1;     // 30000/1001 is 29.97 a second
};

class RefreshInstants {
 public:
  explicit RefreshInstants(RefreshRate rate) : rate_(rate) {}

  // A frame ended at `end`, and the next one ends at `nextEnd` (later).
  // Calls `show(weight)` once for each refresh from `end` up to before
  // `nextEnd`, which shows this frame; `weight` is how far that refresh
  // lies from `end` towards `nextEnd`, from 0 up to below 1, for a mix of
  // the two frames weighted by time. Frames are given in order.
  template <class Show>
  void refreshesOf(vpc::Ticks end, vpc::Ticks nextEnd, Show&& show) {
    if (!started_) {
      origin_ = end;
      started_ = true;
    }
    for (;; ++next_) {
      // Refresh k at origin + k * UNITS_PER_SECOND * per / frames, compared
      // in units of 1 / frames to stay exact.
      const vpc::Ticks at = vpc::Ticks(next_) * vpc::UNITS_PER_SECOND * rate_.per;
      const vpc::Ticks from = (end - origin_) * rate_.frames, to = (nextEnd - origin_) * rate_.frames;
      if (at >= to) return;
      if (at >= from) show(double(at - from) / double(to - from));
    }
  }

  // Refreshes passed so far.
  uint64_t refreshes() const { return next_; }

 private:
  RefreshRate rate_;
  bool started_ = false;
  vpc::Ticks origin_ = 0;
  uint64_t next_ = 0;  // the next refresh's number
};

}  // namespace host
