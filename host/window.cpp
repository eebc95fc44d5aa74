#include "host/window.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "host/live_machine.h"
#include "host/run_outputs.h"
#include "host/screenshot.h"
#include "host/signals.h"
#include "host/surface_rows.h"
#include "host/window_keys.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int BASE_WIDTH = 640;  // the 4:3 picture at scale 1
constexpr int BASE_HEIGHT = 480;
// "Comfortably": the window, with its frame, leaves a tenth of the desktop.
constexpr double DESKTOP_SHARE = 0.9;
// The window's thread wakes at least this often to notice signals and events.
constexpr int EVENT_WAIT_MS = 20;

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

int defaultScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int byWidth = int(usable.w * DESKTOP_SHARE) / BASE_WIDTH;
  const int byHeight = int(usable.h * DESKTOP_SHARE) / BASE_HEIGHT;
  return std::max(1, std::min(byWidth, byHeight));
}

// The largest 4:3 rectangle in the output, centred: the rest is letterbox.
SDL_Rect pictureRect(int outputWidth, int outputHeight) {
  int w = outputWidth, h = outputWidth * 3 / 4;
  if (h > outputHeight) {
    h = outputHeight;
    w = outputHeight * 4 / 3;
  }
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

// Draws frames into the window, in two steps: `update` takes in the
// picture while the machine waits, so it must be quick; `present` then shows
// it, however long the display takes.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual const char* name() const = 0;
  // Takes in what changed in the frame, or all of it; false on failure.
  virtual bool update(const FrameView& frame, bool everything) = 0;
  // Whether the next update must take in everything (a new window size).
  virtual bool needsEverything() const = 0;
  // Shows the picture taken in last, again after an expose.
  virtual void present() = 0;
  // Whether present waits for the display's refresh.
  virtual bool waitsForDisplay() const = 0;
};

// The rows from the first to the last changed one, and the blocks changed
// in any of them; empty when nothing changed.
struct ChangedArea {
  int y0 = 0, y1 = 0;  // [y0, y1)
  BlockMask blocks = 0;
};
ChangedArea changedArea(const FrameView& frame) {
  ChangedArea a{frame.height, 0, 0};
  for (int y = 0; y < frame.height; ++y) {
    const BlockMask m = frame.changed[size_t(y)];
    if (m == 0) continue;
    a.y0 = std::min(a.y0, y);
    a.y1 = y + 1;
    a.blocks |= m;
  }
  return a;
}

// On a GPU: the frame is a texture; each present first enlarges it by whole
// pixels and then smooths it down to the window, which keeps the pixels
// sharp at any size.
class GpuPresenter : public Presenter {
 public:
  explicit GpuPresenter(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    name_ = info.name != nullptr ? info.name : "?";
    sharp_ = SDL_RenderTargetSupported(renderer);
  }
  ~GpuPresenter() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    SDL_DestroyRenderer(renderer_);
  }
  const char* name() const override { return name_.c_str(); }
  bool needsEverything() const override { return texture_ == nullptr; }
  bool waitsForDisplay() const override { return true; }  // vsync

  bool update(const FrameView& frame, bool everything) override {
    if (texture_ == nullptr || frame.width != width_ || frame.height != height_) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
      if (texture_ == nullptr) return false;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      width_ = frame.width;
      height_ = frame.height;
      everything = true;
    }
    if (everything || frame.resized) {
      SDL_UpdateTexture(texture_, nullptr, frame.rgb.data(), frame.width * 4);
      return true;
    }
    // What changed, as one rectangle.
    const ChangedArea a = changedArea(frame);
    if (a.blocks == 0) return true;
    const int bw = frame.width / ROW_BLOCKS;
    const int x0 = std::countr_zero(a.blocks) * bw;
    const int x1 = (64 - std::countl_zero(a.blocks)) * bw;
    const SDL_Rect r{x0, a.y0, x1 - x0, a.y1 - a.y0};
    SDL_UpdateTexture(texture_, &r, frame.rgb.data() + size_t(a.y0) * frame.width + x0, frame.width * 4);
    return true;
  }

  void present() override {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const SDL_Rect dst = pictureRect(ow, oh);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ != nullptr) {
      SDL_Texture* source = sharp_ ? enlarge(dst.w, dst.h) : nullptr;
      SDL_RenderCopy(renderer_, source != nullptr ? source : texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
  }

 private:
  // The frame enlarged by whole multiples to at least w x h, or null when
  // the plain texture will do.
  SDL_Texture* enlarge(int w, int h) {
    const int fx = std::max(1, (w + width_ - 1) / width_), fy = std::max(1, (h + height_ - 1) / height_);
    if (fx * width_ == w && fy * height_ == h) return nullptr;  // exact: nearest is already sharp
    if (enlarged_ == nullptr || enlargedW_ != fx * width_ || enlargedH_ != fy * height_) {
      if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
      enlarged_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, fx * width_, fy * height_);
      if (enlarged_ == nullptr) {
        sharp_ = false;
        return nullptr;
      }
      SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
      enlargedW_ = fx * width_;
      enlargedH_ = fy * height_;
    }
    SDL_SetRenderTarget(renderer_, enlarged_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return enlarged_;
  }

  SDL_Renderer* renderer_;
  std::string name_;
  bool sharp_ = false;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  SDL_Texture* enlarged_ = nullptr;
  int enlargedW_ = 0, enlargedH_ = 0;
};

// Without a GPU: the frame is scaled (nearest pixel) straight into the
// window's shared-memory surface, and only the rows that changed are
// scaled and sent to the display.
class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}
  const char* name() const override { return "surface"; }
  bool waitsForDisplay() const override { return false; }

  bool needsEverything() const override {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface == nullptr || surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_;
  }

  bool update(const FrameView& frame, bool everything) override {
    frame_ = &frame;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    if (everything || needsEverything() || frame.width != width_ || frame.height != height_ || frame.resized) {
      drawAll(surface);
      return true;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    // Each band of window rows that changed is sent as one rectangle around
    // its changed blocks: few requests, and the display copies a little more.
    const int bw = width_ / ROW_BLOCKS;
    int bandStart = 0;
    BlockMask bandBlocks = 0;
    all_ = false;
    for (int dy = 0; dy <= dst_.h; ++dy) {
      const BlockMask mask = dy < dst_.h ? frame.changed[size_t(rowOf_[size_t(dy)])] : BlockMask(0);
      if (mask == 0) {
        if (bandBlocks != 0) addRect(bandBlocks, bw, bandStart, dy);
        bandBlocks = 0;
        continue;
      }
      if (bandBlocks == 0) bandStart = dy;
      bandBlocks |= mask;
      forEachRun(mask, [&](int first, int end) {
        drawRow(surface, dy, firstColumn_[size_t(first * bw)], firstColumn_[size_t(end * bw)]);
      });
    }
    finishRows();
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    frame_ = nullptr;
    return true;
  }

  void present() override {
    if (all_) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rects_.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    }
    rects_.clear();
    all_ = true;  // what an expose needs
  }

 private:
  void drawAll(SDL_Surface* surface) {
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    dst_ = pictureRect(surface->w, surface->h);
    width_ = frame_->width;
    height_ = frame_->height;
    all_ = true;
    rects_.clear();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (width_ <= 0 || dst_.w <= 0 || dst_.h <= 0) return;
    // Source row of each window row; first window column of each source column.
    rowOf_.resize(size_t(dst_.h));
    for (int dy = 0; dy < dst_.h; ++dy) rowOf_[size_t(dy)] = int((int64_t(dy) * 2 + 1) * height_ / (2 * dst_.h));
    columnOf_.resize(size_t(dst_.w));
    for (int dx = 0; dx < dst_.w; ++dx) columnOf_[size_t(dx)] = int((int64_t(dx) * 2 + 1) * width_ / (2 * dst_.w));
    sameColumns_ = dst_.w == width_;
    firstColumn_.assign(size_t(width_) + 1, dst_.w);
    for (int dx = dst_.w - 1; dx >= 0; --dx) firstColumn_[size_t(columnOf_[size_t(dx)])] = dx;
    for (int sx = width_ - 1; sx >= 0; --sx)
      firstColumn_[size_t(sx)] = std::min(firstColumn_[size_t(sx)], firstColumn_[size_t(sx) + 1]);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int dy = 0; dy < dst_.h; ++dy) drawRow(surface, dy, 0, dst_.w);
    finishRows();
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  // The rectangle of window rows [y0, y1) from the first to the last block in mask.
  void addRect(BlockMask mask, int bw, int y0, int y1) {
    const int first = std::countr_zero(mask), end = 64 - std::countl_zero(mask);
    const int x0 = firstColumn_[size_t(first * bw)], x1 = firstColumn_[size_t(end * bw)];
    if (x1 > x0) rects_.push_back({dst_.x + x0, dst_.y + y0, x1 - x0, y1 - y0});
  }

  // Window columns [x0, x1) of picture row dy.
  void drawRow(SDL_Surface* surface, int dy, int x0, int x1) {
    const uint32_t* src = frame_->rgb.data() + size_t(rowOf_[size_t(dy)]) * width_;
    auto* out = reinterpret_cast<uint8_t*>(surface->pixels) + size_t(dst_.y + dy) * surface->pitch;
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF) {
      const std::span<uint32_t> px(reinterpret_cast<uint32_t*>(out) + dst_.x, size_t(dst_.w));
      copyRow({src, size_t(width_)}, sameColumns_ ? std::span<const int>() : columnOf_, f->Amask, px, x0, x1);
      return;
    }
    for (int dx = x0; dx < x1; ++dx) {
      const uint32_t c = src[columnOf_[size_t(dx)]];
      const Uint32 v = SDL_MapRGB(f, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
      std::memcpy(out + size_t(dst_.x + dx) * f->BytesPerPixel, &v, f->BytesPerPixel);
    }
  }

  SDL_Window* window_;
  const FrameView* frame_ = nullptr;  // during an update
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  int width_ = 0, height_ = 0;
  SDL_Rect dst_{};
  std::vector<int> rowOf_, columnOf_, firstColumn_;
  bool sameColumns_ = false;  // one window column for each picture column
  std::vector<SDL_Rect> rects_;
  bool all_ = true;  // the next present sends the whole window
};

// Whether the machine has a graphics device a GPU renderer could use; making
// a renderer only to find it draws on the CPU costs a noticeable part of a
// second at start-up.
bool mayHaveGpu() {
#ifdef __linux__
  std::error_code e;
  for (const char* device : {"/dev/dri", "/dev/nvidiactl"})
    if (std::filesystem::exists(device, e)) return true;
  return false;
#else
  return true;
#endif
}

// Mesa's software rasterisers draw on the CPU, at a far higher cost than
// scaling into the window's surface directly.
bool drawsOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const std::string name = info.name != nullptr ? info.name : "";
  if (name == "software") return true;
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString != nullptr ? getString(GL_RENDERER_NAME) : nullptr;
  if (text == nullptr) return false;
  const std::string gl = reinterpret_cast<const char*>(text);
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (gl.find(soft) != std::string::npos) return true;
  return false;
}

struct Figures {
  uint64_t presented = 0;
  uint64_t changedBlocks = 0;  // over all presented frames
  uint64_t blocks = 0;
  Clock::time_point firstShown{};
};

void printStats(LiveMachine& machine, const Figures& figures, Clock::time_point processStart,
                const std::string& renderer) {
  const PacingStats p = machine.stats();
  const double frames = double(std::max<uint64_t>(p.frames, 1));
  const double meanUs = double(p.lateSum) / frames / 1000.0;
  const double sdUs = std::sqrt(std::max(0.0, double(p.lateSquares) / frames - meanUs * meanUs));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const double wall = secondsOf(Clock::now() - processStart);
  const double startUp = figures.presented > 0 ? secondsOf(figures.firstShown - processStart) * 1000.0 : 0.0;
  std::fprintf(stderr,
               "fishtank: stats: renderer %s; %llu frames started, %llu presented; frame start lateness mean %.0f us,"
               " sd %.0f us, max %.0f us; %.1f %% of the picture changed a frame;"
               " first frame shown %.1f ms after start; CPU %.3f s in %.1f s (%.2f %% of one core)\n",
               renderer.c_str(), static_cast<unsigned long long>(p.frames),
               static_cast<unsigned long long>(figures.presented), meanUs, sdUs, double(p.lateMax) / 1000.0,
               figures.blocks > 0 ? 100.0 * double(figures.changedBlocks) / double(figures.blocks) : 0.0, startUp, cpu,
               wall, wall > 0 ? 100.0 * cpu / wall : 0.0);
}

// Why no window can be shown, or empty once the video system is up. SDL
// falls back to drivers that show nothing; only a driver asked for by name
// (SDL_VIDEODRIVER) may be one of those.
std::string displayProblem() {
  const bool driverNamed = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!driverNamed && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return SDL_GetError();
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (!driverNamed && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
    SDL_Quit();
    return "the only video driver is \"" + driver + "\"";
  }
  return "";
}

class Window {
 public:
  Window(const Options& options, Clock::time_point processStart)
      : options_(options), processStart_(processStart), outputs_(options) {}

  ~Window() {
    presenter_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  int run() {
    if (std::string e = displayProblem(); !e.empty()) {
      std::fprintf(stderr, "fishtank: no display available (%s); use --headless to run without a window\n", e.c_str());
      return EXIT_NO_DISPLAY;
    }
    if (std::string e = open(); !e.empty()) {
      std::fprintf(stderr, "fishtank: cannot open a window: %s; use --headless to run without one\n", e.c_str());
      return EXIT_NO_DISPLAY;
    }
    if (std::string e = outputs_.start(); !e.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", e.c_str());
      return LiveMachine::EXIT_OUTPUT_FAILED;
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
      // The machine keeps its own time while presenting waits for the display.
      machine.start();
      loop();
    } else {
      // One thread: between frames the window shows the last one and handles its events.
      machine.runHere([this](Clock::time_point until) { idle(until); });
    }
    int code = machine.join();
    const std::string error = outputs_.finish();
    if (!error.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", error.c_str());
      code = LiveMachine::EXIT_OUTPUT_FAILED;
    }
    if (options_.stats) printStats(machine, figures_, processStart_, presenter_->name());
    machine_ = nullptr;
    return code;
  }

 private:
  std::string open() {
    const int scale = options_.scale.value_or(defaultScale());
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("fishtank", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, BASE_WIDTH * scale,
                               BASE_HEIGHT * scale, flags);
    if (window_ == nullptr) return SDL_GetError();
    SDL_SetWindowMinimumSize(window_, BASE_WIDTH / 2, BASE_HEIGHT / 2);
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0) displaySlots_ = DisplaySlots(mode.refresh_rate);
    // A renderer on the GPU, with vsync; else the window's own surface. A
    // renderer asked for by name (SDL_RENDER_DRIVER) is taken as it is.
    const bool named = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    SDL_Renderer* renderer = named || mayHaveGpu()
                                 ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                                 : nullptr;
    if (renderer != nullptr && !named && drawsOnCpu(renderer)) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (renderer != nullptr) {
      presenter_ = std::make_unique<GpuPresenter>(renderer);
    } else {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      presenter_ = std::make_unique<SurfacePresenter>(window_);
    }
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
    if (figures_.presented == 0 || exposed_ || screenshotWanted_ || displaySlots_.due(Clock::now() - processStart_))
      show();  // a frame the display cannot show leaves its changes to the next
    handleEvents();
    if (until - Clock::now() > std::chrono::milliseconds(EVENT_WAIT_MS)) {
      // A long wait (a paused picture): woken by what happens.
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, EVENT_WAIT_MS)) handle(e);
      return;
    }
    std::this_thread::sleep_until(until);
  }

  void handleEvents() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
    if (const int s = stopSignal(); s != 0) machine_->stop(exitCodeForSignal(s));
  }

  // Takes in the newest picture, if it changed, and shows it.
  void show() {
    const bool everything = presenter_->needsEverything();
    // Small enough a callable to need no allocation.
    const bool updated = machine_->present([this, everything](const FrameView& frame) { takeIn(frame, everything); },
                                           everything || screenshotWanted_);
    const bool ok = updateOk_;
    const uint64_t number = takenNumber_;
    if (!updated) {
      if (exposed_ && figures_.presented > 0) presenter_->present();
      exposed_ = false;
      return;
    }
    if (screenshotWanted_) {
      screenshotWanted_ = false;
      screenshot(RgbPicture{shotWidth_, shotHeight_, shot_});
      shot_ = {};
    }
    if (!ok) return;
    if (figures_.presented++ == 0) {
      figures_.firstShown = Clock::now();
      // Shown only now, at its size and with its first picture.
      SDL_ShowWindow(window_);
    }
    presenter_->present();
    exposed_ = false;
    if (options_.pauseAt && number == *options_.pauseAt && !pauseReported_) {
      pauseReported_ = true;
      std::fprintf(stderr, "fishtank: paused at frame %llu\n", static_cast<unsigned long long>(number));
    }
  }

  // While the machine waits: the presenter takes the picture in.
  void takeIn(const FrameView& frame, bool everything) {
    updateOk_ = presenter_->update(frame, everything);
    takenNumber_ = frame.number;
    for (const BlockMask m : frame.changed) figures_.changedBlocks += unsigned(std::popcount(m));
    figures_.blocks += frame.changed.size() * ROW_BLOCKS;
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

  void screenshot(const RgbPicture& picture) {
    const ScreenshotResult r = saveScreenshot(picture);
    if (!r.error.empty()) {
      std::fprintf(stderr, "fishtank: %s\n", r.error.c_str());
    } else {
      std::fprintf(stderr, "fishtank: saved %s and %s\n", r.scaledPath.c_str(), r.nativePath.c_str());
    }
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: machine_->stop(0); break;
      case SDL_WINDOWEVENT:
        // A new size is seen by the presenter; either way the picture is shown again.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          exposed_ = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: key(e.key); break;
      default: break;
    }
  }

  void key(const SDL_KeyboardEvent& k) {
    const SDL_Scancode code = k.keysym.scancode;
    const bool down = k.type == SDL_KEYDOWN;
    // The host's own keys never reach the machine, their releases neither.
    const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    const bool hostKey = code == SDL_SCANCODE_F11 || code == SDL_SCANCODE_F12 ||
                         (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER));
    if (down && hostKey) {
      heldHostKeys_.insert(code);
      if (k.repeat) return;
      if (code == SDL_SCANCODE_F12) {
        screenshotWanted_ = true;  // taken with the next picture the machine offers
      } else {
        toggleFullscreen();
      }
      return;
    }
    if (!down && heldHostKeys_.erase(code) > 0) return;
    if (k.repeat) return;
    if (machine_->programEnded()) {
      if (down) machine_->stop(machine_->programCode());  // any key leaves the DOS prompt
      return;
    }
    const std::vector<uint8_t> codes = setOneCodes(code, !down);
    machine_->queueKeys(codes);
  }

  const Options& options_;
  Clock::time_point processStart_;
  RunOutputs outputs_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  LiveMachine* machine_ = nullptr;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  Figures figures_;
  bool exposed_ = false;
  bool screenshotWanted_ = false;
  DisplaySlots displaySlots_{0};  // the display's rate, when it tells it
  bool updateOk_ = false;
  uint64_t takenNumber_ = 0;
  std::vector<uint32_t> shot_;
  int shotWidth_ = 0, shotHeight_ = 0;
  bool pauseReported_ = false;
  std::set<SDL_Scancode> heldHostKeys_;
};

}  // namespace

int runWindow(const Options& options, Clock::time_point processStart) {
  Window window(options, processStart);
  return window.run();
}

}  // namespace host
