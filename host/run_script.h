// What the command line scripts into a run: the frame limit and the keys.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/options.h"
#include "platform/virtual_pc.h"

namespace host {

class RunScript {
 public:
  explicit RunScript(const Options& options);

  // At the start of display frame n: false when the frame limit is reached,
  // else true, after feeding the key events due now.
  bool frameBegins(vpc::VirtualPc& pc, uint64_t n);

  struct KeyEvent {
    uint64_t frame;
    uint8_t scanCode;  // make or break code
  };
  // In the order they reach the keyboard.
  const std::vector<KeyEvent>& keyEvents() const { return events_; }

 private:
  std::optional<uint64_t> frames_;
  std::vector<KeyEvent> events_;
  size_t next_ = 0;
};

// The machine the options describe: its display code, and where DOS output
// goes (routeDosOutput).
vpc::MachineConfig machineConfig(const Options& options);

// What the machine does once the program has ended: the DOS prompt waiting,
// frame after frame, with the program's last screen.
void dosPrompt();

}  // namespace host
