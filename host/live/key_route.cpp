/*
 * Tests each key event in a fixed order, and the first case that fits uses it up; only what passes
 * them all is queued for the machine.
 */
#include "host/live/key_route.h"

namespace host {

HostKey KeyRoute::key(LiveMachine& machine, uint32_t key, bool down, bool repeat, HostKey host,
                      std::span<const uint8_t> codes) {
  if (host != HostKey::none) {
    // Remembered so that the release, which may come with no host action, is swallowed below.
    heldHostKeys_.insert(key);
    // Of the window's own keys only step acts again while held.
    return !repeat || host == HostKey::step ? host : HostKey::none;
  }
  if (!down && heldHostKeys_.erase(key) > 0) return HostKey::none;
  if (repeat) return HostKey::none;
  if (machine.programEnded()) {
    if (down) machine.stop(machine.programCode());  // any key leaves the DOS prompt
    return HostKey::none;
  }
  machine.queueKeys(codes);
  return HostKey::none;
}

}  // namespace host
