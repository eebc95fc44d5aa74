#include "host/live/window_notes.h"

#include <cstdio>

namespace host {

void PauseNotes::report(std::optional<uint64_t> paused, PictureMessages& messages,
                        PictureMessages::Clock::time_point now) {
  if (!paused) {
    // Going on after a pause: said on the picture, as the pause was.
    if (!note_.empty()) messages.say("playing", now, PLAYING_TIME);
    note_.clear();
    return;
  }
  std::fprintf(stderr, "fishtank: paused at frame %llu\n", static_cast<unsigned long long>(*paused));
  note_ = "paused at frame " + std::to_string(*paused);
  messages.say(note_, now);
}

}  // namespace host
