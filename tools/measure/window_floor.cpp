// The least a window of fishtank's kind can cost on this machine: an SDL
// window that wakes at the display frame rate, handles its events and shows
// changed pixels each frame, through the same software surface fishtank uses
// without a GPU. Measured beside fishtank on the same machine, it separates
// fishtank's own work from what the machine charges for waking up and what
// SDL and the display server cost. tools/measure/window_cpu.sh runs both.
//
//   window_floor [sleep|events|strip|shm|full|changes|exact|present] [SCALE|WIDTHxHEIGHT]
//
//   sleep    the window open, nothing done at the wake-ups
//   events   the window's events handled at each wake-up
//   strip    and a 640x20 strip redrawn and shown each frame (the default),
//            through SDL's window surface, which waits for the display server
//            after each update: two wake-ups a frame
//   shm      the same strip sent as fishtank's window sends its pictures
//            (host/window/window_pixels.h), without that wait: one wake-up
//   full     and the whole 640x480 window redrawn and shown each frame
//   changes  the rectangles fishtank's window sends for each frame of the
//            show (worked out before the window opens, from a headless run
//            of the machine), each of their pixels written and sent as shm
//            sends its strip: what any window showing these frames must do
//   exact    the same for rectangles of exactly the window pixels that
//            changed: each run of them in a row, continued down the rows
//            below while the same run changes there (the least a window
//            sends, in many more requests)
//   present  fishtank's own presenter (host/window/presenter.h) taking in
//            each frame's changes as the machine scanned them, over one
//            picture of the aquarium: the window without the machine and its
//            scan-out
//
// SCALE (1 to 4, default 1) makes the window that many times 640x480, as
// fishtank's --scale does; WIDTHxHEIGHT that size, as a fullscreen window
// of a screen of that size (the picture in its 4:3 area). It runs until the window is closed or it gets
// SIGINT or SIGTERM.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/intro.h"
#include "host/picture/scaling.h"
#include "host/window/presenter.h"
#include "host/window/window_pixels.h"
#include "platform/virtual_pc.h"

namespace {

enum class Work { sleep, events, strip, shm, full, changes, exact, present };

volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

bool parse(const std::string& a, Work& work) {
  constexpr std::pair<const char*, Work> NAMES[] = {
      {"sleep", Work::sleep}, {"events", Work::events},   {"strip", Work::strip}, {"shm", Work::shm},
      {"full", Work::full},   {"changes", Work::changes}, {"exact", Work::exact}, {"present", Work::present},
  };
  for (const auto& [name, w] : NAMES)
    if (a == name) {
      work = w;
      return true;
    }
  return false;
}

// The window's size from "2" (twice 640x480) or "1920x1080"; false for
// anything else.
bool windowSize(const std::string& a, int& w, int& h) {
  if (a.size() == 1 && a[0] >= '1' && a[0] <= '4') {
    w = 640 * (a[0] - '0');
    h = 480 * (a[0] - '0');
    return true;
  }
  int x = 0, y = 0;
  char end = 0;
  if (std::sscanf(a.c_str(), "%dx%d%c", &x, &y, &end) != 2 || x < 320 || y < 200 || x > 7680 || y > 4320) return false;
  w = x;
  h = y;
  return true;
}

// Fills rows [0, rows) of the surface with a colour that changes every frame.
void paint(SDL_Surface* surface, int rows, uint32_t frame) {
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (int y = 0; y < rows && y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) row[x] = (frame * 2654435761u + uint32_t(x)) & 0xFFFFFF;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// Writes every pixel of the rectangles, in a colour that changes every frame.
void paint(SDL_Surface* surface, std::span<const SDL_Rect> rects, uint32_t frame) {
  const uint32_t colour = (frame * 2654435761u) & 0xFFFFFF;
  for (const SDL_Rect& r : rects)
    for (int y = r.y; y < r.y + r.h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch);
      std::fill(row + r.x, row + r.x + r.w, colour);
    }
}

// Runs [first, end) of window pixels along a row.
struct Run {
  int first = 0, end = 0;
};

// The window rectangles a row of runs at a time: a run that the row before
// had too continues its rectangle.
class RunRects {
 public:
  void addRow(const std::vector<Run>& runs) {
    next_.clear();
    for (const Run& r : runs) {
      auto same = std::find_if(open_.begin(), open_.end(),
                               [&](const SDL_Rect& o) { return o.x == r.first && o.x + o.w == r.end; });
      if (same != open_.end()) {
        ++same->h;
        next_.push_back(*same);
        same->w = 0;  // taken
      } else {
        next_.push_back({r.first, row_, r.end - r.first, 1});
      }
    }
    for (const SDL_Rect& o : open_)
      if (o.w > 0) done.push_back(o);
    open_.swap(next_);
    ++row_;
  }
  std::vector<SDL_Rect>& end() {
    done.insert(done.end(), open_.begin(), open_.end());
    return done;
  }
  std::vector<SDL_Rect> done;

 private:
  int row_ = 0;
  std::vector<SDL_Rect> open_, next_;
};

// The show's first frames as the window's machine scans them: which blocks
// of each line changed from the frame before, and the last picture; for
// `exact`, the window pixels that changed at a window of w x h.
struct ScannedShow : vpc::FrameObserver {
  static constexpr uint64_t FRAMES = 90 * 70;  // longer than tools/measure/window_cpu.sh measures
  static constexpr uint64_t LOOP_FROM = 450;   // where a longer run goes on: the aquarium
  std::vector<std::vector<host::BlockMask>> changed;
  std::vector<uint32_t> picture;
  int width = 0, height = 0;
  bool exact = false;
  int windowW = 0, windowH = 0;
  std::vector<std::vector<SDL_Rect>> exactRects;

  vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t n) override {
    if (n == FRAMES) throw vpc::RunStopped{0};
    return vpc::Capture::rendered;
  }
  void frameScanned(const vpc::FrameImage& image) override {
    changed.emplace_back(image.changedBlocks.begin(), image.changedBlocks.end());
    if (!image.changesKnown) std::fill(changed.back().begin(), changed.back().end(), host::ALL_CHANGED);
    if (exact) exactRects.push_back(changedPixels(image));
    picture.assign(image.rgb.begin(), image.rgb.end());
    width = image.width;
    height = image.height;
  }
  host::FrameView view(uint64_t frame) const {
    const uint64_t n = frame < FRAMES ? frame : LOOP_FROM + (frame - LOOP_FROM) % (FRAMES - LOOP_FROM);
    return {n, width, height, picture, changed[size_t(n)], false};
  }

 private:
  // The window runs of each picture row's changed pixels, from the window
  // columns that take from each picture column.
  std::vector<SDL_Rect> changedPixels(const vpc::FrameImage& image) {
    const int w = image.width, h = image.height;
    if (picture.size() != image.rgb.size()) return {SDL_Rect{0, 0, windowW, windowH}};
    if (rows_.empty()) {
      rows_ = host::scaleTaps(host::Scaling::sharp, h, windowH);
      spans_ = host::columnSpans(host::scaleTaps(host::Scaling::sharp, w, windowW), w);
    }
    std::vector<std::vector<bool>> differs(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      const uint32_t* a = image.rgb.data() + size_t(y) * w;
      const uint32_t* b = picture.data() + size_t(y) * w;
      if (std::equal(a, a + w, b)) continue;
      differs[size_t(y)].resize(size_t(w));
      for (int x = 0; x < w; ++x) differs[size_t(y)][size_t(x)] = a[x] != b[x];
    }
    RunRects rects;
    std::vector<Run> runs;
    for (int y = 0; y < windowH; ++y) {
      runs.clear();
      const host::Tap& t = rows_[size_t(y)];
      const auto& first = differs[size_t(t.first)];
      const auto& second = differs[size_t(t.weight == 0 ? t.first : t.second)];
      for (int x = 0; x < w; ++x) {
        if (!((!first.empty() && first[size_t(x)]) || (!second.empty() && second[size_t(x)]))) continue;
        const int from = spans_.startOf[size_t(x)], to = spans_.endOf[size_t(x) + 1];
        if (!runs.empty() && runs.back().end >= from)
          runs.back().end = std::max(runs.back().end, to);
        else
          runs.push_back({from, to});
      }
      rects.addRow(runs);
    }
    return std::move(rects.end());
  }

  std::vector<host::Tap> rows_;
  host::ColumnSpans spans_;  // the window columns that take from each picture column, as the presenter's
};

ScannedShow scanShow(bool exact, int windowW, int windowH) {
  ScannedShow show;
  show.exact = exact;
  show.windowW = windowW;
  show.windowH = windowH;
  vpc::MachineConfig config;
  config.redirectedStdout = [](std::span<const uint8_t>) {};
  vpc::VirtualPc pc(config);
  pc.setObserver(&show);
  pc.run(app::startProgram);
  return show;
}

// The window's pixels as the presenter leaves them, and the rectangles it
// asks to send, kept instead of sent.
class KeptRects : public host::WindowPixels {
 public:
  explicit KeptRects(host::WindowPixels& pixels) : pixels_(pixels) {}
  SDL_Surface* surface() override { return pixels_.surface(); }
  void show() override {
    const SDL_Surface* s = pixels_.surface();
    rects.assign(1, SDL_Rect{0, 0, s->w, s->h});
  }
  void show(std::span<const SDL_Rect> r) override { rects.assign(r.begin(), r.end()); }
  std::vector<SDL_Rect> rects;

 private:
  host::WindowPixels& pixels_;
};

// The rectangles fishtank's window sends for each frame of the show.
std::vector<std::vector<SDL_Rect>> sentRects(const ScannedShow& show, host::WindowPixels& pixels) {
  auto kept = std::make_unique<KeptRects>(pixels);
  KeptRects& rects = *kept;
  const auto presenter = host::surfacePresenter(std::move(kept));
  presenter->setLook({});
  std::vector<std::vector<SDL_Rect>> sent;
  for (uint64_t n = 0; n < ScannedShow::FRAMES; ++n) {
    presenter->update(show.view(n), false);
    rects.rects.clear();
    presenter->present();
    sent.push_back(rects.rects);
  }
  return sent;
}

}  // namespace

int main(int argc, char** argv) {
  Work work = Work::strip;
  int windowW = 640, windowH = 480;
  const bool sizeOk = argc < 3 || windowSize(argv[2], windowW, windowH);
  if (argc > 3 || (argc >= 2 && !parse(argv[1], work)) || !sizeOk) {
    std::fprintf(stderr,
                 "usage: window_floor [sleep|events|strip|shm|full|changes|exact|present] [SCALE|WIDTHxHEIGHT]\n");
    return 2;
  }
  // Without one, SDL falls back to a driver that shows nothing, and there
  // would be nothing to measure.
  if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0') {
    std::fprintf(stderr, "window_floor: no display: DISPLAY is not set\n");
    return 1;
  }
  ScannedShow show;
  if (work == Work::changes || work == Work::exact || work == Work::present)
    show = scanShow(work == Work::exact, windowW, windowH);
  // Our own handlers: SDL's would need its events pumped to be seen.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_floor: no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the surface path, as fishtank takes without a GPU
  SDL_Window* window =
      SDL_CreateWindow("window_floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, windowW, windowH, 0);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    std::fprintf(stderr, "window_floor: no window: %s\n", SDL_GetError());
    return 1;
  }
  std::unique_ptr<host::WindowPixels> pixels;
  if (work == Work::shm || work == Work::changes || work == Work::exact) pixels = host::windowPixels(window);
  std::vector<std::vector<SDL_Rect>> rects;
  if (work == Work::changes) {
    if (pixels->surface() == nullptr) {
      std::fprintf(stderr, "window_floor: no window surface: %s\n", SDL_GetError());
      return 1;
    }
    rects = sentRects(show, *pixels);
  }
  if (work == Work::exact) rects = std::move(show.exactRects);
  if (!rects.empty()) {
    double count = 0, area = 0;
    for (size_t n = ScannedShow::LOOP_FROM; n < rects.size(); ++n)
      for (const SDL_Rect& r : rects[n]) {
        count += 1;
        area += double(r.w) * r.h;
      }
    const double frames = double(rects.size() - ScannedShow::LOOP_FROM);
    std::fprintf(stderr, "window_floor: the aquarium sends %.1f rectangles, %.0f pixels a frame\n", count / frames,
                 area / frames);
  }
  std::unique_ptr<host::Presenter> presenter;
  if (work == Work::present) {
    presenter = host::surfacePresenter(window);
    presenter->setLook({});
  }
  // 25.175 MHz / (800 x 449) dots: the display frame rate of mode 0x13.
  const auto period = std::chrono::nanoseconds(int64_t(800) * 449 * 1'000'000'000 / 25'175'000);
  auto next = std::chrono::steady_clock::now();
  for (uint32_t frame = 0; stopRequested == 0; ++frame) {
    next += period;
    std::this_thread::sleep_until(next);
    if (work == Work::sleep) continue;
    SDL_PumpEvents();
    SDL_Event e;
    bool quit = false;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) quit = quit || e.type == SDL_QUIT;
    if (quit) break;
    if (work == Work::events) continue;
    if (presenter) {
      if (presenter->update(show.view(frame), false)) presenter->present();
      continue;
    }
    SDL_Surface* surface = pixels ? pixels->surface() : SDL_GetWindowSurface(window);
    if (surface == nullptr) continue;
    const SDL_Rect strip{0, 0, surface->w, 20};
    if (!rects.empty()) {
      const std::vector<SDL_Rect>& sent = rects[size_t(show.view(frame).number)];
      paint(surface, sent, frame);
      pixels->show(sent);
    } else if (pixels) {
      paint(surface, 20, frame);
      pixels->show(std::span<const SDL_Rect>(&strip, 1));
    } else if (work == Work::full) {
      paint(surface, surface->h, frame);
      SDL_UpdateWindowSurface(window);
    } else {
      paint(surface, 20, frame);
      SDL_UpdateWindowSurfaceRects(window, &strip, 1);
    }
  }
  presenter.reset();
  pixels.reset();
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
