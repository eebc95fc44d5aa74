// The pieces of the live host that need no display: pacing deadlines,
// numbered screenshots, and the keyboard's scan codes.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/screenshot.h"
#include "host/picture/frame_changes.h"
#include "host/process/quoting.h"
#include "host/run/pacer.h"
#include "host_process.h"
#include "platform/clock.h"
#include "platform/scan_timing.h"
#ifdef FISHTANK_HAVE_WINDOW
#include "host/run/keyboard.h"
#include "host/window/window_keys.h"
#endif

namespace {

namespace fs = std::filesystem;
using std::chrono::nanoseconds;

// The expected values are worked out here from dot counts and the dot clock, not taken from the
// pacer's own header, so a wrong constant there shows up as a difference.
TEST(HostPacer, DeadlinesFollowVirtualTimeExactly) {
  // 359,200 dots at 25.175 MHz, a dot being 40,000 / 1,007 ns: 14,268,123.1 ns a frame.
  const vpc::Ticks frame = vpc::MODE13_TIMING.unitsPerFrame();
  // 359,200 × 40,000 / 1,007 is 14,268,123.138, and the fraction is dropped.
  EXPECT_EQ(host::virtualNanoseconds(frame), 14'268'123);
  // An hour of frames (252,310) lands on its nanosecond: no drift.
  EXPECT_EQ(host::virtualNanoseconds(frame * 252'310), 252'310LL * 359'200 * 40'000 / 1'007);
  // A year is 31,536,000 s. Multiplying its ticks by 1,000,000,000 before dividing would leave 64
  // bits with as few as 585 units a second, so this holds the conversion to a form that does not
  // overflow. The cast makes the product itself a Ticks value.
  EXPECT_EQ(host::virtualNanoseconds(vpc::Ticks(vpc::UNITS_PER_SECOND) * 86'400 * 365), 31'536'000'000'000'000LL);

  // The pacer is handed its times, so a made-up start at the clock's epoch will do and nothing
  // here sleeps.
  const host::Pacer::Clock::time_point start{};
  host::Pacer pacer(start);
  // Multiplied before dividing, this gives 998,768,619 ns. Seventy frames of 14,268,123 ns each
  // would come to 9 ns less, so a pacer that adds up rounded frames fails here.
  const nanoseconds seventyFrames(70LL * 359'200 * 40'000 / 1'007);
  // Asked at the start, the frame is well ahead. The second question comes at 1,100 ms, about 101
  // ms after the deadline, and that much lateness must not move it.
  EXPECT_EQ(pacer.deadline(frame * 70, start), start + seventyFrames);
  // Running late within bounds: the deadline stays where it was.
  EXPECT_EQ(pacer.deadline(frame * 70, start + std::chrono::milliseconds(1100)), start + seventyFrames);
}

TEST(HostPacer, AStallMovesTheStartInsteadOfRacing) {
  const host::Pacer::Clock::time_point start{};
  host::Pacer pacer(start);
  const vpc::Ticks frame = vpc::MODE13_TIMING.unitsPerFrame();
  // Ten seconds suspended at frame 100: frame 100 is due now, frame 101 one
  // frame later, not at once.
  const auto resumed = start + std::chrono::seconds(10) + nanoseconds(host::virtualNanoseconds(frame * 100));
  // This call must come first: it finds the pacer ten seconds late and moves its start, and the
  // next deadline is measured from the moved start.
  EXPECT_EQ(pacer.deadline(frame * 100, resumed), resumed);
  // The step is the difference of two converted times, not one converted frame, because each
  // conversion drops its own fraction of a nanosecond.
  EXPECT_EQ(pacer.deadline(frame * 101, resumed) - resumed,
            nanoseconds(host::virtualNanoseconds(frame * 101) - host::virtualNanoseconds(frame * 100)));
}

// The machine makes about 70.09 frames a second. For each display rate the test checks both the
// total shown over 100 s and how evenly the shown frames are spread.
TEST(HostPacer, ASlowerDisplayLeavesFramesOutEvenly) {
  const nanoseconds frame(host::virtualNanoseconds(vpc::MODE13_TIMING.unitsPerFrame()));
  constexpr int FRAMES = 7009;  // 100 s
  constexpr double MACHINE_HZ = 25'175'000.0 / 359'200;
  // 0 stands for no limit, with each frame shown. 75 and 144 are faster than the machine, so they
  // too must show nearly all of them.
  for (const int hz : {0, 30, 50, 60, 75, 144}) {
    // A fresh object for each rate, since the frames already asked about bear on later answers.
    // The times must be given in rising order.
    host::DisplaySlots slots(hz);
    std::vector<int> shown;  // 1 for each frame shown
    // Each question comes 200 µs after the frame's own time, not exactly on it. The answer is
    // stored as 1 or 0 so that sums count the frames shown.
    for (int n = 0; n < FRAMES; ++n) shown.push_back(slots.due(frame * n + std::chrono::microseconds(200)));
    // At 60 Hz this is 60 / 70.09 = 0.856, or about 6,000 of the 7,009 frames. The cap at 1 is for
    // displays faster than the machine.
    const double perFrame = hz == 0 ? 1.0 : std::min(1.0, hz / MACHINE_HZ);
    int total = 0;
    for (const int s : shown) total += s;
    EXPECT_NEAR(total, perFrame * FRAMES, 1.0) << hz << " Hz";
    // No bursts: any 7 frames in a row (0.1 s) show their share, give or take one.
    for (int n = 0; n + 7 <= FRAMES; ++n) {
      int window = 0;
      for (int i = n; i < n + 7; ++i) window += shown[size_t(i)];
      // At 60 Hz the share of 7 frames is 5.99, so 5 or 6 pass while 4 or 7 fail. ASSERT stops at
      // the first bad window instead of reporting thousands that overlap.
      ASSERT_NEAR(window, perFrame * 7, 1.0) << hz << " Hz, frames " << n << " on";
    }
  }
}

// Gives each test an empty directory of its own, removed with its contents afterwards. A test that
// mounts something inside must unmount it first, or the removal fails.
class HostScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = host_test::makeTempDir("fishtank-shot");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A pair whose second file cannot be written leaves neither, and the
// message names the file that failed. The disk here holds one file only.
TEST_F(HostScreenshot, AFailedPairLeavesNeitherFile) {
  const fs::path disk = dir_ / "disk";
  fs::create_directory(disk);
  // The root directory of a tmpfs takes one of the two inodes, which leaves one for a file. With 4
  // MiB of room it is the inodes that run out, not the space. Mounting needs privileges, hence the
  // skip.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "nr_inodes=2,size=4m") != 0)
    GTEST_SKIP() << "mounting a small file system is not permitted here";
  const std::vector<uint32_t> pixels(640 * 400, 0x0055AA);
  const host::ScreenshotResult r = host::saveScreenshot(host::RgbPicture{640, 400, pixels}, disk.string());
  // Listed while still mounted: after the unmount the path shows the empty directory underneath,
  // and the check for leftovers would pass whatever had happened.
  const std::vector<fs::path> left(fs::directory_iterator(disk), fs::directory_iterator{});
  // Done before the checks, so the mount is gone however they turn out. MNT_DETACH takes it out of
  // the tree even if something still holds it.
  umount2(disk.c_str(), MNT_DETACH);
  EXPECT_NE(r.error.find(host::quoted((disk / "fishtank-0001-native.png").string()) + ": No space left on device"),
            std::string::npos)
      << r.error;
  // The first file had its inode, but it is taken back, so its path must not be reported either.
  EXPECT_EQ(r.scaledPath, "");
  // The streamed text is evaluated on failure alone, so front() is not called on an empty vector.
  EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
}

// A number is free when neither name of its pair exists. Here 1 is blocked by a scaled picture and
// 2 by a native one, so the first pair gets 3 and the next 4.
TEST_F(HostScreenshot, NumberedPairsNeverReplaceAFile) {
  const std::vector<uint32_t> pixels(720 * 400, 0xAA5500);
  const host::RgbPicture frame{720, 400, pixels};
  std::ofstream(dir_ / "fishtank-0001.png") << "mine";
  std::ofstream(dir_ / "fishtank-0002-native.png") << "mine too";
  const host::ScreenshotResult first = host::saveScreenshot(frame, dir_.string());
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(fs::path(first.scaledPath).filename(), "fishtank-0003.png");
  EXPECT_EQ(fs::path(first.nativePath).filename(), "fishtank-0003-native.png");
  const host::ScreenshotResult second = host::saveScreenshot(frame, dir_.string());
  EXPECT_EQ(fs::path(second.scaledPath).filename(), "fishtank-0004.png");
  std::ifstream mine(dir_ / "fishtank-0001.png");
  std::string text;
  mine >> text;
  EXPECT_EQ(text, "mine");
  // 640x480 and the native size, in the PNG header.
  auto size = [](const std::string& path) {
    // A PNG starts with 8 bytes of signature, then the IHDR chunk's length and type, 4 bytes each.
    // So the width is at byte 16 and the height at 20, both big-endian: 00 00 01 90 is 400. The
    // bytes are unsigned so that 0x90 does not turn negative when shifted and joined.
    std::ifstream f(path, std::ios::binary);
    unsigned char h[24];
    f.read(reinterpret_cast<char*>(h), 24);
    return std::pair{(h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19],
                     (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23]};
  };
  EXPECT_EQ(size(first.scaledPath), std::pair(640, 480));
  EXPECT_EQ(size(first.nativePath), std::pair(720, 400));
}

// The pictures directory from a given environment and user-dirs.dirs.
TEST_F(HostScreenshot, PicturesDirectoryFollowsTheUserDirectories) {
  const std::string home = dir_.string();
  // Writes a user-dirs.dirs into a directory below the test's home. A case picks one through
  // XDG_CONFIG_HOME, and without that variable .config is used.
  const auto userDirs = [this](const std::string& config, const std::string& text) {
    fs::create_directories(dir_ / config);
    std::ofstream(dir_ / config / "user-dirs.dirs") << text;
  };
  userDirs(".config",
           "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // The file itself holds \" inside the quoted value, and the backslashes must be gone from the
  // result.
  userDirs("quoted", "XDG_PICTURES_DIR=\"/srv/My \\\"Shots\\\"\"\n");
  // When the entry is given twice, the later one counts.
  userDirs("twice", "XDG_PICTURES_DIR=\"/srv/first\"\nXDG_PICTURES_DIR=\"/srv/later\"\n");
  // An entry that is just the home directory counts as no pictures directory set, and the answer
  // falls back to Pictures under home.
  userDirs("disabled", "XDG_PICTURES_DIR=\"$HOME/\"\n");
  // An absolute XDG_PICTURES_DIR in the environment beats the file, while a relative one is
  // ignored. A missing file gives Pictures under home, and without HOME the result is empty.
  const struct {
    std::map<std::string, std::string> env;
    std::string expected;
  } cases[] = {
      {{{"HOME", home}}, home + "/Bilder"},
      {{{"HOME", home}, {"XDG_PICTURES_DIR", "/data/pictures"}}, "/data/pictures"},
      {{{"HOME", home}, {"XDG_PICTURES_DIR", "relative"}}, home + "/Bilder"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/quoted"}}, "/srv/My \"Shots\""},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/twice"}}, "/srv/later"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/disabled"}}, home + "/Pictures"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/none"}}, home + "/Pictures"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // An unset variable is a null pointer, as with getenv. The returned pointers belong to the
    // case's map, which outlives the call.
    const host::Environment env = [&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(host::picturesDirectory(env).string(), c.expected) << c.expected;
  }
}

// fishtank/ is made in a pictures directory that exists; without one, or when
// fishtank/ cannot be had, the current directory as before.
TEST_F(HostScreenshot, ScreenshotsGoUnderFishtankInThePicturesDirectory) {
  const auto in = [](const fs::path& pictures) {
    // The path is copied into the lambda, so the pointer it returns stays valid after `in` has
    // returned. Other variables read as unset, HOME among them.
    return [p = pictures.string()](const char* name) -> const char* {
      return std::string_view(name) == "XDG_PICTURES_DIR" ? p.c_str() : nullptr;
    };
  };
  fs::create_directories(dir_ / "pictures");
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "pictures")), (dir_ / "pictures/fishtank").string());
  EXPECT_TRUE(fs::is_directory(dir_ / "pictures/fishtank"));
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "pictures")), (dir_ / "pictures/fishtank").string()) << "again";
  // A pictures directory that does not exist is not created; the next check makes sure of it.
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "missing")), ".");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  fs::create_directories(dir_ / "taken");
  // A plain file already has the name fishtank, so the directory cannot be made and the current
  // directory is the answer.
  std::ofstream(dir_ / "taken/fishtank") << "a file";
  EXPECT_EQ(host::screenshotDirectory(in(dir_ / "taken")), ".");
}

#ifdef FISHTANK_HAVE_WINDOW
// The flag is true for a release, which sets the top bit of the code: 0x01 becomes 0x81. Keys with
// an 0xE0 prefix keep it unchanged, and the bit goes on the second byte: 0x1D becomes 0x9D.
TEST(HostWindowKeys, HostKeysBecomeSetOneCodes) {
  using V = std::vector<uint8_t>;
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_ESCAPE, false), V{0x01});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_ESCAPE, true), V{0x81});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_A, false), V{0x1E});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_M, true), V{0xB2});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_1, false), V{0x02});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_0, false), V{0x0B});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_F10, false), V{0x44});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_SPACE, false), V{0x39});
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_UP, false), (V{0xE0, 0x48}));
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_RCTRL, true), (V{0xE0, 0x9D}));
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_F11, false), V{}) << "F11 and F12 belong to the host";
  EXPECT_EQ(host::setOneCodes(SDL_SCANCODE_F12, false), V{});
}

TEST(HostWindowKeys, TheWindowAndThePageSendTheSameCodesForEachKey) {
  // One table serves both hosts, read by USB usage in the window and by key
  // name in the page: a wrong usage in it sends another key from the window.
  struct Pair {
    SDL_Scancode sdl;
    const char* dom;
  };
  const Pair pairs[] = {
      {SDL_SCANCODE_ESCAPE, "Escape"},
      {SDL_SCANCODE_MINUS, "Minus"},
      {SDL_SCANCODE_EQUALS, "Equal"},
      {SDL_SCANCODE_BACKSPACE, "Backspace"},
      {SDL_SCANCODE_TAB, "Tab"},
      {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
      {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
      {SDL_SCANCODE_RETURN, "Enter"},
      {SDL_SCANCODE_LCTRL, "ControlLeft"},
      {SDL_SCANCODE_SEMICOLON, "Semicolon"},
      {SDL_SCANCODE_APOSTROPHE, "Quote"},
      {SDL_SCANCODE_GRAVE, "Backquote"},
      {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
      {SDL_SCANCODE_BACKSLASH, "Backslash"},
      {SDL_SCANCODE_COMMA, "Comma"},
      {SDL_SCANCODE_PERIOD, "Period"},
      {SDL_SCANCODE_SLASH, "Slash"},
      {SDL_SCANCODE_RSHIFT, "ShiftRight"},
      {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
      {SDL_SCANCODE_LALT, "AltLeft"},
      {SDL_SCANCODE_SPACE, "Space"},
      {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
      {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
      {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
      {SDL_SCANCODE_KP_7, "Numpad7"},
      {SDL_SCANCODE_KP_8, "Numpad8"},
      {SDL_SCANCODE_KP_9, "Numpad9"},
      {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
      {SDL_SCANCODE_KP_4, "Numpad4"},
      {SDL_SCANCODE_KP_5, "Numpad5"},
      {SDL_SCANCODE_KP_6, "Numpad6"},
      {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
      {SDL_SCANCODE_KP_1, "Numpad1"},
      {SDL_SCANCODE_KP_2, "Numpad2"},
      {SDL_SCANCODE_KP_3, "Numpad3"},
      {SDL_SCANCODE_KP_0, "Numpad0"},
      {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
      {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
      {SDL_SCANCODE_RCTRL, "ControlRight"},
      {SDL_SCANCODE_RALT, "AltRight"},
      {SDL_SCANCODE_UP, "ArrowUp"},
      {SDL_SCANCODE_LEFT, "ArrowLeft"},
      {SDL_SCANCODE_RIGHT, "ArrowRight"},
      {SDL_SCANCODE_DOWN, "ArrowDown"},
      {SDL_SCANCODE_DELETE, "Delete"},
      {SDL_SCANCODE_A, "KeyA"},
      {SDL_SCANCODE_Q, "KeyQ"},
      {SDL_SCANCODE_Z, "KeyZ"},
      {SDL_SCANCODE_1, "Digit1"},
      {SDL_SCANCODE_9, "Digit9"},
      {SDL_SCANCODE_0, "Digit0"},
      {SDL_SCANCODE_F1, "F1"},
      {SDL_SCANCODE_F10, "F10"},
  };
  std::set<unsigned> seen;  // the make code, 0xE0 prefix included
  for (const Pair& p : pairs) {
    const std::vector<uint8_t> codes = host::setOneCodes(p.sdl, false);
    // Must stop the test, since codes[0] is read below.
    ASSERT_FALSE(codes.empty()) << p.dom;
    EXPECT_EQ(codes, host::setOneCodesForDomKey(p.dom, false)) << p.dom;
    EXPECT_EQ(host::setOneCodes(p.sdl, true), host::setOneCodesForDomKey(p.dom, true)) << p.dom;
    // insert reports false for a code already seen. Keeping the prefix in the number tells ArrowUp
    // (0xE048) from Numpad8 (0x48), which share their last byte.
    EXPECT_TRUE(seen.insert(codes.size() == 2 ? 0xE000u | codes[1] : codes[0]).second)
        << p.dom << " sends another key's code";
  }
}
#endif

}  // namespace

namespace {

TEST(HostFrameChanges, RunsOfChangedBlocks) {
  using Runs = std::vector<std::pair<int, int>>;
  // Bit 0 is block 0, and a run is its first block and the one after its last. 0b1011'0001 has
  // bits 0, 4, 5 and 7 set, which gives 0-1, 4-6 and 7-8. A run reaching the last block must still
  // be closed, at ROW_BLOCKS.
  const struct {
    host::BlockMask mask;
    Runs runs;
  } cases[] = {
      {0, {}},
      {1, {{0, 1}}},
      {host::ALL_BLOCKS, {{0, host::ROW_BLOCKS}}},
      {host::BlockMask(1) << (host::ROW_BLOCKS - 1), {{host::ROW_BLOCKS - 1, host::ROW_BLOCKS}}},
      {0b1011'0001, {{0, 1}, {4, 6}, {7, 8}}},
      {host::ALL_BLOCKS & ~host::BlockMask(0b110), {{0, 1}, {3, host::ROW_BLOCKS}}},
  };
  for (const auto& c : cases) {
    Runs runs;
    // The runs are compared in the order they are reported, so they must come from the lowest
    // block up.
    host::forEachRun(c.mask, [&](int first, int end) { runs.emplace_back(first, end); });
    EXPECT_EQ(runs, c.runs) << std::hex << c.mask;
  }
}

}  // namespace
