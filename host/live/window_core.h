// What a window of the live show does alike on every system: its keys, the
// screensaver's rules, the messages on the picture and the title, the
// screenshot, and the run's end. A window adds what only its system can
// do (open, fullscreen, the title bar, events, pixels) as a WindowPlatform.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/live/key_route.h"
#include "host/live/live_machine.h"
#include "host/live/saver_rules.h"
#include "host/live/window_controls.h"
#include "host/options/options.h"
#include "host/outputs/run_outputs.h"
#include "host/picture/picture_text.h"
#include "host/picture/rect.h"
#include "host/picture/scaling.h"

namespace host {

// A window's thread wakes at least this often to notice signals and events.
inline constexpr std::chrono::milliseconds EVENT_WAIT{20};

class WindowPlatform {
 public:
  virtual void toggleFullscreen() = 0;
  virtual void setTitle(const std::string& text) = 0;
  // Draws from now on this way, and again at once, even while paused.
  virtual void drawNewLook(const Look& look) = 0;
  // The messages over the picture from now on; whether they differ from
  // those before, so that the next update must take the picture in.
  virtual bool setText(std::span<const TextBlock> blocks) = 0;
  // Where screenshots go, named in full.
  virtual std::string screenshotDirectory() = 0;
  // The window's size in its pixels: a screenshot is the 4:3 area of it.
  virtual Rect windowArea() = 0;
  // Asks the system to keep the display from blanking, or lets it blank
  // again.
  virtual void keepDisplayOn(bool on) = 0;

 protected:
  ~WindowPlatform() = default;
};

class WindowCore {
 public:
  using Clock = std::chrono::steady_clock;

  // `options` as the user gave them; a screensaver ends with the show.
  WindowCore(const Options& options, SaverMode mode, WindowPlatform& platform);

  const Options& options() const { return options_; }
  const SaverRules& rules() const { return rules_; }
  RunOutputs& outputs() { return outputs_; }
  const Look& look() const { return controls_.look(); }
  // Starts the outputs; 0, or the exit code once it has said why not.
  int startOutputs() { return host::startOutputs(outputs_); }
  // The machine while it runs: set before it starts, cleared once it ended.
  void setMachine(LiveMachine* machine) { machine_ = machine; }

  // A key of the host's keyboard pressed or released (`repeat` a press the
  // system repeats), by its scan code, with the modifiers held.
  void key(ScanCode code, bool down, bool repeat, KeyModifiers held);
  // A button of the pointer pressed, or the pointer moved to (x, y).
  void clicked();
  void pointerMoved(int x, int y);
  // A stop by a signal, if one came: the machine is told to end.
  void noticeSignal();

  // Whether the next picture is needed even if unchanged: for a
  // screenshot, or to draw the messages again.
  bool wantsPicture() const { return screenshotWanted_ || textChanged_; }
  // The frame the window takes in, with the machine's lock held.
  void takeIn(const FrameView& frame);
  // After a frame was taken in: the screenshot it was wanted for.
  void saveScreenshot();
  // The picture taken in is on its way to the screen.
  void pictureShown(Clock::time_point now);
  uint64_t picturesShown() const { return picturesShown_; }
  // The messages, the title and the display's blanking as they should be
  // now.
  void update(Clock::time_point now);
  void updateTitle(Clock::time_point now);

  // Once the machine has ended: finishes the outputs, lets the display
  // blank; the exit code.
  int finish(LiveMachine& machine);

 private:
  void setDisplayKeptOn(bool on);

  const Options options_;
  const SaverRules rules_;
  WindowPlatform& platform_;
  RunOutputs outputs_;
  LiveMachine* machine_ = nullptr;
  KeyRoute keyRoute_;
  WindowControls controls_;
  std::string shownTitle_ = "fishtank";
  bool textChanged_ = false;
  // The picture taken in last, and kept for a screenshot.
  uint64_t takenNumber_ = 0;
  bool screenshotWanted_ = false;
  std::vector<uint32_t> shot_;
  int shotWidth_ = 0, shotHeight_ = 0;
  uint64_t picturesShown_ = 0;
  SaverInput saverInput_;
  bool displayKeptOn_ = false;
};

}  // namespace host
