/*
 * Composes the title from the program's name, the pause and one note. An expired note may stay in
 * `note_`; `text` leaves it out by comparing times.
 */
#include "host/live/window_title.h"

namespace host {

void WindowTitle::note(std::string text, Clock::time_point now, Clock::duration time) {
  note_ = std::move(text);
  noteEnds_ = now + time;
}

bool WindowTitle::withdraw(const std::string& text, Clock::time_point now) {
  // At exactly `noteEnds_` the note already counts as gone, as it does in `text`.
  if (note_ != text || now >= noteEnds_) return false;
  note_.clear();
  return true;
}

std::string WindowTitle::text(Clock::time_point now) const {
  std::string title = "fishtank";
  if (paused_) title += " - paused at frame " + std::to_string(*paused_);
  if (!note_.empty() && now < noteEnds_) title += " - " + note_;
  return title;
}

}  // namespace host
