// The window's choices, seen from the X server: how the picture is scaled in
// 1080p fullscreen under a window manager, the scan lines, pausing and
// stepping, and the keys in the title.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/live/window_notes.h"
#include "host/process/about.h"
#include "host_window.h"

namespace {

using host_test::HostWindow;
using host_test::Picture;
using host_test::Process;
using HostWindowPause = HostWindow;
namespace fs = std::filesystem;

constexpr uint64_t AQUARIUM_FRAME = 520;

int channel(uint32_t c, int k) { return int(c >> (16 - 8 * k) & 0xFF); }

bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(channel(a, k) - channel(b, k)) > tolerance) return false;
  return true;
}

uint32_t darkened(uint32_t c) { return c >> 1 & 0x7F7F7F; }

// Integer: the picture k times as wide and high in the middle, black
// around: every picture pixel exactly k x k window pixels. The window pixels
// that differ, but for those in `skip` (a message over the picture).
int64_t integerMismatches(const Picture& shown, const Picture& frame, int k, bool scanlines, int tolerance,
                          const std::vector<host::Rect>& skip = {}) {
  const int x0 = (shown.width - k * frame.width) / 2, y0 = (shown.height - k * frame.height) / 2;
  int64_t bad = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const int fx = x - x0, fy = y - y0;
      uint32_t want = 0;
      if (fx >= 0 && fy >= 0 && fx < k * frame.width && fy < k * frame.height) {
        want = frame.rgb[size_t(fy / k) * frame.width + fx / k];
        if (scanlines && fy % 2 == 1) want = darkened(want);
      }
      bad += !near(shown.rgb[size_t(y) * shown.width + x], want, tolerance) && !host_test::within(skip, x, y);
    }
  return bad;
}

// Sharp, in the 4:3 area of a 1920x1080 screen (1440x1080, 2.25 and 2.7
// window pixels a picture pixel): a window pixel a pixel or more inside its
// picture pixel has that pixel's colour; one nearer an edge lies between the
// colours of the pixels either side of it, and at an edge between two clearly
// different colours, many are a blend of both (nearest-pixel scaling would
// give one or the other, and columns of 2 and 3 pixels).
struct SharpCheck {
  int64_t pure = 0, badPure = 0, edge = 0, badEdge = 0;
  int64_t twoColours = 0, blended = 0;  // edge pixels between two clearly different colours; blends of them
};
SharpCheck checkSharp(const Picture& shown, const Picture& frame, int tolerance, const std::vector<host::Rect>& skip) {
  const int areaW = shown.height * 4 / 3, x0 = (shown.width - areaW) / 2;
  const double rx = double(areaW) / frame.width, ry = double(shown.height) / frame.height;
  // The picture pixels a window coordinate takes from: one, or the two at an edge.
  auto sources = [](double centre, double ratio, int size) {
    const int pixel = int(centre);
    if (std::min(centre - pixel, pixel + 1 - centre) * ratio >= 1.0) return std::pair{pixel, pixel};
    const int edge = int(std::lround(centre));
    return std::pair{std::max(edge - 1, 0), std::min(edge, size - 1)};
  };
  SharpCheck c;
  for (int y = 0; y < shown.height; ++y) {
    const auto [r0, r1] = sources((y + 0.5) / ry, ry, frame.height);
    for (int x = 0; x < areaW; ++x) {
      const auto [c0, c1] = sources((x + 0.5) / rx, rx, frame.width);
      const uint32_t got = shown.rgb[size_t(y) * shown.width + x0 + x];
      if (host_test::within(skip, x0 + x, y)) continue;
      if (r0 == r1 && c0 == c1) {
        ++c.pure;
        c.badPure += !near(got, frame.rgb[size_t(r0) * frame.width + c0], tolerance);
        continue;
      }
      ++c.edge;
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        int lo = 255, hi = 0;
        for (const int r : {r0, r1})
          for (const int col : {c0, c1}) {
            lo = std::min(lo, channel(frame.rgb[size_t(r) * frame.width + col], k));
            hi = std::max(hi, channel(frame.rgb[size_t(r) * frame.width + col], k));
          }
        inside = inside && channel(got, k) >= lo - tolerance && channel(got, k) <= hi + tolerance;
      }
      c.badEdge += !inside;
      if (r0 != r1 && c0 != c1) continue;  // a corner: four colours
      const uint32_t a = frame.rgb[size_t(r0) * frame.width + c0], b = frame.rgb[size_t(r1) * frame.width + c1];
      if (near(a, b, 32)) continue;
      ++c.twoColours;
      c.blended += !near(got, a, 4) && !near(got, b, 4);
    }
  }
  return c;
}

struct LookCase {
  const char* scaling;
  bool scanlines;
  const char* renderer;  // SDL_RENDER_DRIVER, or "" for the window's surface
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.scaling << (c.scanlines ? " with scan lines" : "") << " through "
      << (*c.renderer != 0 ? c.renderer : "surface");
}

class HostWindowFullscreen : public HostWindow, public ::testing::WithParamInterface<LookCase> {
 protected:
  std::string screenSize() const override { return "1920x1080"; }
};

TEST_P(HostWindowFullscreen, ScalesThePictureAsAsked) {
  const LookCase& look = GetParam();
  if (!startManager()) GTEST_SKIP() << "no window manager: openbox is not installed";
  const Picture frame = host_test::headlessFrame(AQUARIUM_FRAME);
  ASSERT_EQ(frame.width, 640);
  const std::string frameNumber = std::to_string(AQUARIUM_FRAME);
  std::vector<std::string> args{FISHTANK_BINARY, "--fullscreen", "--pause-at", frameNumber, "--scaling", look.scaling};
  if (look.scanlines) args.push_back("--scanlines");
  std::vector<std::string> environment = env();
  if (*look.renderer != 0) environment.push_back(std::string("SDL_RENDER_DRIVER=") + look.renderer);
  Process window(args, environment);
  ASSERT_TRUE(window.waitForStderr("paused at frame " + frameNumber, std::chrono::seconds(60))) << window.err();
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = host_test::waitForWindow(x);
  ASSERT_NE(w, 0u);
  // Software drawing through a renderer rounds a little; the surface is exact.
  const int tolerance = *look.renderer != 0 ? 2 : 0;
  const bool integer = std::string(look.scaling) == "integer";
  // The pause's notes, which the window may show over the picture.
  const std::vector<host::Rect> notes =
      host_test::notesOver(integer ? host::Rect{320, 140, 1280, 800} : host::Rect{240, 0, 1440, 1080}, 1920, 1080);
  // Full screen is the window manager's to grant, and then drawn anew.
  Picture shown;
  int64_t integerBad = -1;
  SharpCheck sharp;
  for (int i = 0; i < 100; ++i) {
    shown = this->shown(w);
    if (shown.width == 1920 && shown.height == 1080) {
      if (integer && (integerBad = integerMismatches(shown, frame, 2, look.scanlines, tolerance, notes)) == 0) break;
      if (!integer && (sharp = checkSharp(shown, frame, tolerance, notes)).badPure + sharp.badEdge == 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(shown.width, 1920);
  ASSERT_EQ(shown.height, 1080);
  if (integer) {
    EXPECT_EQ(integerBad, 0) << "window pixels not as the picture's, each 2x2, in the middle of black";
  } else {
    EXPECT_EQ(sharp.badPure, 0) << "of " << sharp.pure << " window pixels inside a picture pixel";
    EXPECT_EQ(sharp.badEdge, 0) << "of " << sharp.edge << " window pixels at an edge";
    EXPECT_GT(sharp.pure, 50'000) << "the check sees the inside of many picture pixels";
    EXPECT_GT(sharp.blended * 4, sharp.twoColours)
        << "of " << sharp.twoColours << " window pixels at a clear edge, " << sharp.blended << " blended";
  }
  window.signal(SIGTERM);
  EXPECT_EQ(window.wait(), 143);
}

INSTANTIATE_TEST_SUITE_P(HostWindowLooks, HostWindowFullscreen,
                         ::testing::Values(LookCase{"integer", false, ""}, LookCase{"integer", false, "software"},
                                           LookCase{"integer", true, ""}, LookCase{"integer", true, "software"},
                                           LookCase{"sharp", false, ""}, LookCase{"sharp", false, "software"}),
                         [](const ::testing::TestParamInfo<LookCase>& info) {
                           return std::string(info.param.scaling) + (info.param.scanlines ? "Scanlines" : "") +
                                  (*info.param.renderer != 0 ? "Renderer" : "Surface");
                         });

// The window's title, once `wanted` says it is as it should be (or after 30 s).
std::string waitForTitle(host_test::XClient& x, ::Window w, const std::function<bool(const std::string&)>& wanted) {
  std::string title;
  for (int i = 0; i < 300 && !wanted(title = x.title(w)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return title;
}

void press(host_test::XClient& x, ::Window w, KeySym key) {
  x.key(w, key, true);
  x.key(w, key, false);
}

// Fullscreen under a window manager, through the surface and through a
// renderer: each host key says what it did on the picture, in the font's own
// letters (where they are drawn at full strength, exactly those), and the
// frames captured meanwhile are byte for byte those of a run without a
// window.
class HostWindowMessages : public HostWindow, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string screenSize() const override { return "1920x1080"; }
};

// The window pixels in the message's rectangle whose ink differs from the
// message drawn alone (its letters `scale` pixels a font pixel, else as the
// area has them); -1 where the message does not fit.
int64_t letterMismatches(const Picture& shown, const std::vector<std::string>& lines, const host::Rect& area,
                         int scale = 0) {
  const host::TextBlock block{host::TextBlock::Corner::bottomLeft, lines, 255};
  const host::TextImage alone = scale > 0 ? host::drawTextBlock(block, area, scale) : host::drawTextBlock(block, area);
  const host::Rect& r = alone.where;
  if (alone.argb.empty() || r.x + r.w > shown.width || r.y + r.h > shown.height) return -1;
  int64_t bad = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const bool ink = alone.argb[size_t(y) * size_t(r.w) + size_t(x)] == (0xFF000000 | host::TEXT_INK);
      bad += ink != (shown.rgb[size_t(r.y + y) * size_t(shown.width) + size_t(r.x + x)] == host::TEXT_INK);
    }
  return bad;
}

TEST_P(HostWindowMessages, EachKeySaysWhatItDidOnThePictureAndNeverInTheFrames) {
  if (!startManager()) GTEST_SKIP() << "no window manager: openbox is not installed";
  const fs::path dir = host_test::makeTempDir("fishtank-messages");
  ASSERT_FALSE(dir.empty());
  const std::string at = std::to_string(AQUARIUM_FRAME), after = std::to_string(AQUARIUM_FRAME + 1);
  const std::string range = at + ":" + after;
  fs::create_directory(dir / "pictures");
  std::vector<std::string> environment = env();
  environment.push_back("XDG_PICTURES_DIR=" + (dir / "pictures").string());
  if (*GetParam() != 0) environment.push_back(std::string("SDL_RENDER_DRIVER=") + GetParam());
  Process window({FISHTANK_BINARY, "--fullscreen", "--pause-at", at, "--capture-dir", dir.string(), "--capture",
                  "rendered", "--capture-range", range},
                 environment);
  ASSERT_TRUE(window.waitForStderr("paused at frame " + at, std::chrono::seconds(60))) << window.err();
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = host_test::waitForWindow(x);
  ASSERT_NE(w, 0u);
  // The 4:3 area of the 1080p screen, and the lines each key should bring.
  const host::Rect area{240, 0, 1440, 1080};
  const struct {
    KeySym key;
    std::vector<std::string> lines;
  } steps[] = {
      {0, {"paused at frame " + at}},
      {XK_F1,
       {"keys:", "Esc ends the aquarium", "P or Pause pauses", ". steps", "F2 scaling", "F3 scanlines",
        "F11 or Alt+Enter fullscreen", "F12 screenshot", "Ctrl+Q or Ctrl+W close", "F1 or ? these keys",
        std::string(host::nameAndVersion())}},
      {XK_period, {"paused at frame " + after}},
      {XK_F2, {"scaling: nearest"}},
      {XK_F3, {"scanlines on"}},
      {XK_F12, {"screenshot saved in " + (dir / "pictures" / "fishtank").string()}},
      {XK_p, {"playing"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.lines.front());
    if (step.key != 0) press(x, w, step.key);
    int64_t bad = -1;
    for (int i = 0; i < 100 && (bad = letterMismatches(shown(w), step.lines, area)) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(bad, 0) << "the message's letters, legible over the picture\n" << window.err();
  }
  window.signal(SIGTERM);
  EXPECT_EQ(window.wait(), 143);

  const fs::path alone = dir / "alone";
  fs::create_directory(alone);
  const auto [code, out] =
      host_test::runToEnd({FISHTANK_BINARY, "--headless", "--frames", std::to_string(AQUARIUM_FRAME + 2),
                           "--capture-dir", alone.string(), "--capture", "rendered", "--capture-range", range});
  ASSERT_EQ(code, 0) << out;
  for (const std::string& n : {at, after}) {
    const std::string name = "frame-000" + n + ".png";
    const std::string captured = host_test::readFile(dir / name);
    EXPECT_FALSE(captured.empty()) << name;
    EXPECT_EQ(captured, host_test::readFile(alone / name)) << name;
  }
  fs::remove_all(dir);
}

// Fullscreen at 1080p in integer scaling the picture takes 1280x800 in the
// middle, and its messages are as large as sharp's (two pixels a font
// pixel), at the picture's bottom left. The first hint comes as the
// aquarium begins, once.
TEST_F(HostWindowMessages, IntegerScalingHasTheMessagesAsLargeAsSharpAndTheHintComesAtTheAquarium) {
  if (!startManager()) GTEST_SKIP() << "no window manager: openbox is not installed";
  // Paused in the black pause before the aquarium, then played on.
  Process window({FISHTANK_BINARY, "--fullscreen", "--scaling", "integer", "--pause-at", "340"}, env());
  ASSERT_TRUE(window.waitForStderr("paused at frame 340", std::chrono::seconds(60))) << window.err();
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = host_test::waitForWindow(x);
  ASSERT_NE(w, 0u);
  const host::Rect integer{320, 140, 1280, 800};
  const auto waitForLetters = [&](const std::vector<std::string>& lines) {
    int64_t bad = -1;
    for (int i = 0; i < 200 && (bad = letterMismatches(shown(w), lines, integer, 2)) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return bad;
  };
  EXPECT_EQ(waitForLetters({"paused at frame 340"}), 0) << window.err();
  press(x, w, XK_p);
  EXPECT_EQ(waitForLetters({"Esc: leave the aquarium \xC2\xB7 F1: keys"}), 0) << window.err();
  window.signal(SIGTERM);
  EXPECT_EQ(window.wait(), 143);
}

INSTANTIATE_TEST_SUITE_P(HostWindowLooks, HostWindowMessages, ::testing::Values("", "software"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param != 0 ? "Renderer" : "Surface");
                         });

// Paused, once the pause's message has faded, a mark of two bars stays in
// the top right corner until the show goes on. Once the program has ended,
// its message stays on the picture, dimmed after its time, for as long as
// the window waits for a key.
TEST_F(HostWindowPause, ThePauseMarkAndTheEndStayWhileTheWindowWaits) {
  const host::Rect area{0, 0, 640, 480};
  const host::TextImage mark = host::drawTextBlock({host::TextBlock::Corner::topRight, {}, 255, true}, area, 1);
  ASSERT_FALSE(mark.argb.empty());
  // One connection for both windows: Xlib is loaded once.
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  {
    Process window({FISHTANK_BINARY, "--scale", "1", "--pause-at", std::to_string(AQUARIUM_FRAME)}, env());
    ASSERT_TRUE(window.waitForStderr("paused at frame", std::chrono::seconds(60))) << window.err();
    const ::Window w = host_test::waitForWindow(x);
    ASSERT_NE(w, 0u);
    const auto waitForMarkInk = [&](int64_t ink) {
      int64_t seen = -1;
      for (int i = 0; i < 300 && (seen = host_test::inkIn(shown(w), mark.where)) != ink; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return seen;
    };
    EXPECT_EQ(waitForMarkInk(2 * 4 * 12), 2 * 4 * 12) << "the mark, once the pause's message faded";
    press(x, w, XK_p);
    EXPECT_EQ(waitForMarkInk(0), 0) << "gone on play";
    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(), 143);
  }
  // The program refuses the display at once; its message stays, dimmed.
  Process window({FISHTANK_BINARY, "--scale", "1", "--display-code", "6"}, env());
  const ::Window w = host_test::waitForWindow(x);
  ASSERT_NE(w, 0u);
  const host::TextImage ended = host::drawTextBlock({host::TextBlock::Corner::bottomLeft, {host::ENDED}, 255}, area, 1);
  const uint32_t dim = host::blendOver(uint32_t(host::PictureMessages::DIM) << 24 | host::TEXT_INK, 0);
  // The letters' pixels in the dim ink, over the black of the text screen.
  const auto dimLetters = [&](const Picture& p) {
    int64_t letters = 0, right = 0;
    for (int y = 0; y < ended.where.h; ++y)
      for (int x = 0; x < ended.where.w; ++x) {
        if (ended.argb[size_t(y) * size_t(ended.where.w) + size_t(x)] != (0xFF000000 | host::TEXT_INK)) continue;
        ++letters;
        right += p.rgb[size_t(ended.where.y + y) * size_t(p.width) + size_t(ended.where.x + x)] == dim;
      }
    return letters > 0 && right == letters;
  };
  bool stays = false;
  for (int i = 0; i < 400 && !(stays = dimLetters(shown(w))); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(stays) << "the end's message, dimmed, while the window waits";
  press(x, w, XK_space);
  EXPECT_EQ(window.wait(std::chrono::seconds(30)), 1) << window.err();
}

// Paused, the frame and the picture stand still; '.' shows exactly the
// next frame; P goes on and pauses again, on the frame then shown. The keys
// for scaling and for the key list work while paused. Each says what it did
// on the picture too, where nothing else of the picture changes.
TEST_F(HostWindowPause, PauseHoldsTheFrameAndAStepShowsTheNext) {
  const Picture first = host_test::headlessFrame(AQUARIUM_FRAME), next = host_test::headlessFrame(AQUARIUM_FRAME + 1);
  ASSERT_NE(first.rgb, next.rgb) << "the step must show a different picture";
  const std::string at = std::to_string(AQUARIUM_FRAME), after = std::to_string(AQUARIUM_FRAME + 1);
  // At scale 1 integer scaling shows the 640x400 picture as it is, between bars.
  Process window({FISHTANK_BINARY, "--scale", "1", "--scaling", "integer", "--pause-at", at}, env());
  ASSERT_TRUE(window.waitForStderr("paused at frame " + at, std::chrono::seconds(60))) << window.err();
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = host_test::waitForWindow(x);
  ASSERT_NE(w, 0u);
  const auto is = [](const std::string& title) { return [title](const std::string& t) { return t == title; }; };
  const auto has = [](const std::string& part) {
    return [part](const std::string& t) { return t.find(part) != std::string::npos; };
  };
  EXPECT_EQ(waitForTitle(x, w, is("fishtank - paused at frame " + at)), "fishtank - paused at frame " + at);
  // The picture as it is between the bars; the messages at its bottom left.
  const host::Rect picture{0, 40, 640, 400}, window43{0, 0, 640, 480};
  // The picture once the note has this much ink: a note over another's
  // place has the other's ink at first.
  const auto saying = [&](const host::Rect& note, int ink = 1) {
    Picture p;
    for (int i = 0; i < 100 && host_test::inkIn(p = shown(w), note) < ink; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return p;
  };
  const host::Rect pausedNote = host_test::messageRect({"paused at frame " + at}, picture);
  const Picture paused = saying(pausedNote);
  EXPECT_GT(host_test::inkIn(paused, pausedNote), 200) << "the pause is told on the picture";
  // The hint that the pause's note replaces, and the mark once it fades.
  const std::vector<host::Rect> notes = host_test::notesOver(picture, 640, 480);
  const host::Rect mark = notes[1], mark43 = host_test::notesOver(window43, 640, 480)[1];
  EXPECT_EQ(integerMismatches(paused, first, 1, false, 0, notes), 0);

  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(x.title(w), "fishtank - paused at frame " + at);
  EXPECT_EQ(integerMismatches(shown(w), first, 1, false, 0, notes), 0) << "the picture stood still";
  EXPECT_EQ(window.err().find("paused at frame " + after), std::string::npos) << window.err();

  press(x, w, XK_period);
  ASSERT_TRUE(window.waitForStderr("paused at frame " + after, std::chrono::seconds(10))) << window.err();
  EXPECT_EQ(waitForTitle(x, w, is("fishtank - paused at frame " + after)), "fishtank - paused at frame " + after);
  const host::Rect stepNote = host_test::messageRect({"paused at frame " + after}, picture);
  EXPECT_EQ(integerMismatches(saying(stepNote), next, 1, false, 0, {stepNote, mark}), 0) << "exactly the next frame";

  press(x, w, XK_F1);
  EXPECT_NE(waitForTitle(x, w, has("F12 screenshot")).find("P or Pause pauses"), std::string::npos);
  // The key list, a key a line.
  const host::Rect keysNote =
      host_test::messageRect({"keys:", "Esc ends the aquarium", "P or Pause pauses", ". steps", "F2 scaling",
                              "F3 scanlines", "F11 or Alt+Enter fullscreen", "F12 screenshot", "Ctrl+Q or Ctrl+W close",
                              "F1 or ? these keys", std::string(host::nameAndVersion())},
                             picture);
  EXPECT_GT(host_test::inkIn(saying(keysNote, 11 * 100 + 1), keysNote), 11 * 100);
  press(x, w, XK_F1);
  EXPECT_EQ(waitForTitle(x, w, is("fishtank - paused at frame " + after)), "fishtank - paused at frame " + after);
  // Sharp fills the 4:3 window: the rows of the bars show the picture too.
  press(x, w, XK_F2);
  EXPECT_NE(waitForTitle(x, w, has("scaling: sharp")).find("paused at frame " + after), std::string::npos);
  const host::Rect sharpNote = host_test::messageRect({"scaling: sharp"}, window43);
  Picture sharp;
  for (int i = 0; i < 50 && host_test::shareNotBlack(sharp = shown(w)) < 0.9; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(host_test::shareMatching(saying(sharpNote), next, {sharpNote, mark43}), 0.999);
  press(x, w, XK_F2);
  press(x, w, XK_F2);
  EXPECT_NE(waitForTitle(x, w, has("scaling: integer")).find("scaling: integer"), std::string::npos);

  // On, and paused again where it then is: that frame, exactly.
  press(x, w, XK_p);
  EXPECT_EQ(waitForTitle(x, w, is("fishtank")), "fishtank");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  press(x, w, XK_p);
  const std::string title = waitForTitle(x, w, has("fishtank - paused at frame "));
  ASSERT_EQ(title.rfind("fishtank - paused at frame ", 0), 0u) << title;
  const uint64_t later = std::stoull(title.substr(27));
  EXPECT_GT(later, AQUARIUM_FRAME + 1);
  EXPECT_TRUE(window.waitForStderr("paused at frame " + std::to_string(later), std::chrono::seconds(10)));
  // The pause's message covers the shorter one of the scaling before it.
  const host::Rect laterNote = host_test::messageRect({"paused at frame " + std::to_string(later)}, picture);
  EXPECT_EQ(integerMismatches(saying(laterNote), host_test::headlessFrame(later), 1, false, 0, {laterNote, mark}), 0);
  window.signal(SIGTERM);
  EXPECT_EQ(window.wait(), 143);
}

}  // namespace
