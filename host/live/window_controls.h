// What the host keys do alike in every window, and what a window says of
// them on its picture and in its title.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/files/screenshot.h"
#include "host/live/frame_rate.h"
#include "host/live/window_notes.h"
#include "host/live/window_title.h"
#include "host/picture/picture_text.h"
#include "host/picture/scaling.h"
#include "host/run/host_keys.h"

namespace host {

class LiveMachine;

// Pausing and stepping the machine, the key list, the look, and the notes on
// the picture and in the title that go with them. What only the window can
// do comes back from `pressed` for it to do.
class WindowControls {
 public:
  using Clock = std::chrono::steady_clock;

  enum class WindowDoes { nothing, toggleFullscreen, takeScreenshot, drawNewLook, close };

  // `hints`: the first hint and the pause's mark, which a window of its own
  // shows and a screensaver does not.
  explicit WindowControls(Look look, bool hints = true) : look_(look), hints_(hints) {}

  WindowDoes pressed(HostKey key, LiveMachine& machine, Clock::time_point now);
  // Said in the title and on the picture, for a few seconds.
  void tell(const std::string& text, Clock::time_point now, Clock::duration time = WindowTitle::NOTE_TIME);
  // The pause as it is now, told on standard error, on the picture and in
  // the title once its frame is the one on the screen (`shownFrame`).
  void pauseShown(std::optional<uint64_t> paused, uint64_t shownFrame, Clock::time_point now);
  // Once the program has ended, the window says how to close it, and keeps
  // saying so on the picture, dimmed, for as long as it waits.
  void programEnded(Clock::time_point now);
  // As the aquarium begins, the picture says how to leave it and see the
  // keys, once.
  void aquariumBegun(Clock::time_point now);
  // Says where a screenshot went, or why it did not, on standard error and
  // on the picture.
  void screenshotSaved(const ScreenshotResult& result, Clock::time_point now);
  // A frame shown, for --fps: the rate goes on the picture once a second.
  void frameShown(Clock::time_point now);

  const Look& look() const { return look_; }
  PictureMessages& messages() { return messages_; }
  std::string title(Clock::time_point now) const { return title_.text(now); }

 private:
  Look look_;
  bool hints_;
  PictureMessages messages_;
  WindowTitle title_;
  PauseNotes pauseNotes_;
  std::optional<uint64_t> shownPause_;
  bool toldEnded_ = false;
  bool hinted_ = false;
  FrameRate frameRate_;
};

}  // namespace host
