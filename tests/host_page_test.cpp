// What the browser page's host does without a browser: the address's
// settings, the browser's key names, and the picture handed to the canvas.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/page_query.h"
#include "host/run/keyboard.h"
#include "host/run/refresh_schedule.h"
#include "host/web/canvas_picture.h"
#include "platform/scan_timing.h"

namespace {

TEST(HostPage, AddressGivesPauseAndKeysAsTheCommandLineDoes) {
  // "+" is the key's hold, not a space; other parameters are the site's.
  const host::PageSettings s = host::parsePageQuery("?utm=x&key=esc@400&pause-at=800&key=space%4010+2&flag");
  ASSERT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.pauseAt, 800u);
  ASSERT_EQ(s.keys.size(), 2u);
  EXPECT_EQ(s.keys[0].scanCode, 0x01);
  EXPECT_EQ(s.keys[0].frame, 400u);
  EXPECT_EQ(s.keys[0].duration, host::DEFAULT_KEY_FRAMES);
  EXPECT_EQ(s.keys[1].scanCode, 0x39);
  EXPECT_EQ(s.keys[1].frame, 10u);
  EXPECT_EQ(s.keys[1].duration, 2u);

  const host::PageSettings none = host::parsePageQuery("");
  EXPECT_TRUE(none.error.empty());
  EXPECT_FALSE(none.pauseAt);
  EXPECT_TRUE(none.keys.empty());
}

TEST(HostPage, BadAddressesNameTheParameter) {
  const struct {
    std::string_view query;
    std::string error;
  } cases[] = {
      {"pause-at=x", "pause-at: not a number: \"x\""},
      {"pause-at=", "pause-at: not a number: \"\""},
      {"pause-at=1&pause-at=2", "pause-at: given more than once"},
      {"pause-at=100000000", "pause-at: must be from 0 to 99999999: \"100000000\""},
      {"key=f1@10", "key: unknown key (esc, space, enter, a-z, 0-9): \"f1@10\""},
      {"key=esc%2", "key: expected NAME@FRAME or NAME@FRAME+FRAMES: \"esc%2\""},
      {"key=esc@1%0A", "key: frame not a number: \"1\\x0a\" in \"esc@1\\x0a\""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::parsePageQuery(c.query).error, c.error) << c.query;
}

TEST(HostPage, BrowserKeyNamesGiveThePcScanCodes) {
  const struct {
    std::string_view key;
    std::vector<uint8_t> press;
  } cases[] = {
      {"Escape", {0x01}},
      {"KeyA", {0x1E}},
      {"KeyZ", {0x2C}},
      {"Digit1", {0x02}},
      {"Digit0", {0x0B}},
      {"F1", {0x3B}},
      {"F10", {0x44}},
      {"Space", {0x39}},
      {"Enter", {0x1C}},
      {"ShiftLeft", {0x2A}},
      {"NumpadEnter", {0xE0, 0x1C}},
      {"ArrowUp", {0xE0, 0x48}},
      {"F11", {}},
      {"F0", {}},
      {"F01", {}},
      {"KeyAB", {}},
      {"Key", {}},
      {"escape", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::setOneCodesForDomKey(c.key, false), c.press) << c.key;
    std::vector<uint8_t> release = c.press;
    if (!release.empty()) release.back() |= 0x80;
    EXPECT_EQ(host::setOneCodesForDomKey(c.key, true), release) << c.key;
  }
}

// What a display shows at each of its refreshes, the schedule followed as
// the page follows it.
TEST(HostPage, EachRefreshShowsTheNewestFrameEndedByThen) {
  using std::chrono::nanoseconds;
  using Step = host::RefreshSchedule::Step;
  const vpc::Ticks frame = vpc::MODE13_TIMING.unitsPerFrame();
  const host::Pacer::Clock::time_point start{};
  // The newest frame that has ended `since` after the start, counted apart
  // from the schedule.
  const auto newestEnded = [&](nanoseconds since) {
    int64_t m = -1;
    while (host::virtualNanoseconds(frame * vpc::Ticks(m + 2)) <= since.count()) ++m;
    return m;
  };
  for (const double hz : {30.0, 57.3, 60.0, 70.0, 75.0, 120.0, 144.0, 240.0}) {
    host::RefreshSchedule schedule(start);
    uint64_t next = 0;  // the next frame to start
    int64_t shown = -1;
    int64_t leftOut = 0, shownTwice = 0;
    const int refreshes = int(hz * 20);  // 20 s
    for (int k = 1; k <= refreshes; ++k) {
      const nanoseconds since(int64_t(k * 1e9 / hz) + 300'000);
      schedule.refresh(start + since);
      const int64_t before = shown;
      int shows = 0;
      for (Step step; (step = schedule.frameStarts(frame * next, frame * (next + 1))) != Step::wait; ++next) {
        if (next == 0 || step != Step::showLast) continue;
        shown = int64_t(next) - 1;
        ++shows;
      }
      ASSERT_EQ(shown, newestEnded(since)) << hz << " Hz, refresh " << k;
      ASSERT_LE(shows, 1) << hz << " Hz, refresh " << k << ": one picture a refresh is enough";
      leftOut += std::max<int64_t>(0, shown - before - 1);
      shownTwice += shown == before;
    }
    // Slower displays leave frames out, faster ones show some for two
    // refreshes, never both.
    EXPECT_TRUE(leftOut == 0 || shownTwice == 0) << hz << " Hz";
  }

  // After a stall (a laptop asleep for ten seconds) the show goes on from
  // the frame it stood at, not ten seconds later.
  host::RefreshSchedule schedule(start);
  uint64_t next = 0;
  const auto runTo = [&](nanoseconds since) {
    schedule.refresh(start + since);
    while (schedule.frameStarts(frame * next, frame * (next + 1)) != Step::wait) ++next;
  };
  for (int k = 1; k <= 60; ++k) runTo(nanoseconds(k * 1'000'000'000LL / 60));
  const uint64_t stoodAt = next;
  runTo(nanoseconds(11'000'000'000));
  EXPECT_EQ(next, stoodAt + 1);
  runTo(nanoseconds(11'000'000'000 + 1'000'000'000 / 60));
  EXPECT_EQ(next, stoodAt + 2);
}

vpc::FrameImage frame(uint64_t number, int width, uint32_t colour) {
  vpc::FrameImage f;
  f.number = number;
  f.hasRendered = true;
  f.width = width;
  f.height = 400;
  f.rgb.assign(size_t(width) * 400, colour);
  return f;
}

std::vector<std::vector<int>> rectsOf(std::span<const host::PixelRect> rects) {
  std::vector<std::vector<int>> out;
  for (const host::PixelRect& r : rects) out.push_back({r.x, r.y, r.width, r.height});
  return out;
}

uint32_t canvasPixelAt(const host::CanvasPicture& p, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, p.pixels().data() + (size_t(y) * size_t(p.width()) + size_t(x)) * 4, 4);
  return v;
}

TEST(HostPage, CanvasGetsRgbaBytesOfTheWholeFirstFrame) {
  host::CanvasPicture picture;
  const vpc::FrameImage f = frame(7, 720, 0x123456);
  picture.frameScanned(f);
  EXPECT_EQ(rectsOf(picture.update()), (std::vector<std::vector<int>>{{0, 0, 720, 400}}));
  EXPECT_EQ(picture.newest(), 7u);
  ASSERT_EQ(picture.pixels().size(), 720u * 400u * 4u);
  EXPECT_EQ((std::vector<uint8_t>(picture.pixels().begin(), picture.pixels().begin() + 4)),
            (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xFF}));
  EXPECT_TRUE(picture.update().empty());  // nothing new since
}

TEST(HostPage, CanvasKeepsTheChangesOfFramesItDidNotShow) {
  host::CanvasPicture picture;
  vpc::FrameImage f = frame(1, 640, 0);
  picture.frameScanned(f);
  picture.update();
  // Frame 2 changes row 10's second block and rows 11-12's third, and is
  // never handed over; frame 3 changes row 300's last block. All reach the
  // canvas with frame 3, rows next to each other as one band.
  f.number = 2;
  f.changesKnown = true;
  f.changedBlocks[10] = 0b10;
  f.changedBlocks[11] = f.changedBlocks[12] = 0b100;
  f.rgb[10 * 640 + 20] = 0xFF0000;
  picture.frameScanned(f);
  f.number = 3;
  f.changedBlocks = {};
  f.changedBlocks[300] = uint64_t(1) << 39;
  f.rgb[300 * 640 + 639] = 0x0000FF;
  picture.frameScanned(f);
  EXPECT_EQ(rectsOf(picture.update()), (std::vector<std::vector<int>>{{16, 10, 32, 3}, {624, 300, 16, 1}}));
  EXPECT_EQ(picture.newest(), 3u);
  const uint8_t* red = reinterpret_cast<const uint8_t*>(picture.pixels().data()) + (10 * 640 + 20) * 4;
  EXPECT_EQ((std::vector<uint8_t>(red, red + 4)), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
  EXPECT_NE(canvasPixelAt(picture, 639, 300), canvasPixelAt(picture, 638, 300));
  // A new size is a new picture, drawn whole.
  const vpc::FrameImage text = frame(4, 720, 0);
  picture.frameScanned(text);
  EXPECT_EQ(rectsOf(picture.update()), (std::vector<std::vector<int>>{{0, 0, 720, 400}}));
}

}  // namespace
