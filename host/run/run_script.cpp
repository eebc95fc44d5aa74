#include "host/run/run_script.h"

#include <algorithm>

#include "host/run/keyboard.h"

namespace host {

RunScript::RunScript(std::optional<uint64_t> frames, std::span<const KeyPress> keys) : frames_(frames) {
  struct Timed {
    KeyEvent event;
    bool press;
    size_t order;
  };
  std::vector<Timed> timed;
  for (size_t i = 0; i < keys.size(); ++i) {
    const KeyPress& k = keys[i];
    timed.push_back({{k.frame, k.scanCode}, true, i});
    timed.push_back({{k.frame + k.duration, uint8_t(k.scanCode | BREAK_BIT)}, false, i});
  }
  // Within one frame releases come first, so that a key pressed in the same
  // frame as another is released is the one the port shows.
  std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
    if (a.event.frame != b.event.frame) return a.event.frame < b.event.frame;
    if (a.press != b.press) return !a.press;
    return a.order < b.order;
  });
  for (const Timed& t : timed) events_.push_back(t.event);
}

bool RunScript::frameBegins(vpc::VirtualPc& pc, uint64_t n) {
  if (frames_ && n >= *frames_) return false;
  while (next_ < events_.size() && events_[next_].frame <= n) pc.keyboardEvent(events_[next_++].scanCode);
  return true;
}

}  // namespace host
