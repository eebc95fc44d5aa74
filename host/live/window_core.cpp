/*
 * Connects a window's events to the running machine and the machine's state back to the window.
 * Keys, clicks, pointer moves and signals become scan codes, requests to the platform, or a stop
 * with an exit code. In the other direction, a frame is taken in, its showing is noted, and update
 * refreshes the title, the text and the display's wakefulness. Input and updates are ignored while
 * no machine is set.
 */
#include "host/live/window_core.h"

#include "host/files/screenshot.h"
#include "host/process/signals.h"
#include "host/process/test_deadlines.h"

namespace host {
namespace {

// Works on a copy, so the caller's options stay as given. An exitAtEnd of 0 makes the machine end
// with the program instead of holding its last screen at the DOS prompt.
Options forMode(Options options, const SaverRules& rules) {
  if (rules.endsWithShow) options.exitAtEnd = 0;
  return options;
}

}  // namespace

WindowCore::WindowCore(const Options& options, SaverMode mode, WindowPlatform& platform)
    : options_(forMode(options, saverRules(mode))),
      rules_(saverRules(mode)),
      platform_(platform),
      outputs_(options_),
      controls_(Look{options.scaling, options.scanlines}, rules_.keysReachMachine),
      saverInput_(rules_, testScaled(SAVER_GRACE)) {}

void WindowCore::key(ScanCode code, bool down, bool repeat, KeyModifiers held) {
  if (machine_ == nullptr) return;
  if (rules_.keysReachMachine) {
    // Only a press is looked up as a host key; its release goes in as none, and the route matches
    // it to the press it remembers.
    const HostKey host = down ? hostKey(code, held, machine_->pausedAt().has_value()) : HostKey::none;
    const KeyRoute::Way way = keyRoute_.key(code, down, repeat, host, machine_->programEnded());
    if (way.toMachine) machine_->queueKey(setOneBytes(code, !down), !down);  // dropped while the queue is full
    if (way.endsRun) machine_->stop(machine_->programCode());
    switch (controls_.pressed(way.host, *machine_, Clock::now())) {
      case WindowControls::WindowDoes::toggleFullscreen: platform_.toggleFullscreen(); break;
      case WindowControls::WindowDoes::takeScreenshot: screenshotWanted_ = true; break;  // with the next picture
      case WindowControls::WindowDoes::drawNewLook: platform_.drawNewLook(controls_.look()); break;
      case WindowControls::WindowDoes::close: machine_->stop(0); break;  // as closing the window does
      case WindowControls::WindowDoes::nothing: break;
    }
  }
  // Does nothing in an ordinary window, whose rules leave anyInputEnds false; in the fullscreen
  // saver, where the block above is skipped, this is a key's whole effect.
  if (down && saverInput_.pressEnds(Clock::now())) machine_->stop(0);
}

void WindowCore::clicked() {
  if (machine_ != nullptr && saverInput_.pressEnds(Clock::now())) machine_->stop(0);
}

void WindowCore::pointerMoved(int x, int y) {
  if (machine_ != nullptr && saverInput_.moveEnds(x, y, Clock::now())) machine_->stop(0);
}

void WindowCore::noticeSignal() {
  if (const int s = stopSignal(); s != 0 && machine_ != nullptr)
    machine_->stop(exitCodeForStop(s, rules_.sigtermIsSuccess));
}

void WindowCore::takeIn(const FrameView& frame) {
  takenNumber_ = frame.number;
  if (!screenshotWanted_) return;
  // Copied because the pixels are the scan-out's own and are drawn over once the next frame
  // starts.
  shot_.assign(frame.rgb.begin(), frame.rgb.end());
  shotWidth_ = frame.width;
  shotHeight_ = frame.height;
}

// At 4:3 at the size of the 4:3 area of the window, and as the machine
// made it.
void WindowCore::saveScreenshot() {
  // A request made before any picture was taken in stays pending until one arrives.
  if (!screenshotWanted_ || shot_.empty()) return;
  screenshotWanted_ = false;
  const RgbPicture picture{shotWidth_, shotHeight_, shot_};
  const Rect window = platform_.windowArea();
  const Rect shown = pictureArea(Scaling::sharp, picture.width, picture.height, window.w, window.h);
  const std::string dir = platform_.screenshotDirectory();
  // A window with no area gives no size to scale to, so the save then goes without one.
  const ScreenshotResult r = shown.w > 0 && shown.h > 0 ? host::saveScreenshot(picture, dir, shown.w, shown.h)
                                                        : host::saveScreenshot(picture, dir);
  // Emptied so that the next request waits for a fresh picture rather than saving this one again.
  shot_ = {};
  controls_.screenshotSaved(r, Clock::now());
}

void WindowCore::pictureShown(Clock::time_point now) {
  textChanged_ = false;
  // The first picture starts the saver's grace; until then no press or move can end the run.
  if (picturesShown_++ == 0) saverInput_.shown(now);
  if (options_.fps) controls_.frameShown(now);
}

// The title, and the messages on the picture as they should look now;
// drawn again when they change. Once the program has ended, its window
// says how to close it.
void WindowCore::update(Clock::time_point now) {
  if (machine_ == nullptr) return;
  updateTitle(now);
  if (machine_->programEnded() && rules_.keysReachMachine) controls_.programEnded(now);
  if (machine_->aquariumBegun()) controls_.aquariumBegun(now);
  // Stays set across updates until pictureShown clears it, so a change is not lost before it is
  // drawn.
  if (platform_.setText(controls_.messages().blocks(now))) textChanged_ = true;
  setDisplayKeptOn(keepDisplayOn(rules_, machine_->pausedAt().has_value(), machine_->programEnded()));
}

void WindowCore::setDisplayKeptOn(bool on) {
  if (on == displayKeptOn_) return;
  displayKeptOn_ = on;
  platform_.keepDisplayOn(on);
}

// The title as it should read now; set only when it changes.
void WindowCore::updateTitle(Clock::time_point now) {
  if (machine_ == nullptr) return;
  // Comes before the title is read, since a pause told here changes that text.
  controls_.pauseShown(machine_->pausedAt(), takenNumber_, now);
  const std::string text = controls_.title(now);
  if (text == shownTitle_) return;
  shownTitle_ = text;
  if (rules_.titled) platform_.setTitle(text);
}

int WindowCore::finish(LiveMachine& machine) {
  // The machine's thread uses the outputs while it runs, so it must have ended before they are
  // finished.
  const int code = machine.join();
  setDisplayKeptOn(false);
  return exitCodeOfRun(outputs_.finish(), code, rules_.sigtermIsSuccess);
}

}  // namespace host
