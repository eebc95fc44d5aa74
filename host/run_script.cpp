#include "host/run_script.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "host/dos_output.h"
#include "host/keys.h"
#include "host/standard_streams.h"
#include "platform/pc.h"

namespace host {
namespace {}  // namespace

RunScript::RunScript(const Options& options) : frames_(options.frames) {
  struct Timed {
    KeyEvent event;
    bool press;
    size_t order;
  };
  std::vector<Timed> timed;
  for (size_t i = 0; i < options.keys.size(); ++i) {
    const KeyPress& k = options.keys[i];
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

vpc::MachineConfig machineConfig(const Options& options) {
  vpc::MachineConfig config;
  config.displayCode = options.displayCode;
  // A failed write stops the run (see writeStandardOutput); the text is lost.
  switch (routeDosOutput(options, isatty(STDOUT_FILENO) == 1)) {
    case DosOutputRoute::screen: break;
    case DosOutputRoute::bytes:
      config.redirectedStdout = [](std::span<const uint8_t> bytes) { writeStandardOutput(bytes); };
      break;
    case DosOutputRoute::terminalText:
      config.redirectedStdout = [text = std::make_shared<DosText>()](std::span<const uint8_t> bytes) {
        writeStandardOutput(text->convert(bytes));
      };
      break;
  }
  return config;
}

void dosPrompt() {
  for (;;) pc::waitVerticalRetrace();
}

}  // namespace host
