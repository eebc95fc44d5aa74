/*
 * Sorts each key event by destination, remembering held window keys.
 */
#include "host/live/key_route.h"

namespace host {

KeyRoute::Way KeyRoute::key(ScanCode key, bool down, bool repeat, HostKey host, bool programEnded) {
  if (host != HostKey::none) {
    heldHostKeys_.insert(key);
    return {.host = !repeat || host == HostKey::step ? host : HostKey::none};
  }
  // A release comes without its host action, so the set must recognise it.
  if (!down && heldHostKeys_.erase(key) > 0) return {};
  if (repeat) return {};
  if (programEnded) return {.endsRun = down};  // any key leaves the DOS prompt
  return {.toMachine = true};
}

}  // namespace host
