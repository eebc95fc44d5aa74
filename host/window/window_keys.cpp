/*
 * Chains two lookups: SDL key to scan code, then that to set-1 bytes.
 */
#include "host/window/window_keys.h"

namespace host {

std::vector<uint8_t> setOneCodes(SDL_Scancode key, bool release) {
  const std::optional<ScanCode> code = scanCodeOf(key);
  return code ? setOneBytes(*code, release) : std::vector<uint8_t>{};
}

}  // namespace host
