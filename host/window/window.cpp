#include "host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/files/screenshot.h"
#include "host/live/key_route.h"
#include "host/live/live_machine.h"
#include "host/live/window_controls.h"
#include "host/options/options.h"
#include "host/outputs/run_outputs.h"
#include "host/process/signals.h"
#include "host/process/test_deadlines.h"
#include "host/window/gpu_probe.h"
#include "host/window/presenter.h"
#include "host/window/saver_target.h"
#include "host/window/window_display.h"
#include "host/window/window_display_lost.h"
#include "host/window/window_foreign.h"
#include "host/window/window_keys.h"
#include "host/window/window_stats.h"
#include "host/window/window_visual.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// The window's thread wakes at least this often to notice signals and events.
constexpr int EVENT_WAIT_MS = 20;
// How long a window manager may take to frame the window once it is shown.
constexpr std::chrono::seconds FRAME_WAIT{2};
// How far the pointer moves before it ends the fullscreen screensaver: a
// window that appears under the pointer is told where it is, which is no
// motion.
constexpr int SAVER_MOTION = 4;
// How long after its window is shown the fullscreen screensaver takes no
// input, as screen lockers do: the pointer's first reports as the window
// takes the screen, and a hand still on the mouse, do not end it.
constexpr std::chrono::milliseconds SAVER_GRACE{2000};

class Window {
 public:
  Window(const Options& options, const SaverTarget& saver, const SaverRules& rules, Clock::time_point processStart)
      : options_(options), rules_(rules), processStart_(processStart), outputs_(options) {
    if (!rules_.ownsWindow) foreign_ = findForeignWindow(saver.window);
  }

  ~Window() {
    presenter_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  int run() {
    if (std::string e = connectDisplay(); !e.empty()) {
      std::fprintf(stderr, "fishtank: %s; use --headless to run without a window\n", e.c_str());
      return EXIT_NO_DISPLAY;
    }
    if (!foreign_.error.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", foreign_.error.c_str());
      return EXIT_USAGE;
    }
    if (std::string e = rules_.ownsWindow ? open() : adopt(); !e.empty()) {
      if (!rules_.ownsWindow && foreignWindowGone()) return 0;  // its owner ended the run before it began
      std::fprintf(stderr, "fishtank: cannot open a window: %s; use --headless to run without one\n", e.c_str());
      return EXIT_NO_DISPLAY;
    }
    if (std::string e = undrawableVisual(window_); !e.empty()) {
      std::fprintf(stderr, "fishtank: cannot draw: %s; fishtank draws on TrueColor of 15 bits a pixel or more\n",
                   e.c_str());
      return EXIT_NO_DISPLAY;
    }
    onDisplayLost([this] { displayLost(); });
    if (std::string e = outputs_.start(); !e.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", e.c_str());
      return EXIT_USAGE;
    }
    LiveMachine machine(options_, outputs_, [this] {
      {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
      }
      wake_.notify_one();
    });
    machine_ = &machine;
    if (presenter_->waitsForDisplay()) {
      // The machine keeps its own time while presenting waits for the display:
      // on this thread, each wait would make the next frame start late.
      machine.start();
      loop();
    } else {
      // One thread: between frames the window shows the last one and handles its events.
      machine.runHere([this](Clock::time_point until) { idle(until); });
    }
    int code = machine.join();
    const std::string error = outputs_.finish();
    // A signal while the files were being finished ends the run as one during it.
    if (const int s = stopSignal(); s != 0) code = codeForSignal(s);
    if (!error.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", error.c_str());
      code = EXIT_OUTPUT_FAILED;
    }
    if (options_.stats) stats_.print(machine.stats(), processStart_, presenter_->name());
    machine_ = nullptr;
    return code;
  }

 private:
  // The display went away under the window: the run ends there, what it
  // writes is finished, and the process exits with one line.
  [[noreturn]] void displayLost() {
    if (machine_ != nullptr) {
      machine_->stop(EXIT_OUTPUT_FAILED);
      machine_->join();  // the machine's own thread, if it has one
    }
    const std::string error = outputs_.finish();
    std::fprintf(stderr, "fishtank: lost the connection to the display%s%s\n", error.empty() ? "" : "; ",
                 error.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_OUTPUT_FAILED);
  }

  std::string open() {
    SDL_Rect bounds{0, 0, BASE_WIDTH, BASE_HEIGHT};
    SDL_GetDisplayUsableBounds(0, &bounds);
    usable_ = {bounds.x, bounds.y, bounds.w, bounds.h};
    // The window manager's frame is known only once the window is shown.
    const Placement place = placeWindow(usable_, {}, options_.scale);
    if (!place.note.empty()) std::fprintf(stderr, "fishtank: %s\n", place.note.c_str());
    scale_ = place.scale;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen || rules_.coversScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("fishtank", place.x, place.y, BASE_WIDTH * scale_, BASE_HEIGHT * scale_, flags);
    if (window_ == nullptr) return SDL_GetError();
    SDL_SetWindowMinimumSize(window_, BASE_WIDTH / 2, BASE_HEIGHT / 2);
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0) displaySlots_ = DisplaySlots(mode.refresh_rate);
    // A renderer on the GPU, with vsync; else the window's own surface.
    SDL_Renderer* renderer = gpuRenderer(window_);
    presenter_ = renderer != nullptr ? gpuPresenter(renderer) : surfacePresenter(window_);
    presenter_->setLook(controls_.look());
    if (rules_.coversScreen) SDL_ShowCursor(SDL_DISABLE);
    return "";
  }

  // Another program's window, or the root: drawn into as it is, at whatever
  // size it has, through its surface (a GPU renderer would need a window
  // made for it).
  std::string adopt() {
    window_ = adoptForeignWindow(foreign_.id);
    if (window_ == nullptr) return SDL_GetError();
    framed_ = true;
    presenter_ = surfacePresenter(window_);
    presenter_->setLook(controls_.look());
    return "";
  }

  // With the machine on its own thread: shows each frame it offers.
  void loop() {
    while (!machine_->finished()) {
      {
        std::unique_lock lock(wakeMutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(EVENT_WAIT_MS), [this] { return woken_; });
        woken_ = false;
      }
      handleEvents();
      show();
    }
  }

  // With the machine on this thread, while it waits for its next frame:
  // shows the frame just scanned, handles what happened meanwhile, and
  // sleeps. Events wait for the end of a frame, as keys do on the machine.
  void idle(Clock::time_point until) {
    if (stats_.presentedFrames() == 0 || exposed_ || screenshotWanted_ || textChanged_ || machine_->pausedAt() ||
        displaySlots_.due(Clock::now() - processStart_))
      show();  // a frame the display cannot show leaves its changes to the next
    handleEvents();
    if (until - Clock::now() > std::chrono::milliseconds(EVENT_WAIT_MS)) {
      // A long wait (a paused picture): woken by what happens. SDL wakes a
      // wait by sending an event to the window, which for another's window
      // would go to its owner: there the wait is a short sleep.
      SDL_Event e;
      if (!rules_.ownsWindow) {
        std::this_thread::sleep_for(std::chrono::milliseconds(EVENT_WAIT_MS));
      } else if (SDL_WaitEventTimeout(&e, EVENT_WAIT_MS)) {
        handle(e);
      }
      return;
    }
    std::this_thread::sleep_until(until);
  }

  void handleEvents() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
    fitFrame();
    updateTitle();
    updateText();
    if (!rules_.ownsWindow && foreignWindowGone()) machine_->stop(0);
    if (const int s = stopSignal(); s != 0) machine_->stop(codeForSignal(s));
  }

  // The exit code a stop by this signal gives.
  int codeForSignal(int s) const { return rules_.sigtermIsSuccess && s == SIGTERM ? 0 : exitCodeForSignal(s); }

  // Once the window manager has framed the shown window: smaller if the
  // frame does not fit the usable area. A window still unframed a little
  // after it was shown has no frame.
  void fitFrame() {
    if (framed_ || stats_.presentedFrames() == 0) return;
    if (Clock::now() - shownAt_ > FRAME_WAIT) framed_ = true;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    Decorations d;
    if (SDL_GetWindowBordersSize(window_, &d.top, &d.left, &d.bottom, &d.right) != 0) framed_ = true;
    if (framed_ || d.top + d.left + d.bottom + d.right == 0) return;
    framed_ = true;
    const Placement place = placeWindow(usable_, d, scale_);
    if (place.scale == scale_) return;
    if (options_.scale) std::fprintf(stderr, "fishtank: %s\n", place.note.c_str());
    scale_ = place.scale;
    SDL_SetWindowSize(window_, BASE_WIDTH * scale_, BASE_HEIGHT * scale_);
    SDL_SetWindowPosition(window_, place.x, place.y);
  }

  // Takes in the newest picture, if it changed, and shows it.
  void show() {
    const bool everything = presenter_->needsEverything();
    // Small enough a callable to need no allocation.
    const bool updated = machine_->present([this, everything](const FrameView& frame) { takeIn(frame, everything); },
                                           everything || screenshotWanted_ || textChanged_);
    const bool ok = updateOk_;
    if (!updated) {
      if (exposed_ && stats_.presentedFrames() > 0) presenter_->present();
      exposed_ = false;
      return;
    }
    if (screenshotWanted_) {
      screenshotWanted_ = false;
      screenshot(RgbPicture{shotWidth_, shotHeight_, shot_});
      shot_ = {};
    }
    if (!ok) return;
    textChanged_ = false;
    if (stats_.presentedFrames() == 0) {
      // Only now, at its size and with its first picture; another's window
      // is its owner's to show.
      if (rules_.ownsWindow) SDL_ShowWindow(window_);
      shownAt_ = Clock::now();
    }
    stats_.presented(Clock::now());
    if (options_.fps) controls_.frameShown(Clock::now());
    presenter_->present();
    exposed_ = false;
    updateTitle();
  }

  // While the machine waits: the presenter takes the picture in.
  void takeIn(const FrameView& frame, bool everything) {
    updateOk_ = presenter_->update(frame, everything);
    takenNumber_ = frame.number;
    stats_.takenIn(frame);
    if (screenshotWanted_) {
      shot_.assign(frame.rgb.begin(), frame.rgb.end());
      shotWidth_ = frame.width;
      shotHeight_ = frame.height;
    }
  }

  void toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  // Where screenshots go; the current directory named in full, so that a
  // message says where. The 4:3 one at the size of the 4:3 area the window
  // shows.
  void screenshot(const RgbPicture& picture) {
    std::string dir = screenshotDirectory();
    std::error_code e;
    if (const std::filesystem::path here = std::filesystem::current_path(e); dir == "." && !e) dir = here.string();
    int outW = 0, outH = 0;
    SDL_GetWindowSizeInPixels(window_, &outW, &outH);
    const Rect shown = pictureArea(Scaling::sharp, picture.width, picture.height, outW, outH);
    const ScreenshotResult r =
        shown.w > 0 && shown.h > 0 ? saveScreenshot(picture, dir, shown.w, shown.h) : saveScreenshot(picture, dir);
    controls_.screenshotSaved(r, Clock::now());
  }

  void handle(const SDL_Event& e) {
    if (!rules_.ownsWindow && foreignWindowGone(e)) machine_->stop(0);
    switch (e.type) {
      case SDL_QUIT: machine_->stop(0); break;
      case SDL_WINDOWEVENT:
        // A new size is seen by the presenter; either way the picture is shown again.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          exposed_ = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (rules_.keysReachMachine) key(e.key);
        if (inputEnds() && e.type == SDL_KEYDOWN) machine_->stop(0);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (inputEnds()) machine_->stop(0);
        break;
      case SDL_MOUSEMOTION:
        if (rules_.anyInputEnds) pointerMoved(e.motion.x, e.motion.y);
        break;
      default: break;
    }
  }

  // Input ends the run: in a screensaver that any input ends, once the grace
  // after its window was shown is over.
  bool inputEnds() const {
    return rules_.anyInputEnds && stats_.presentedFrames() > 0 && Clock::now() - shownAt_ >= saverGrace_;
  }

  // The last position told before the grace is over is where the pointer
  // was; moving on from it ends the screensaver.
  void pointerMoved(int x, int y) {
    if (!pointer_ || !inputEnds()) pointer_ = SDL_Point{x, y};
    if (std::abs(x - pointer_->x) + std::abs(y - pointer_->y) >= SAVER_MOTION) machine_->stop(0);
  }

  void key(const SDL_KeyboardEvent& k) {
    const SDL_Scancode code = k.keysym.scancode;
    const bool down = k.type == SDL_KEYDOWN;
    const HostKey host = down ? hostKey(code, k.keysym.mod, machine_->pausedAt().has_value()) : HostKey::none;
    const std::vector<uint8_t> codes = setOneCodes(code, !down);
    hostKeyPressed(keyRoute_.key(*machine_, uint32_t(code), down, k.repeat != 0, host, codes));
  }

  void hostKeyPressed(HostKey key) {
    switch (controls_.pressed(key, *machine_, Clock::now())) {
      case WindowControls::WindowDoes::toggleFullscreen: toggleFullscreen(); break;
      case WindowControls::WindowDoes::takeScreenshot: screenshotWanted_ = true; break;  // with the next picture
      case WindowControls::WindowDoes::drawNewLook:
        presenter_->setLook(controls_.look());  // drawn again the new way, even while paused
        exposed_ = true;
        break;
      case WindowControls::WindowDoes::nothing: break;
    }
  }

  // The messages on the picture as they should look now; drawn again when
  // they change. Once the program has ended, its window says how to close it.
  void updateText() {
    if (machine_->programEnded() && rules_.keysReachMachine) controls_.programEnded(Clock::now());
    if (presenter_->setText(controls_.messages().blocks(Clock::now()))) textChanged_ = true;
  }

  // The title as it should read now; set only when it changes.
  void updateTitle() {
    const std::optional<uint64_t> paused = machine_->pausedAt();
    if (!paused || takenNumber_ == *paused) controls_.pauseShown(paused, Clock::now());
    const std::string text = controls_.title(Clock::now());
    if (text == shownTitle_) return;
    shownTitle_ = text;
    if (rules_.titled) SDL_SetWindowTitle(window_, text.c_str());
  }

  // Set before the machine starts, then only read.
  const Options& options_;
  const SaverRules rules_;
  const Clock::time_point processStart_;

  // The machine's thread, through the machine's frameReady, wakes the loop;
  // wakeMutex_ guards woken_.
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool woken_ = false;

  // The rest is this thread's, the one that runs run(): SDL's, and the
  // machine's too when the machine runs here. takeIn() runs on it with the
  // machine's lock held.
  RunOutputs outputs_;
  ForeignWindow foreign_;
  LiveMachine* machine_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  WindowStats stats_;
  DisplaySlots displaySlots_{0};  // the display's rate, when it tells it
  // Where the window goes and at what size.
  Rect usable_;
  int scale_ = 1;
  bool framed_ = false;
  Clock::time_point shownAt_{};
  // The picture: shown again when exposed, taken in, kept for a screenshot.
  bool exposed_ = false;
  bool updateOk_ = false;
  uint64_t takenNumber_ = 0;
  bool screenshotWanted_ = false;
  std::vector<uint32_t> shot_;
  int shotWidth_ = 0, shotHeight_ = 0;
  // What the host keys do, the notes on the picture and in the title; the
  // title last set, and whether the presenter must draw the notes again.
  WindowControls controls_{Look{options_.scaling, options_.scanlines}};
  std::string shownTitle_ = "fishtank";
  bool textChanged_ = false;
  // Input.
  std::optional<SDL_Point> pointer_;  // where the pointer was when the grace ended
  const std::chrono::milliseconds saverGrace_ = testScaled(SAVER_GRACE);
  KeyRoute keyRoute_;
};

}  // namespace

int runWindow(const Options& options, Clock::time_point processStart) {
  const SaverTarget saver = saverTarget(options);
  if (!saver.error.empty()) {
    std::fprintf(stderr, "fishtank: %s\n", saver.error.c_str());
    return EXIT_USAGE;
  }
  const SaverRules rules = saverRules(saver.mode);
  Options run = options;
  if (rules.endsWithShow) run.exitAtEnd = 0;
  Window window(run, saver, rules, processStart);
  return window.run();
}

}  // namespace host
