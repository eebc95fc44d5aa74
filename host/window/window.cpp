#include "host/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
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
#include "host/live/live_machine.h"
#include "host/live/window_core.h"
#include "host/options/options.h"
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

constexpr int EVENT_WAIT_MS = int(EVENT_WAIT.count());
// How long a window manager may take to frame the window once it is shown.
constexpr std::chrono::seconds FRAME_WAIT{2};

class Window : private WindowPlatform {
 public:
  Window(const Options& options, const SaverTarget& saver, Clock::time_point processStart)
      : core_(options, saver.mode, *this), processStart_(processStart) {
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
    if (const int code = core_.startOutputs(); code != 0) return code;
    LiveMachine machine(options_, core_.outputs(), [this] {
      {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
      }
      wake_.notify_one();
    });
    machine_ = &machine;
    core_.setMachine(&machine);
    if (presenter_->waitsForDisplay()) {
      // The machine keeps its own time while presenting waits for the display:
      // on this thread, each wait would make the next frame start late.
      machine.start();
      loop();
    } else {
      // One thread: between frames the window shows the last one and handles its events.
      machine.runHere([this](Clock::time_point until) { idle(until); });
    }
    const int code = core_.finish(machine);
    if (options_.stats) stats_.print(machine.stats(), processStart_, presenter_->name());
    core_.setMachine(nullptr);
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
    const std::string error = core_.outputs().finish();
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
    presenter_->setLook(core_.look());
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
    presenter_->setLook(core_.look());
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
    if (stats_.presentedFrames() == 0 || exposed_ || core_.wantsPicture() || machine_->pausedAt() ||
        displaySlots_.due(Clock::now() - processStart_))
      show();  // a frame the display cannot show leaves its changes to the next
    handleEvents();
    // A long wait (a paused picture) is cut into short sleeps, between which
    // events are handled. Not SDL's wait for events: it wakes itself by
    // sending an event to the window over a second connection of its own,
    // which the X server may take only after this connection has destroyed
    // the window at the end of the run; that error would end the process.
    std::this_thread::sleep_until(std::min(until, Clock::now() + std::chrono::milliseconds(EVENT_WAIT_MS)));
  }

  void handleEvents() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
    fitFrame();
    core_.update(Clock::now());
    if (!rules_.ownsWindow && foreignWindowGone()) machine_->stop(0);
    core_.noticeSignal();
  }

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
                                           everything || core_.wantsPicture());
    const bool ok = updateOk_;
    if (!updated) {
      if (exposed_ && stats_.presentedFrames() > 0) presenter_->present();
      exposed_ = false;
      return;
    }
    core_.saveScreenshot();
    if (!ok) {
      // Tried again with each frame; said once, so that a window that shows
      // nothing is never a silent one. A window of its own that cannot draw
      // even its first picture ends: it would run unseen.
      const bool first = stats_.presentedFrames() == 0 && rules_.ownsWindow;
      if (!drawFailed_)
        std::fprintf(stderr, "fishtank: cannot draw the picture: %s%s\n", SDL_GetError(),
                     first ? "; use --headless to run without a window" : "");
      drawFailed_ = true;
      if (first) machine_->stop(EXIT_NO_DISPLAY);
      return;
    }
    // Only now, at its size and with its first picture; another's window is
    // its owner's to show.
    if (stats_.presentedFrames() == 0 && rules_.ownsWindow) SDL_ShowWindow(window_);
    if (stats_.presentedFrames() == 0) shownAt_ = Clock::now();
    core_.pictureShown(Clock::now());
    stats_.presented(Clock::now());
    presenter_->present();
    exposed_ = false;
    core_.updateTitle(Clock::now());
  }

  // While the machine waits: the presenter takes the picture in.
  void takeIn(const FrameView& frame, bool everything) {
    updateOk_ = presenter_->update(frame, everything);
    stats_.takenIn(frame);
    core_.takeIn(frame);
  }

  // --- what only this window does, for the core ---

  void toggleFullscreen() override {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void setTitle(const std::string& text) override { SDL_SetWindowTitle(window_, text.c_str()); }
  // SDL asks the desktop's screen-saver service (and X's own screensaver)
  // not to blank, as fishtank (connectDisplay names it).
  void keepDisplayOn(bool on) override { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); }

  void drawNewLook(const Look& look) override {
    presenter_->setLook(look);
    exposed_ = true;
  }

  bool setText(std::span<const TextBlock> blocks) override { return presenter_->setText(blocks); }

  // Where screenshots go; the current directory named in full, so that a
  // message says where.
  std::string screenshotDirectory() override {
    std::string dir = host::screenshotDirectory();
    std::error_code e;
    if (const std::filesystem::path here = std::filesystem::current_path(e); dir == "." && !e) dir = here.string();
    return dir;
  }

  Rect windowArea() override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {0, 0, w, h};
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
      case SDL_KEYUP: key(e.key); break;
      case SDL_MOUSEBUTTONDOWN: core_.clicked(); break;
      case SDL_MOUSEMOTION: core_.pointerMoved(e.motion.x, e.motion.y); break;
      default: break;
    }
  }

  // A key that is neither the PC keyboard's nor one of the window's does
  // nothing.
  void key(const SDL_KeyboardEvent& k) {
    const std::optional<ScanCode> code = scanCodeOf(k.keysym.scancode);
    const KeyModifiers held{(k.keysym.mod & KMOD_ALT) != 0, (k.keysym.mod & KMOD_SHIFT) != 0,
                            (k.keysym.mod & KMOD_CTRL) != 0};
    if (code) core_.key(*code, k.type == SDL_KEYDOWN, k.repeat != 0, held);
  }

  // What every window does alike; set up before the machine starts.
  WindowCore core_;
  const Options& options_ = core_.options();
  const SaverRules& rules_ = core_.rules();
  const Clock::time_point processStart_;

  // The machine's thread, through the machine's frameReady, wakes the loop;
  // wakeMutex_ guards woken_.
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool woken_ = false;

  // The rest is this thread's, the one that runs run(): SDL's, and the
  // machine's too when the machine runs here. takeIn() runs on it with the
  // machine's lock held.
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
  // The picture: shown again when exposed, taken in.
  bool exposed_ = false;
  bool updateOk_ = false;
  bool drawFailed_ = false;  // and said so
};

}  // namespace

int runWindow(const Options& options, Clock::time_point processStart) {
  const SaverTarget saver = saverTarget(options);
  if (!saver.error.empty()) {
    std::fprintf(stderr, "fishtank: %s\n", saver.error.c_str());
    return EXIT_USAGE;
  }
  Window window(options, saver, processStart);
  return window.run();
}

}  // namespace host
