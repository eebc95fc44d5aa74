// Where a window's key goes: to the window itself (its own keys: fullscreen,
// pause and the rest, which with their releases never reach the machine),
// out of the DOS prompt at the end (any key), or to the virtual keyboard.
#pragma once

#include <set>

#include "host/run/host_keys.h"

namespace host {

class KeyRoute {
 public:
  struct Way {
    HostKey host = HostKey::none;  // what the window is to do
    bool toMachine = false;        // the key's set-1 bytes go to the virtual keyboard
    bool endsRun = false;          // the key leaves the DOS prompt: the run is over
  };

  // A key pressed or released (`repeat` for a press the system repeats);
  // `host` is what it does as one of the window's own keys.
  Way key(ScanCode key, bool down, bool repeat, HostKey host, bool programEnded);

 private:
  std::set<ScanCode> heldHostKeys_;
};

}  // namespace host
