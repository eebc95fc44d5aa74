/*
 * Turns host keys into calls on the machine, changes of the look, or an answer naming what the
 * window itself must do. Notes go both to the title and to the messages on the picture, which keep
 * their own timing from the `now` passed in. Pause, program end and aquarium start are reported
 * repeatedly by the caller, and remembered state here lets each be told once per change.
 */
#include "host/live/window_controls.h"

#include <cstdio>
#include <filesystem>

#include "host/live/live_machine.h"
#include "host/options/window_key_table.h"
#include "host/process/file_names.h"

namespace host {
namespace {

// The keys in the title, and under their heading a key a line on the picture.
const std::string& keysTitle() {
  static const std::string text = windowKeysTitle();
  return text;
}
const std::string& keysLines() {
  static const std::string text = windowKeysLines();
  return text;
}

}  // namespace

WindowControls::WindowDoes WindowControls::pressed(HostKey key, LiveMachine& machine, Clock::time_point now) {
  switch (key) {
    case HostKey::fullscreen: return WindowDoes::toggleFullscreen;
    case HostKey::screenshot: return WindowDoes::takeScreenshot;
    case HostKey::pause: machine.togglePause(); break;
    case HostKey::step: machine.step(); break;
    case HostKey::keys:
      // The title's answer decides for both places, so the key works as a toggle and the two lists
      // come and go together.
      if (title_.withdraw(keysTitle(), now)) {
        messages_.withdraw(keysLines(), now);
      } else {
        title_.note(keysTitle(), now, KEYS_TIME);
        messages_.say(keysLines(), now, KEYS_TIME);
      }
      break;
    case HostKey::scaling:
      look_.scaling = nextScaling(look_.scaling);
      tell(std::string("scaling: ") + scalingName(look_.scaling), now);
      return WindowDoes::drawNewLook;
    case HostKey::scanlines:
      look_.scanlines = !look_.scanlines;
      tell(look_.scanlines ? "scanlines on" : "scanlines off", now);
      return WindowDoes::drawNewLook;
    case HostKey::close: return WindowDoes::close;
    case HostKey::none: break;
  }
  return WindowDoes::nothing;
}

void WindowControls::tell(const std::string& text, Clock::time_point now, Clock::duration time) {
  title_.note(text, now, time);
  messages_.say(text, now, time);
}

void WindowControls::pauseShown(std::optional<uint64_t> paused, uint64_t shownFrame, Clock::time_point now) {
  // A pause is held back until its own frame is on the screen: paused at 120 with 119 shown
  // returns here, and a later call with 120 tells it. A resume carries no frame and is told at
  // once.
  if (paused == shownPause_ || (paused && *paused != shownFrame)) return;
  shownPause_ = paused;
  title_.paused(paused);
  messages_.paused(hints_ && paused.has_value());
  pauseNotes_.report(paused, messages_, now);
}

void WindowControls::programEnded(Clock::time_point now) {
  // Called on every update after the end; without this the note's time would start afresh each
  // call.
  if (toldEnded_) return;
  toldEnded_ = true;
  title_.note(ENDED, now, KEYS_TIME);
  messages_.sayAndKeep(ENDED, now);
}

void WindowControls::aquariumBegun(Clock::time_point now) {
  if (hinted_ || !hints_) return;
  hinted_ = true;
  messages_.say(FIRST_HINT, now);
}

void WindowControls::screenshotSaved(const ScreenshotResult& result, Clock::time_point now) {
  if (!result.error.empty()) {
    std::fprintf(stderr, "fishtank: screenshot not saved: %s\n", result.error.c_str());
    tell("screenshot not saved: " + result.error, now);
  } else {
    std::fprintf(stderr, "fishtank: saved %s and %s\n", result.scaledPath.c_str(), result.nativePath.c_str());
    tell("screenshot saved in " + nameOf(pathOf(result.scaledPath).parent_path()), now);
  }
}

void WindowControls::frameShown(Clock::time_point now) {
  // Between whole seconds there is no rate, and the status is left as it was.
  if (const std::optional<double> rate = frameRate_.shown(now)) messages_.status(FrameRate::text(*rate));
}

}  // namespace host
