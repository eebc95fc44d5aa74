// Frames on a display that refreshes on its own clock, as a browser's
// requestAnimationFrame does: every frame whose start is due by the refresh
// being prepared is run, and the newest frame that has ended by then is the
// one shown. A slower display leaves frames out evenly; a faster one shows
// each frame once, for as many refreshes as it lasts.
#pragma once

#include "host/run/pacer.h"
#include "platform/clock.h"

namespace host {

class RefreshSchedule {
 public:
  explicit RefreshSchedule(Pacer::Clock::time_point start) : pacer_(start), refresh_(start) {}

  // The display refresh being prepared is at `at`.
  void refresh(Pacer::Clock::time_point at) { refresh_ = at; }

  enum class Step {
    wait,      // for a later refresh: this frame is not due yet
    run,       // the frame, at once; the one before it is not the newest to show
    showLast,  // the frame before this one first: the newest that has ended by this refresh
  };
  // At the start of the frame that runs from virtual time `start` to `end`.
  Step frameStarts(vpc::Ticks start, vpc::Ticks end) {
    if (pacer_.deadline(start, refresh_) > refresh_) return Step::wait;
    return pacer_.deadline(end, refresh_) > refresh_ ? Step::showLast : Step::run;
  }

 private:
  Pacer pacer_;
  Pacer::Clock::time_point refresh_;
};

}  // namespace host
