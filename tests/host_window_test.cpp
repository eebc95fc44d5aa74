// The real window under a virtual X server: it shows the frames the headless
// run captures, at 4:3, and it starts, stops and fails as it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/intro.h"
#include "host_process.h"
#include "platform/virtual_pc.h"
// Last: Xlib's macros must not meet the headers above.
#include "host_x11.h"

namespace {

namespace fs = std::filesystem;
using host_test::Process;

// An X server of our own, on the first free display.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& size = "1280x1024") {
    const std::string xvfb = host::findOnPath("Xvfb");
    if (xvfb.empty()) return;
    server_ = std::make_unique<Process>(
        std::vector<std::string>{xvfb, "-displayfd", "1", "-screen", "0", size + "x24", "-nolisten", "tcp"});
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

uint32_t bigEndian(const std::string& d, size_t at) {
  return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
         uint8_t(d[at + 3]);
}

// An X window dump: a big-endian header of 25 words, the window's name, the
// colour map, then the pixels (here 24-bit colour in 32-bit words).
Picture parseXwd(const std::string& d) {
  Picture p;
  if (d.size() < 100) return p;
  auto field = [&d](int i) { return bigEndian(d, size_t(i) * 4); };
  const uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  const uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
  const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colours = field(19);
  if (field(1) != 7 || bitsPerPixel != 32) return p;
  const size_t pixels = headerSize + size_t(colours) * 12;
  if (d.size() < pixels + size_t(bytesPerLine) * height) return p;
  auto channel = [](uint32_t v, uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return (v >> shift) & 0xFF;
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
Picture headlessFrame(uint64_t n) {
  struct Grab : vpc::FrameObserver {
    uint64_t want = 0;
    Picture picture;
    vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t f) override {
      if (f > want) throw vpc::RunStopped{0};
      return f == want ? vpc::Capture::rendered : vpc::Capture::none;
    }
    void frameScanned(const vpc::FrameImage& i) override { picture = {i.width, i.height, i.rgb}; }
  } grab;
  grab.want = n;
  vpc::VirtualPc pc;
  pc.setObserver(&grab);
  pc.run(app::startProgram);
  return grab.picture;
}

// Every window pixel must have the colour of the frame's area under it: each
// channel within what the pixels of that area (and their neighbours, for
// smoothing) span. Returns the share of pixels that do.
double shareMatching(const Picture& window, const Picture& frame) {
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
      good += inside;
    }
  }
  return double(good) / double(window.rgb.size());
}

double shareNotBlack(const Picture& p) {
  return double(std::count_if(p.rgb.begin(), p.rgb.end(), [](uint32_t c) { return c != 0; })) / double(p.rgb.size());
}

// The window, once it has shown its first frame.
::Window waitForWindow(host_test::XClient& x) {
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
    display_ = std::make_unique<VirtualDisplay>(screenSize());
    ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
  }
  virtual std::string screenSize() const { return "1280x1024"; }
  std::vector<std::string> env() const { return {"DISPLAY=" + display_->name(), "WAYLAND_DISPLAY="}; }
  // What the window shows now; empty when it cannot be read.
  Picture shown(::Window w) const {
    const std::string xwd = host::findOnPath("xwd");
    if (xwd.empty()) return {};
    const auto [code, dump] =
        host_test::runToEnd({xwd, "-silent", "-id", std::to_string(w), "-display", display_->name()});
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

TEST_F(HostWindow, ShowsTheHeadlessFramesAtFourToThree) {
  ASSERT_FALSE(host::findOnPath("xwd").empty()) << "xwd is not installed";
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  // A frame of the opening page and one of the aquarium, the aquarium twice
  // as large, and through an SDL renderer (the GPU path, drawn here by SDL's
  // software renderer), whose machine runs on a thread of its own.
  const struct {
    uint64_t frame;
    int scale;
    const char* renderer;
  } cases[] = {{200, 1, ""}, {520, 1, ""}, {520, 2, ""}, {520, 1, "software"}};
  for (const auto& [frame, scale, renderer] : cases) {
    const Picture expected = headlessFrame(frame);
    ASSERT_EQ(expected.width, 640);
    ASSERT_GT(shareNotBlack(expected), 0.05) << "frame " << frame << " shows too little to compare";

    std::vector<std::string> environment = env();
    if (*renderer != 0) environment.push_back(std::string("SDL_RENDER_DRIVER=") + renderer);
    Process window({FISHTANK_BINARY, "--scale", std::to_string(scale), "--pause-at", std::to_string(frame)},
                   environment);
    ASSERT_TRUE(window.started());
    ASSERT_TRUE(window.waitForStderr("paused at frame " + std::to_string(frame), std::chrono::seconds(120)))
        << window.err();
    const Picture shown = this->shown(waitForWindow(x));
    EXPECT_EQ(shown.width, 640 * scale);
    EXPECT_EQ(shown.height, 480 * scale) << "640x400 is shown at 4:3";
    if (shown.width != 640 * scale || shown.height != 480 * scale) continue;
    EXPECT_GT(shareMatching(shown, expected), 0.999) << "frame " << frame << " at scale " << scale << " " << renderer;
    EXPECT_LT(shareMatching(shown, headlessFrame(frame + 40)), 0.99) << "the comparison tells frames apart";

    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(), 143);
  }
}

TEST_F(HostWindow, SignalsEndTheWindowWithTheirCodes) {
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
    Process window({FISHTANK_BINARY, "--scale", "1", "--pause-at", "5"}, env());
    ASSERT_TRUE(window.waitForStderr("paused at frame 5", std::chrono::seconds(60))) << window.err();
    window.signal(s);
    EXPECT_EQ(window.wait(), 128 + s);
    EXPECT_TRUE(window.ending().exited) << "killed by signal " << s << " instead of ending the run";
  }
}

TEST_F(HostWindow, RecordingFromTheWindowIsFinishedWhenTheRunIsCut) {
  if (host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = host_test::makeTempDir("fishtank-window");
  ASSERT_FALSE(dir.empty());
  const fs::path video = dir / "live.mkv";
  Process window({FISHTANK_BINARY, "--scale", "1", "--record", video.string(), "--pause-at", "150"}, env());
  ASSERT_TRUE(window.waitForStderr("paused at frame 150", std::chrono::seconds(60))) << window.err();
  window.signal(SIGINT);
  EXPECT_EQ(window.wait(), 130) << window.err();
  const auto [code, packets] =
      host_test::runToEnd({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                           "stream=nb_read_packets", "-of", "csv=p=0", video.string()});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::atoi(packets.c_str()), 151) << "frames 0 to 150, every one";
  fs::remove_all(dir);
}

TEST_F(HostWindow, TheEndOfTheProgramKeepsTheWindowUnlessAskedToClose) {
  // A refused display ends the program at once, with code 1.
  Process closing({FISHTANK_BINARY, "--scale", "1", "--display-code", "6", "--exit-at-end"}, env());
  EXPECT_EQ(closing.wait(), 1);
  EXPECT_EQ(closing.out(), "") << "in the window DOS prints on the virtual screen, whatever stdout is";

  // Without --exit-at-end the window goes on showing the DOS prompt.
  Process staying({FISHTANK_BINARY, "--scale", "1", "--display-code", "6", "--pause-at", "100"}, env());
  EXPECT_TRUE(staying.waitForStderr("paused at frame 100", std::chrono::seconds(60))) << staying.err();
  staying.signal(SIGTERM);
  EXPECT_EQ(staying.wait(), 143);
}

TEST_F(HostWindow, ClosingTheWindowEndsTheRunWithZero) {
  Process window({FISHTANK_BINARY, "--scale", "1", "--pause-at", "30"}, env());
  ASSERT_TRUE(window.waitForStderr("paused at frame 30", std::chrono::seconds(60))) << window.err();
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = waitForWindow(x);
  ASSERT_NE(w, 0u);
  x.close(w);
  EXPECT_EQ(window.wait(), 0) << window.err();
}

// Esc, held from the opening page on, reaches the keyboard port: the
// aquarium ends after its first frame and the show runs to its end.
TEST_F(HostWindow, EscFromTheHostKeyboardEndsTheAquarium) {
  Process window({FISHTANK_BINARY, "--scale", "1", "--exit-at-end", "--dos-output", "stdout"}, env());
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = waitForWindow(x);
  ASSERT_NE(w, 0u);
  x.key(w, XK_Escape, true);
  EXPECT_EQ(window.wait(std::chrono::seconds(120)), 0) << window.err();
  EXPECT_NE(window.out().find("CREDITS"), std::string::npos);
}

TEST_F(HostWindow, AKeyAfterTheEndLeavesWithTheProgramsCode) {
  Process window({FISHTANK_BINARY, "--scale", "1", "--display-code", "6"}, env());
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = waitForWindow(x);
  ASSERT_NE(w, 0u);
  // Until the program has ended, keys go to the machine; after, one ends the run.
  std::atomic<int> code{-1};
  std::thread pressing([&] {
    for (int i = 0; i < 300 && code.load() < 0; ++i) {
      x.key(w, XK_space, true);
      x.key(w, XK_space, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  code = window.wait(std::chrono::seconds(60));
  pressing.join();
  EXPECT_EQ(code.load(), 1);
}

// F11 fills the screen (1280x1024 here) with the picture at 4:3, letterboxed,
// and gives the window back. Fullscreen is the window manager's to grant.
TEST_F(HostWindow, F11TogglesFullscreen) {
  ASSERT_FALSE(host::findOnPath("xwd").empty()) << "xwd is not installed";
  if (!startManager()) GTEST_SKIP() << "no window manager: openbox is not installed";
  Process window({FISHTANK_BINARY, "--scale", "1", "--pause-at", "520"}, env());
  ASSERT_TRUE(window.waitForStderr("paused at frame 520", std::chrono::seconds(60))) << window.err();
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = waitForWindow(x);
  auto waitForWidth = [&](int width) {
    Picture p;
    for (int i = 0; i < 100 && (p = shown(w)).width != width; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return p;
  };
  const Picture expected = headlessFrame(520);
  // The picture inside the bars, and the share of the bars that is black.
  auto inside = [](const Picture& full) {
    Picture p{1280, 960, {}};
    p.rgb.assign(full.rgb.begin() + 32 * 1280, full.rgb.begin() + (32 + 960) * 1280);
    return p;
  };
  auto barsBlack = [](const Picture& full) {
    const auto top = std::count(full.rgb.begin(), full.rgb.begin() + 32 * 1280, 0u);
    const auto bottom = std::count(full.rgb.end() - 32 * 1280, full.rgb.end(), 0u);
    return double(top + bottom) / (2 * 32 * 1280);
  };
  x.key(w, XK_F11, true);
  x.key(w, XK_F11, false);
  // Drawn again at the new size soon after the window has it.
  Picture full;
  for (int i = 0; i < 100; ++i) {
    full = waitForWidth(1280);
    if (full.width == 1280 && full.height == 1024 && barsBlack(full) == 1.0 &&
        shareMatching(inside(full), expected) > 0.999)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(full.width, 1280);
  ASSERT_EQ(full.height, 1024);
  EXPECT_EQ(barsBlack(full), 1.0);
  EXPECT_GT(shareMatching(inside(full), expected), 0.999);
  x.key(w, XK_F11, true);
  x.key(w, XK_F11, false);
  EXPECT_EQ(waitForWidth(640).height, 480);
  window.signal(SIGTERM);
  EXPECT_EQ(window.wait(), 143);
}

TEST_F(HostWindow, F12SavesBothScreenshotsInThePicturesDirectory) {
  const fs::path dir = host_test::makeTempDir("fishtank-f12");
  ASSERT_FALSE(dir.empty());
  fs::create_directory(dir / "pictures");
  std::vector<std::string> environment = env();
  environment.push_back("XDG_PICTURES_DIR=" + (dir / "pictures").string());
  Process window({FISHTANK_BINARY, "--scale", "1", "--pause-at", "200"}, environment, dir.string());
  ASSERT_TRUE(window.waitForStderr("paused at frame 200", std::chrono::seconds(60))) << window.err();
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = waitForWindow(x);
  x.key(w, XK_F12, true);
  x.key(w, XK_F12, false);
  const fs::path shot = dir / "pictures/fishtank/fishtank-0001.png";
  EXPECT_TRUE(window.waitForStderr("saved " + shot.string(), std::chrono::seconds(30))) << window.err();
  window.signal(SIGTERM);
  EXPECT_EQ(window.wait(), 143);
  EXPECT_TRUE(fs::exists(shot));
  EXPECT_TRUE(fs::exists(dir / "pictures/fishtank/fishtank-0001-native.png"));
  fs::remove_all(dir);
}

// A display number no X server has taken here.
std::string unusedDisplay() {
  int n = 900;
  while (fs::exists(fs::path("/tmp/.X11-unix/X").concat(std::to_string(n)))) ++n;
  std::string name = std::to_string(n);
  name.insert(name.begin(), ':');
  return name;
}

// With its frame, the window fits the desktop: by default the largest whole
// scale that does, and a scale too large for it falls back to that, saying
// so. On 1920x1050 (1080p less a panel) that is 2; on 1280x1000 scale 2
// fits only without a frame, and the window shrinks once it has one.
TEST(HostWindowPlaced, TheWindowFitsTheDesktopWithItsFrame) {
  if (host::findOnPath("Xvfb").empty() || host::findOnPath("xwd").empty()) GTEST_SKIP() << "no Xvfb or xwd";
  const std::string openbox = host::findOnPath("openbox");
  if (openbox.empty()) GTEST_SKIP() << "no window manager: openbox is not installed";
  const struct {
    std::string screen;
    std::vector<std::string> scale;
    int width;
    bool said;
  } cases[] = {{"1920x1050", {}, 1280, false},
               {"1920x1050", {"--scale", "3"}, 1280, true},
               {"1920x1050", {"--scale", "1"}, 640, false},
               {"1280x1000", {}, 640, false},
               {"1280x1000", {"--scale", "2"}, 640, true}};
  for (const auto& [screen, scale, width, said] : cases) {
    SCOPED_TRACE(screen + (scale.empty() ? " default scale" : " --scale " + scale[1]));
    VirtualDisplay display(screen);
    ASSERT_TRUE(display.ok());
    const std::vector<std::string> env{"DISPLAY=" + display.name(), "WAYLAND_DISPLAY="};
    Process manager({openbox, "--sm-disable", "--startup", "echo ready"}, env);
    ASSERT_TRUE(manager.waitForStdout("ready", std::chrono::seconds(30)));
    std::vector<std::string> args{FISHTANK_BINARY, "--pause-at", "30"};
    args.insert(args.end(), scale.begin(), scale.end());
    Process window(args, env);
    ASSERT_TRUE(window.waitForStderr("paused at frame 30", std::chrono::seconds(60))) << window.err();
    host_test::XClient x(display.name());
    ASSERT_TRUE(x.ok());
    const ::Window w = waitForWindow(x);
    ASSERT_NE(w, 0u);
    // The window manager frames the window a little after it is shown.
    const int screenW = std::stoi(screen), screenH = std::stoi(screen.substr(screen.find('x') + 1));
    host_test::XClient::Box outer, inside;
    for (int i = 0; i < 50; ++i) {
      outer = x.outer(w);
      inside = x.inside(w);
      if (outer.height > inside.height && inside.width == width && outer.y + outer.height <= screenH) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(inside.width, width);
    EXPECT_EQ(inside.height, width * 3 / 4);
    EXPECT_GT(outer.height, inside.height) << "framed, with a title bar";
    EXPECT_GE(outer.x, 0);
    EXPECT_GE(outer.y, 0) << "the title bar is on the screen";
    EXPECT_LE(outer.x + outer.width, screenW);
    EXPECT_LE(outer.y + outer.height, screenH);
    EXPECT_EQ(window.err().find("does not fit") != std::string::npos, said) << window.err();
    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(), 143);
    manager.signal(SIGTERM);
  }
}

TEST(HostWindowDisplay, NoDisplayIsOneLineNamingItAndSuggestingHeadless) {
  const std::string wrong = unusedDisplay();
  std::string named = "cannot connect to the X display \"";
  named.append(wrong).append("\" named by DISPLAY");
  const struct {
    std::string display;
    std::string says;
  } cases[] = {{"", "neither DISPLAY nor WAYLAND_DISPLAY is set"}, {wrong, named}};
  for (const auto& [display, says] : cases) {
    Process window({FISHTANK_BINARY}, {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(window.wait(), 1);
    const std::string& err = window.err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("fishtank: ", 0), 0u) << err;
    EXPECT_NE(err.find(says), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  }
}

}  // namespace
