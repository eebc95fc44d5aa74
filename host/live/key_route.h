// Where a window's key goes: to the window itself (its own keys: fullscreen,
// pause and the rest, which with their releases never reach the machine),
// out of the DOS prompt at the end (any key), or to the virtual keyboard.
#pragma once

#include <cstdint>
#include <set>
#include <span>

#include "host/live/live_machine.h"
#include "host/run/host_keys.h"

namespace host {

class KeyRoute {
 public:
  // A key pressed or released (`repeat` for a press the system repeats),
  // named by the window's system; `host` is what it does as one of the
  // window's own keys, `codes` its set-1 bytes. What the window is to do.
  HostKey key(LiveMachine& machine, uint32_t key, bool down, bool repeat, HostKey host, std::span<const uint8_t> codes);

 private:
  std::set<uint32_t> heldHostKeys_;
};

}  // namespace host
