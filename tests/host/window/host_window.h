// What the window tests share: an X server of their own, X window dumps,
// the headless frames to compare with, and a fixture that starts the server
// (and a window manager when asked).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/intro.h"
#include "host/files/subprocess.h"
#include "host/live/window_notes.h"
#include "host/picture/picture_text.h"
#include "host_process.h"
#include "platform/virtual_pc.h"
// Last: Xlib's macros must not meet the headers above.
#include "host_x11.h"

namespace host_test {

// An X server of our own, on the first free display, of `depth` bits a pixel.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& size = "1280x1024", int depth = 24) {
    const std::string xvfb = host::findOnPath("Xvfb");
    if (xvfb.empty()) return;
    server_ = std::make_unique<Process>(std::vector<std::string>{
        xvfb, "-displayfd", "1", "-screen", "0", size + "x" + std::to_string(depth), "-nolisten", "tcp"});
    if (!server_->waitForStdout("\n", std::chrono::seconds(30))) return;
    display_ = server_->out().substr(0, server_->out().find('\n'));
    display_.insert(display_.begin(), ':');
  }
  ~VirtualDisplay() {
    if (server_) server_->signal(SIGTERM);
  }
  bool ok() const { return !display_.empty(); }
  const std::string& name() const { return display_; }

 private:
  std::unique_ptr<Process> server_;
  std::string display_;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB
};

inline uint32_t bigEndian(const std::string& d, size_t at) {
  return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
         uint8_t(d[at + 3]);
}

// An X window dump: a big-endian header of 25 words, the window's name, the
// colour map, then the pixels (here 24-bit colour in 32-bit words).
inline Picture parseXwd(const std::string& d) {
  Picture p;
  if (d.size() < 100) return p;
  auto field = [&d](int i) { return bigEndian(d, size_t(i) * 4); };
  const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
  const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
  if (field(1) != 7 || bitsPerPixel != 32) return p;
  const size_t pixels = headerSize + size_t(colours) * 12;
  if (d.size() < pixels + size_t(bytesPerLine) * height) return p;
  // The channel's 8 highest bits, however many it has (10 on a 30-bit display).
  auto channel = [](uint32_t v, uint32_t mask) {
    if (mask == 0) return 0u;
    const int shift = std::countr_zero(mask), bits = std::popcount(mask >> shift);
    const uint32_t c = v >> shift & mask >> shift;
    return bits >= 8 ? c >> (bits - 8) : c << (8 - bits);
  };
  p.width = int(width);
  p.height = int(height);
  p.rgb.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = pixels + size_t(y) * bytesPerLine + size_t(x) * 4;
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) {
        const uint32_t byte = uint8_t(d[at + size_t(k)]);
        v |= byteOrder == 0 ? byte << (8 * k) : byte << (8 * (3 - k));
      }
      p.rgb[size_t(y) * width + x] = channel(v, redMask) << 16 | channel(v, greenMask) << 8 | channel(v, blueMask);
    }
  }
  return p;
}

// Frame n as the headless machine captures it.
inline Picture headlessFrame(uint64_t n) {
  struct Grab : vpc::FrameObserver {
    uint64_t want = 0;
    Picture picture;
    vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t f) override {
      if (f > want) throw vpc::RunStopped{0};
      return f == want ? vpc::Capture::rendered : vpc::Capture::none;
    }
    void frameScanned(const vpc::FrameImage& i) override {
      picture = {i.width, i.height, {i.rgb.begin(), i.rgb.end()}};
    }
  } grab;
  grab.want = n;
  vpc::VirtualPc pc;
  pc.setObserver(&grab);
  pc.run(app::startProgram);
  return grab.picture;
}

inline bool within(const host::Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }
inline bool within(const std::vector<host::Rect>& rs, int x, int y) {
  return std::any_of(rs.begin(), rs.end(), [x, y](const host::Rect& r) { return within(r, x, y); });
}

// Where a window of `width` x `height`, its picture in `area`, may show a
// note of its own over a paused picture: the first hint at the bottom left
// (the widest line there, over the pause's own note, which it may still
// show when the pause is told), and the pause's mark in the top right
// corner once that note has faded.
inline std::vector<host::Rect> notesOver(const host::Rect& area, int width, int height) {
  const int s = host::textScaleForWindow(width, height);
  return {host::drawTextBlock({host::TextBlock::Corner::bottomLeft, {host::FIRST_HINT}, 255}, area, s).where,
          host::drawTextBlock({host::TextBlock::Corner::topRight, {}, 255, true}, area, s).where};
}

// Every window pixel must have the colour of the frame's area under it: each
// channel within what the pixels of that area (and their neighbours, for
// smoothing) span. Returns the share of pixels that do; those in `skip` (a
// message over the picture) count as good.
inline double shareMatching(const Picture& window, const Picture& frame, const std::vector<host::Rect>& skip = {}) {
  uint64_t good = 0;
  for (int y = 0; y < window.height; ++y) {
    const int r0 = std::max(0, y * frame.height / window.height - 1);
    const int r1 = std::min(frame.height - 1, ((y + 1) * frame.height - 1) / window.height + 1);
    for (int x = 0; x < window.width; ++x) {
      const int c0 = std::max(0, x * frame.width / window.width - 1);
      const int c1 = std::min(frame.width - 1, ((x + 1) * frame.width - 1) / window.width + 1);
      int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
          for (int k = 0; k < 3; ++k) {
            const int v = int(frame.rgb[size_t(r) * frame.width + c] >> (16 - 8 * k) & 0xFF);
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
          }
      const uint32_t w = window.rgb[size_t(y) * window.width + x];
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        const int v = int(w >> (16 - 8 * k) & 0xFF);
        inside = inside && v >= lo[k] - 2 && v <= hi[k] + 2;
      }
      good += inside || within(skip, x, y);
    }
  }
  return double(good) / double(window.rgb.size());
}

// Where the window draws a message of these lines at the bottom of the
// picture area, and the window pixels in it of the message's ink.
inline host::Rect messageRect(const std::vector<std::string>& lines, const host::Rect& area) {
  return host::drawTextBlock({host::TextBlock::Corner::bottomLeft, lines, 255}, area).where;
}
inline int64_t inkIn(const Picture& p, const host::Rect& r) {
  int64_t ink = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) ink += p.rgb[size_t(y) * size_t(p.width) + size_t(x)] == host::TEXT_INK;
  return ink;
}

inline double shareNotBlack(const Picture& p) {
  return double(std::count_if(p.rgb.begin(), p.rgb.end(), [](uint32_t c) { return c != 0; })) / double(p.rgb.size());
}

// A window's id as fishtank's --window-id takes it and its messages name it.
inline std::string hexId(::Window w) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(w));
  return text;
}

// The window, once it has shown its first frame.
inline ::Window waitForWindow(XClient& x) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  ::Window w = 0;
  while ((w = x.find("fishtank")) == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return w;
}

class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (host::findOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    display_ = std::make_unique<VirtualDisplay>(screenSize(), screenDepth());
    ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
  }
  virtual std::string screenSize() const { return "1280x1024"; }
  virtual int screenDepth() const { return 24; }
  std::vector<std::string> env() const { return {"DISPLAY=" + display_->name(), "WAYLAND_DISPLAY="}; }
  // What the window shows now; empty when it cannot be read.
  Picture shown(::Window w) const {
    const std::string xwd = host::findOnPath("xwd");
    if (xwd.empty()) return {};
    const auto [code, dump] = runToEnd({xwd, "-silent", "-id", std::to_string(w), "-display", display_->name()});
    return code == 0 ? parseXwd(dump) : Picture{};
  }
  // A window manager on the display, for as long as the test runs; false
  // when none is installed.
  bool startManager() {
    const std::string openbox = host::findOnPath("openbox");
    if (openbox.empty()) return false;
    manager_ =
        std::make_unique<Process>(std::vector<std::string>{openbox, "--sm-disable", "--startup", "echo ready"}, env());
    if (!manager_->waitForStdout("ready", std::chrono::seconds(30))) ADD_FAILURE() << "openbox did not start";
    return true;
  }
  void TearDown() override {
    if (manager_) manager_->signal(SIGTERM);
  }
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<Process> manager_;
};

}  // namespace host_test
