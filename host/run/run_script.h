// What the command line scripts into a run: the frame limit and the keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/virtual_pc.h"

namespace host {

inline constexpr uint64_t DEFAULT_KEY_FRAMES = 5;

struct KeyPress {
  std::string name;
  uint8_t scanCode = 0;                    // set-1 make code
  uint64_t frame = 0;                      // pressed at the start of this display frame
  uint64_t duration = DEFAULT_KEY_FRAMES;  // released this many frames later
};

class RunScript {
 public:
  // Ends the run at the start of frame `frames`, if given, and presses `keys`.
  RunScript(std::optional<uint64_t> frames, std::span<const KeyPress> keys);

  // At the start of display frame n: false when the frame limit is reached,
  // else true, after feeding the key events due now.
  bool frameBegins(vpc::VirtualPc& pc, uint64_t n);

 private:
  struct KeyEvent {
    uint64_t frame;
    uint8_t scanCode;  // make or break code
  };
  std::optional<uint64_t> frames_;
  std::vector<KeyEvent> events_;  // in the order they reach the keyboard
  size_t next_ = 0;
};

}  // namespace host
