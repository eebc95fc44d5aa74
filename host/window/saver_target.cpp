/*
 * Picks the drawing target by precedence: the first source that is set decides, and a malformed
 * variable ends the search with an error instead of falling through to --root.
 */
#include "host/window/saver_target.h"

#include "host/options/option_values.h"
#include "host/options/options.h"

namespace host {

SaverTarget saverTarget(const Options& options, const Environment& env) {
  if (options.screensaver) return {SaverMode::fullscreen, ROOT_WINDOW, ""};
  if (options.windowId) return {SaverMode::intoWindow, *options.windowId, ""};
  const char* named = env("XSCREENSAVER_WINDOW");
  // Set but empty counts as unset, so --root still gets its turn.
  if (named != nullptr && *named != '\0') {
    const Number n = parseNumber("XSCREENSAVER_WINDOW", "", named, 1, MAX_WINDOW_ID, true);
    if (!n.error.empty()) return {SaverMode::none, ROOT_WINDOW, n.error};
    return {SaverMode::intoWindow, n.value, ""};
  }
  if (options.root) return {SaverMode::intoWindow, ROOT_WINDOW, ""};
  // Mode none, with no error: runWindow() then opens an ordinary window.
  return {};
}

}  // namespace host
