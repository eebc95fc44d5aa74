// fishtank in a browser page: the machine runs on the page's thread and
// yields to the browser between display frames; each refresh of the display
// shows the newest frame that is due by then.
#include <emscripten.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/page_query.h"
#include "host/options/window_key_table.h"
#include "host/picture/pixel_digest.h"
#include "host/picture/scaling.h"
#include "host/process/about.h"
#include "host/run/aquarium_start.h"
#include "host/run/host_keys.h"
#include "host/run/key_queue.h"
#include "host/run/keyboard.h"
#include "host/run/refresh_schedule.h"
#include "host/run/run_script.h"
#include "host/run/show_course.h"
#include "host/web/canvas_picture.h"
#include "platform/virtual_pc.h"

namespace {

// --- the page (host/web/page.js) -----------------------------------------
// clang-format off (the bodies are JavaScript)

// The show's clock, in milliseconds, now and at the display's next refresh.
EM_JS(double, pageNow, (), { return fishtankPage.now(); });
EM_ASYNC_JS(double, nextDisplay, (), { return await fishtankPage.nextDisplay(); });
// Never returns: the machine is left where it is.
EM_ASYNC_JS(void, waitForever, (), { await fishtankPage.never(); });
// Canvas pixels a pixel of a frame of this size: across in the high 16 bits, down in the low.
EM_JS(int, canvasScale, (int width, int height), { return fishtankPage.canvasScale(width, height); });
EM_JS(void, showPicture,
      (const uint8_t* pixels, int width, int height, int across, int down, const int* rects, int count, double number),
      { fishtankPage.show(pixels, width, height, across, down, rects, count, number); });
EM_JS(void, startPage, (const char* version), { fishtankPage.started(UTF8ToString(version)); });
// Scaling by its number (host::Scaling), scan lines 0 or 1, the 4:3 picture's size at scale 1.
EM_JS(void, configurePage, (int scaling, int scanlines, int baseWidth, int baseHeight),
      { fishtankPage.configure(scaling, scanlines, baseWidth, baseHeight); });
EM_JS(void, noteProgramEnded, (), { fishtankPage.ended(); });
EM_JS(void, noteAquariumBegins, (double frame), { fishtankPage.aquariumBegins(frame); });
EM_JS(void, showError, (const char* message), { fishtankPage.error(UTF8ToString(message)); });
// clang-format on

host::Pacer::Clock::time_point clockAt(double milliseconds) {
  using namespace std::chrono;
  return host::Pacer::Clock::time_point(
      duration_cast<host::Pacer::Clock::duration>(duration<double, std::milli>(milliseconds)));
}

class BrowserShow : public vpc::FrameObserver {
 public:
  explicit BrowserShow(const host::PageSettings& settings)
      : script_(std::nullopt, settings.keys),
        pauseAt_(settings.pauseAt),
        digestRange_(settings.digestRange),
        schedule_(clockAt(pageNow())) {
    if (settings.digest) digest_.emplace();
  }

  // A key from the page, pressed or released; whether it was taken.
  bool queueKey(std::span<const uint8_t> codes, bool release) { return keys_.push(codes, release); }

  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    // Until this frame's start is due, the display shows what it has.
    using Step = host::RefreshSchedule::Step;
    Step step;
    while ((step = schedule_.frameStarts(pc.now(), pc.frameEnds())) == Step::wait)
      schedule_.refresh(clockAt(nextDisplay()));
    if (pauseAt_ && n > *pauseAt_) {
      show();
      waitForever();
    }
    if (n > 0 && step == Step::showLast) show();
    if (aquarium_.frameBegins(pc)) noteAquariumBegins(double(n));
    script_.frameBegins(pc, n);
    if (const std::optional<uint8_t> key = keys_.pop()) pc.keyboardEvent(*key);
    return vpc::Capture::rendered;
  }

  void frameScanned(const vpc::FrameImage& image) override {
    picture_.frameScanned(image);
    if (!digest_) return;
    digest_->add(image);
    if (digestRange_ && digestRange_->contains(image.number)) frameLines_ += host::PixelDigest::frameLine(image) + "\n";
  }

  // What a headless run with the same digest options prints: each frame's
  // line in the range so far, then the line of every frame so far; empty
  // when the page was not asked for a digest.
  std::string digestText() const {
    if (!digest_ || digest_->frames() == 0) return "";
    return frameLines_ + digest_->line() + "\n";
  }

  // The picture on display again, at the scale the page's layout now asks for.
  void rescale() {
    if (shown_ && picture_.rescale(scaleFor(picture_.width(), picture_.height()))) hand({}, shownNumber_);
  }

 private:
  static host::CanvasScale scaleFor(int width, int height) {
    const int scale = canvasScale(width, height);
    return {scale >> 16, scale & 0xFFFF};
  }

  void show() {
    const std::span<const host::Rect> rects = picture_.update(scaleFor(picture_.width(), picture_.height()));
    shown_ = true;
    shownNumber_ = picture_.newest();
    hand(rects, shownNumber_);
  }

  void hand(std::span<const host::Rect> rects, uint64_t number) {
    static_assert(sizeof(host::Rect) == 4 * sizeof(int));
    const host::CanvasScale scale = picture_.scale();
    showPicture(picture_.pixels().data(), picture_.width(), picture_.height(), scale.across, scale.down,
                reinterpret_cast<const int*>(rects.data()), int(rects.size()), double(number));
  }

  host::RunScript script_;
  host::AquariumStart aquarium_;
  std::optional<uint64_t> pauseAt_;
  std::optional<host::PixelDigest> digest_;
  std::optional<host::FrameRange> digestRange_;
  std::string frameLines_;
  host::RefreshSchedule schedule_;
  host::CanvasPicture picture_;
  bool shown_ = false;
  uint64_t shownNumber_ = 0;
  host::KeyQueue keys_;
};

BrowserShow* g_show = nullptr;
bool g_programEnded = false;
char g_keyName[32] = {};  // KEY_NAME_BYTES in page.js

}  // namespace

// The page writes the key's name (KeyboardEvent.code) here before calling
// fishtank_key.
extern "C" EMSCRIPTEN_KEEPALIVE char* fishtank_key_name() { return g_keyName; }

// A key went down or up; whether the machine takes it (the page then keeps it
// from the browser). Repeats are taken, and dropped, as the window does; a
// key that finds the queue full is not taken.
extern "C" EMSCRIPTEN_KEEPALIVE int fishtank_key(int down, int repeat) {
  g_keyName[sizeof g_keyName - 1] = 0;
  const std::vector<uint8_t> codes = host::setOneCodesForDomKey(g_keyName, down == 0);
  if (codes.empty() || g_show == nullptr || g_programEnded) return 0;
  if (repeat != 0) return 1;
  return g_show->queueKey(codes, down == 0) ? 1 : 0;
}

// What the key named, pressed, does as one of the window's own keys, by its
// name (host::hostKeyName): "pause", ..., "none".
extern "C" EMSCRIPTEN_KEEPALIVE const char* fishtank_host_key(int alt, int shift, int paused) {
  g_keyName[sizeof g_keyName - 1] = 0;
  const std::optional<host::ScanCode> key = host::scanCodeByCode(g_keyName);
  if (!key) return host::hostKeyName(host::HostKey::none);
  return host::hostKeyName(host::hostKey(*key, {alt != 0, shift != 0}, paused != 0));
}

// The page's own keys in words, for its list.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fishtank_key_list() {
  static const std::string list = host::pageKeysList();
  return list.c_str();
}

// The digest lines so far (BrowserShow::digestText), valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fishtank_digest() {
  static std::string text;
  text = g_show != nullptr ? g_show->digestText() : "";
  return text.c_str();
}

// The page's layout changed: the picture on display at the scale it asks for now.
extern "C" EMSCRIPTEN_KEEPALIVE void fishtank_rescale() {
  if (g_show != nullptr) g_show->rescale();
}

int main(int argc, char** argv) {
  startPage(std::string(host::version()).c_str());
  const host::PageSettings settings = host::parsePageQuery(argc > 1 ? argv[1] : "");
  if (!settings.error.empty()) {
    showError(settings.error.c_str());
    return 2;
  }
  configurePage(int(settings.scaling), settings.scanlines ? 1 : 0, host::BASE_WIDTH, host::BASE_HEIGHT);
  BrowserShow show(settings);
  g_show = &show;
  vpc::VirtualPc pc;  // DOS output goes to the virtual screen
  pc.setObserver(&show);
  // The prompt shows the program's last screen, its cursor blinking, for as
  // long as the page is open.
  host::runShow(
      pc, [] { return false; },
      [](int) {
        g_programEnded = true;
        noteProgramEnded();
        return true;
      });
  return 0;
}
