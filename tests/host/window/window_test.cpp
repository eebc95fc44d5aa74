// The real window under a virtual X server: it shows the frames the headless
// run captures, at 4:3, and it starts, stops and fails as it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_window.h"
#include "png_read.h"

namespace {

namespace fs = std::filesystem;
using host_test::headlessFrame;
using host_test::HostWindow;
using host_test::parseXwd;
using host_test::Picture;
using host_test::Process;
using host_test::shareMatching;
using host_test::shareNotBlack;
using host_test::VirtualDisplay;
using host_test::waitForWindow;

// The sanitizers' options for a run with a library preloaded before their
// runtime: the run's own options (leak checking off in the window's tests)
// and the one that lets the preload come first.
std::string asanOptionsForPreload() {
  const char* own = std::getenv("ASAN_OPTIONS");
  std::string options = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (own != nullptr && *own != '\0') options += std::string(":") + own;
  return options;
}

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
    // The window says on the picture that it paused, whether before the
    // screenshot or after it, and may still have its first hint there:
    // those corners are left out of the comparison.
    const std::vector<host::Rect> note =
        host_test::notesOver({0, 0, 640 * scale, 480 * scale}, 640 * scale, 480 * scale);
    EXPECT_GT(shareMatching(shown, expected, note), 0.999)
        << "frame " << frame << " at scale " << scale << " " << renderer;
    EXPECT_LT(shareMatching(shown, headlessFrame(frame + 40), note), 0.99) << "the comparison tells frames apart";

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
  Process closing({FISHTANK_BINARY, "--scale", "1", "--display-code", "6", "--exit-at-end=0"}, env());
  EXPECT_EQ(closing.wait(), 1);
  EXPECT_EQ(closing.out(), "") << "in the window DOS prints on the virtual screen, whatever stdout is";

  // Without --exit-at-end the window goes on showing the DOS prompt.
  Process staying({FISHTANK_BINARY, "--scale", "1", "--display-code", "6", "--pause-at", "100"}, env());
  EXPECT_TRUE(staying.waitForStderr("paused at frame 100", std::chrono::seconds(60))) << staying.err();
  staying.signal(SIGTERM);
  EXPECT_EQ(staying.wait(), 143);
}

// --exit-at-end=SECONDS shows the final screen that long in virtual time
// before the window closes: the recording has that many more frames.
TEST_F(HostWindow, TheFinalScreenStaysAsLongAsAsked) {
  if (host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = host_test::makeTempDir("fishtank-hold");
  ASSERT_FALSE(dir.empty());
  std::vector<int> frames;
  for (const char* seconds : {"1", "2"}) {
    const fs::path video = dir / (std::string("held-") + seconds + ".mkv");
    Process window({FISHTANK_BINARY, "--scale", "1", "--display-code", "6", std::string("--exit-at-end=") + seconds,
                    "--record", video.string()},
                   env());
    EXPECT_EQ(window.wait(std::chrono::seconds(60)), 1) << window.err();
    const auto [code, packets] =
        host_test::runToEnd({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                             "stream=nb_read_packets", "-of", "csv=p=0", video.string()});
    EXPECT_EQ(code, 0);
    frames.push_back(std::atoi(packets.c_str()));
  }
  EXPECT_NEAR(frames[0], 70.086, 2.0) << "the final screen for a second";
  EXPECT_NEAR(frames[1] - frames[0], 70.086, 1.0) << "one second of display frames more";
  fs::remove_all(dir);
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

// Ctrl+Q and Ctrl+W close the window as its close button does; Q and W
// alone are the program's, and leave it open (the key list that F1 then
// shows in the title comes after them). Typed as a keyboard types them,
// through the X server's test extension (xdotool), with the modifier held.
TEST_F(HostWindow, CtrlQAndCtrlWCloseTheWindowButTheLettersAloneDoNot) {
  const std::string xdotool = host::findOnPath("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (tools/build/setup.sh installs it)";
  for (const auto& [letter, typed] : {std::pair{XK_q, "ctrl+q"}, std::pair{XK_w, "ctrl+w"}}) {
    Process window({FISHTANK_BINARY, "--scale", "1", "--pause-at", "30"}, env());
    ASSERT_TRUE(window.waitForStderr("paused at frame 30", std::chrono::seconds(60))) << window.err();
    host_test::XClient x(display_->name());
    ASSERT_TRUE(x.ok());
    const ::Window w = waitForWindow(x);
    ASSERT_NE(w, 0u);
    x.key(w, letter, true);
    x.key(w, letter, false);
    x.key(w, XK_F1, true);
    x.key(w, XK_F1, false);
    std::string title;
    for (int i = 0; i < 600 && (title = x.title(w)).find("keys:") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(title.find("Ctrl+Q or Ctrl+W close"), std::string::npos) << title;
    const auto [typedCode, typedOut] =
        host_test::runToEnd({xdotool, "windowfocus", "--sync", std::to_string(w), "key", typed}, env());
    EXPECT_EQ(typedCode, 0) << typedOut;
    EXPECT_EQ(window.wait(std::chrono::seconds(30)), 0) << window.err();
  }
}

// A run closed by a key ends cleanly: nothing reaches the X window once it
// is gone, where an error would end the process with 1 and Xlib's lines.
// SDL's wait for events wakes itself by sending the window a message over a
// connection of its own, which the server may take after the window's end:
// the paused window, which waits for the key, must never have it sent. The
// messages are named as they are sent; the race itself is too narrow to be
// seen in a few runs.
TEST_F(HostWindow, ClosingByAKeySendsTheWindowNothingThatCanOutliveIt) {
  const std::string xdotool = host::findOnPath("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (tools/build/setup.sh installs it)";
  const fs::path sent = fs::path(::testing::TempDir()) / "fishtank_sent_messages";
  for (int run = 0; run < 3; ++run) {
    fs::remove(sent);
    std::vector<std::string> environment = env();
#ifdef FISHTANK_EMULATED
    const char* preload = "QEMU_SET_ENV=LD_PRELOAD=" FISHTANK_SENT_MESSAGES;
#else
    const char* preload = "LD_PRELOAD=" FISHTANK_SENT_MESSAGES;
#endif
    environment.insert(environment.end(),
                       {preload, "FISHTANK_TEST_SENT_MESSAGES=" + sent.string(), asanOptionsForPreload()});
    Process window({FISHTANK_BINARY, "--scale", "1", "--pause-at", "30"}, environment);
    ASSERT_TRUE(window.waitForStderr("paused at frame 30", std::chrono::seconds(60))) << window.err();
    host_test::XClient x(display_->name());
    ASSERT_TRUE(x.ok());
    const ::Window w = waitForWindow(x);
    ASSERT_NE(w, 0u);
    // A key the program ignores first, then the one that closes the window.
    for (const char* typed : {"shift", "ctrl+q"})
      host_test::runToEnd({xdotool, "windowfocus", "--sync", std::to_string(w), "key", typed}, env());
    EXPECT_EQ(window.wait(std::chrono::seconds(30)), 0) << "run " << run << ": " << window.err();
    EXPECT_EQ(window.err().find("X Error"), std::string::npos) << window.err();
    std::ifstream in(sent);
    const std::string names((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(names.find("_SDL_WAKEUP"), std::string::npos) << "run " << run << " sent:\n" << names;
  }
}

// Esc, held from the opening page on, reaches the keyboard port: the
// aquarium ends after its first frame and the show runs to its end.
TEST_F(HostWindow, EscFromTheHostKeyboardEndsTheAquarium) {
  Process window({FISHTANK_BINARY, "--scale", "1", "--exit-at-end=0", "--dos-output", "stdout"}, env());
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
  // Once it has ended, the title and the picture say how to leave.
  const std::string ended = "the program has ended: any key closes the window";
  std::string title;
  for (int i = 0; i < 600 && (title = x.title(w)) != "fishtank - " + ended; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(title, "fishtank - " + ended);
  const host::Rect note = host_test::messageRect({ended}, {0, 0, 640, 480});
  int64_t ink = 0;
  for (int i = 0; i < 100 && (ink = host_test::inkIn(shown(w), note)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GT(ink, 500);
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
  // The notes of the pause over it, in the picture's place.
  const std::vector<host::Rect> notes = host_test::notesOver({0, 0, 1280, 960}, 1280, 1024);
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
        shareMatching(inside(full), expected, notes) > 0.999)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(full.width, 1280);
  ASSERT_EQ(full.height, 1024);
  EXPECT_EQ(barsBlack(full), 1.0);
  EXPECT_GT(shareMatching(inside(full), expected, notes), 0.999);
  x.key(w, XK_F11, true);
  x.key(w, XK_F11, false);
  EXPECT_EQ(waitForWidth(640).height, 480);
  window.signal(SIGTERM);
  EXPECT_EQ(window.wait(), 143);
}

// F12 saves both screenshots in fishtank/ of the pictures directory, both
// made when missing, the 4:3 one at the size shown; or it says which file
// it could not write and why (here, where no pictures directory can be
// made, the current one, which is gone). The title says where, or why
// not, for a few seconds.
TEST_F(HostWindow, F12SavesBothScreenshotsOrSaysWhyNot) {
  const struct {
    bool saved;
    std::vector<std::string> says;
    std::string title;
  } cases[] = {
      {true,
       {"saved ", "/pictures/fishtank/fishtank-0001.png and ", "/pictures/fishtank/fishtank-0001-native.png"},
       "fishtank - paused at frame 200 - screenshot saved in "},
      {false,
       {"screenshot not saved: cannot write ", "fishtank-0001.png", ": No such file or directory"},
       "fishtank - paused at frame 200 - screenshot not saved: cannot write"},
  };
  for (const auto& [saved, says, title] : cases) {
    SCOPED_TRACE(saved ? "a pictures directory to make" : "no pictures directory and no current one");
    const fs::path dir = host_test::makeTempDir("fishtank-f12");
    ASSERT_FALSE(dir.empty());
    std::vector<std::string> environment = env();
    environment.push_back("XDG_PICTURES_DIR=" + (dir / "pictures").string());
    Process window({FISHTANK_BINARY, "--scale", "2", "--pause-at", "200"}, environment, dir.string());
    ASSERT_TRUE(window.waitForStderr("paused at frame 200", std::chrono::seconds(60))) << window.err();
    host_test::XClient x(display_->name());
    ASSERT_TRUE(x.ok());
    const ::Window w = waitForWindow(x);
    if (!saved) fs::remove(dir);
    x.key(w, XK_F12, true);
    x.key(w, XK_F12, false);
    EXPECT_TRUE(window.waitForStderr(says.back(), std::chrono::seconds(30))) << window.err();
    const std::string line = window.err().substr(window.err().rfind("fishtank: ", window.err().find(says.back())));
    for (const std::string& part : says) EXPECT_NE(line.find(part), std::string::npos) << line;
    std::string shown;
    for (int i = 0; i < 100 && (shown = x.title(w)).rfind(title, 0) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(shown.rfind(title, 0), 0u) << shown;
    if (saved) {
      EXPECT_EQ(shown, title + (dir / "pictures" / "fishtank").string());
    }
    window.signal(SIGTERM);
    EXPECT_EQ(window.wait(), 143);
    const host_test::Png scaled = host_test::readPng(dir / "pictures/fishtank/fishtank-0001.png");
    const host_test::Png native = host_test::readPng(dir / "pictures/fishtank/fishtank-0001-native.png");
    EXPECT_EQ(scaled.format != 0, saved);
    EXPECT_EQ(native.format != 0, saved);
    if (saved) {
      EXPECT_EQ(std::pair(scaled.width, scaled.height), std::pair(1280, 960)) << "as the window shows it";
      EXPECT_EQ(native.height, 400);
    }
    fs::remove_all(dir);
  }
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

// Files in a directory, each whole under its final name: PNG files that
// read, and no temporary file.
size_t wholePngsIn(const fs::path& dir) {
  size_t whole = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_NE(name[0], '.') << "left behind: " << name;
    EXPECT_NE(host_test::readPng(e.path()).format, 0) << "not a whole PNG: " << name;
    ++whole;
  }
  return whole;
}

// The X server going away under the window: the recording and the captures
// are finished, each with the frames shown, and the run ends with one line
// and exit code 1.
TEST_F(HostWindow, ALostDisplayFinishesTheRecordingAndTheCaptures) {
  if (host::findOnPath("ffprobe").empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = host_test::makeTempDir("fishtank-lost"), frames = dir / "frames";
  ASSERT_FALSE(dir.empty());
  fs::create_directory(frames);
  Process window({FISHTANK_BINARY, "--scale", "1", "--record", (dir / "live.mkv").string(), "--capture-dir",
                  frames.string(), "--capture", "rendered"},
                 env());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(frames / "frame-000030.png") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  display_.reset();  // the X server ends
  EXPECT_EQ(window.wait(std::chrono::seconds(60)), 1) << window.err();
  EXPECT_TRUE(window.ending().exited);
  EXPECT_EQ(window.err(), "fishtank: lost the connection to the display\n");
  const size_t captured = wholePngsIn(frames);
  EXPECT_GT(captured, 30u);
  // The frame in hand when the display went may have reached only one of them.
  EXPECT_NEAR(host_test::videoPackets(dir / "live.mkv"), double(captured), 1.0);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  fs::remove_all(dir);
}

// An encoder slower than the display holds the machine back, but the window
// still shows the frames as they come and ends at once on a signal.
TEST_F(HostWindow, ASlowEncoderNeitherFreezesTheWindowNorDelaysASignal) {
  const fs::path dir = host_test::makeTempDir("fishtank-slow");
  ASSERT_FALSE(dir.empty());
  fs::create_directory(dir / "bin");
  // Takes frames (640x400 BMP images), each after a pause of 25 ms, and
  // counts them; its video is taken for one that plays.
  std::ofstream(dir / "bin" / "ffmpeg") << "#!/bin/sh\n"
                                        << "case \"$*\" in *' null '*) exit 0;; esac\n"
                                        << "while [ \"$(head -c 768054 | wc -c)\" -eq 768054 ]; do\n"
                                        << "  echo >> '" << (dir / "taken").string() << "'\n"
                                        << "  sleep 0.025\n"
                                        << "done\n"
                                        << "echo video\n";
  fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
  std::vector<std::string> environment = env();
  environment.push_back("PATH=" + (dir / "bin").string() + ":/usr/bin:/bin");
  Process window(
      {FISHTANK_BINARY, "--scale", "1", "--stats", "--frames", "2000", "--record", (dir / "slow.mkv").string()},
      environment);
  const auto taken = [&dir] {
    const std::string t = host_test::readFile(dir / "taken");
    return std::count(t.begin(), t.end(), '\n');
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Long enough that the frames waiting in the queue and the pipe (about 40)
  // are the smaller part of those the machine started.
  while (taken() < 80 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  window.signal(SIGINT);
  EXPECT_EQ(window.wait(std::chrono::seconds(30)), 130) << window.err();
  EXPECT_TRUE(window.ending().exited);
  unsigned long long started = 0, presented = 0;
  const size_t at = window.err().find("frames started");
  ASSERT_NE(at, std::string::npos) << window.err();
  const size_t from = window.err().rfind("; ", at);
  ASSERT_EQ(std::sscanf(window.err().c_str() + from + 2, "%llu frames started, %llu presented", &started, &presented),
            2)
      << window.err();
  // Even in a window that keeps up, about every second frame of the opening
  // page changes nothing and is not presented; one that froze once the
  // queue was full would have presented a sixth of them.
  EXPECT_GT(presented * 3, started) << "the window stopped showing frames while the machine ran behind\n"
                                    << window.err();
  fs::remove_all(dir);
}

// A signal while the encoder finishes the video, once the window's run has
// ended, still gives the signal's code; the video is finished first. The
// stand-in encoder finishes once the signal has been sent.
TEST_F(HostWindow, ASignalWhileTheVideoIsFinishedGivesItsCode) {
  const fs::path dir = host_test::makeTempDir("fishtank-finish");
  ASSERT_FALSE(dir.empty());
  fs::create_directory(dir / "bin");
  const fs::path finishing = dir / "finishing", signalled = dir / "signalled";
  std::ofstream(dir / "bin" / "ffmpeg") << "#!/bin/sh\ncat > /dev/null\ntouch '" << finishing.string()
                                        << "'\nwhile [ ! -e '" << signalled.string()
                                        << "' ]; do sleep 0.01; done\necho video\n";
  fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
  std::vector<std::string> environment = env();
  environment.push_back("PATH=" + (dir / "bin").string() + ":/usr/bin:/bin");
  Process window({FISHTANK_BINARY, "--scale", "1", "--frames", "5", "--record", (dir / "show.mkv").string()},
                 environment);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(finishing) && !window.ended() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(finishing)) << window.err();
  window.signal(SIGHUP);
  const std::ofstream mark(signalled);
  EXPECT_EQ(window.wait(std::chrono::seconds(60)), 129) << window.err();
  EXPECT_EQ(window.err(), "");
  EXPECT_EQ(host_test::readFile(dir / "show.mkv"), "video\n");
  fs::remove_all(dir);
}

// Started with standard output closed, the DOS output (here the refusal of
// the display) never goes into the display's connection, which would take
// that number: the run ends with the program's code.
TEST_F(HostWindow, ClosedStandardOutputKeepsTheDosOutputOffTheDisplay) {
  Process window({"/bin/sh", "-c", "exec \"$0\" --scale 1 --display-code 6 --exit-at-end >&-", FISHTANK_BINARY}, env());
  EXPECT_EQ(window.wait(std::chrono::seconds(60)), 1) << window.err();
  EXPECT_TRUE(window.ending().exited);
  EXPECT_EQ(window.err(), "");
}

}  // namespace

// --- as a screensaver ----------------------------------------------------------

struct Rect {
  int x, y, width, height;
};

Picture crop(const Picture& p, Rect r) {
  Picture c{r.width, r.height, {}};
  for (int y = r.y; y < r.y + r.height; ++y)
    c.rgb.insert(c.rgb.end(), p.rgb.begin() + y * p.width + r.x, p.rgb.begin() + y * p.width + r.x + r.width);
  return c;
}

// Whether every pixel outside the rectangle is black.
bool blackAround(const Picture& p, Rect r) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const bool in = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
      if (!in && p.rgb[size_t(y) * p.width + x] != 0) return false;
    }
  return true;
}

// Another program's window, named by its id: fishtank draws the headless
// frame into it, 4:3 and letterboxed at each size the window is given, and
// prints nothing of its own; SIGTERM ends it with 0.
// Also where the system refuses shared memory of more than 1.5 MB: from the
// first size that needs more, the pixels go over the X connection instead,
// which is said once, and the picture goes on at every size.
TEST_F(HostWindow, AsAScreensaverDrawsIntoAnotherProgramsWindowAtEverySize) {
  ASSERT_FALSE(host::findOnPath("xwd").empty()) << "xwd is not installed";
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const Picture expected = headlessFrame(520);
  for (const bool limited : {false, true}) {
    const ::Window w = x.create(800, 450);
    std::vector<std::string> environment = env();
    if (limited) {
      // The sanitizers' runtime need not come first: the preloaded library is no program of theirs.
#ifdef FISHTANK_EMULATED
      // A library of the emulated CPU: qemu-user preloads it for the program
      // alone, not for the shell and the emulator that start it.
      const char* preload = "QEMU_SET_ENV=LD_PRELOAD=" FISHTANK_SHM_LIMIT;
#else
      const char* preload = "LD_PRELOAD=" FISHTANK_SHM_LIMIT;
#endif
      environment.insert(environment.end(), {preload, "FISHTANK_TEST_SHM_MAX=1500000", asanOptionsForPreload()});
    }
    Process saver({FISHTANK_BINARY, "--window-id", host_test::hexId(w), "--pause-at", "520"}, environment);
    ASSERT_TRUE(saver.waitForStderr("paused at frame 520", std::chrono::seconds(60))) << saver.err();
    // Wider, taller, smaller and larger than the picture: where the picture
    // goes, the largest 4:3 rectangle centred; black around it. 800x450 fits
    // in 1.5 MB, 640x640 does not.
    const struct {
      int width, height;
      Rect picture;
    } sizes[] = {{800, 450, {100, 0, 600, 450}},
                 {640, 640, {0, 80, 640, 480}},
                 {333, 250, {0, 0, 333, 249}},
                 {1000, 750, {0, 0, 1000, 750}}};
    for (const auto& [width, height, r] : sizes) {
      if (width != 800) x.resize(w, width, height);
      Picture p;
      for (int i = 0; i < 100; ++i) {
        p = shown(w);
        if (p.width == width && p.height == height && blackAround(p, r) && shareMatching(crop(p, r), expected) > 0.999)
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ASSERT_EQ(p.width, width);
      ASSERT_EQ(p.height, height);
      EXPECT_TRUE(blackAround(p, r)) << width << "x" << height << (limited ? " limited" : "");
      EXPECT_GT(shareMatching(crop(p, r), expected), 0.999) << width << "x" << height << (limited ? " limited" : "");
    }
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.wait(), 0);
    EXPECT_EQ(saver.err(), limited ? "fishtank: paused at frame 520\n"
                                     "fishtank: cannot share a 640x640 picture with the X server (cannot make a shared "
                                     "memory segment); sending it over the connection instead\n"
                                   : "fishtank: paused at frame 520\n");
    x.destroy(w);
  }
}

// The ways a screensaver's window is named: by id in decimal or hex, with
// xscreensaver's one-dash spelling, by XSCREENSAVER_WINDOW with or without
// --root, and the root window itself. Drawing covers the window's magenta.
TEST_F(HostWindow, AsAScreensaverFindsItsWindowAsXscreensaverNamesIt) {
  ASSERT_FALSE(host::findOnPath("xwd").empty()) << "xwd is not installed";
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const auto count = [](const Picture& p, uint32_t colour) { return std::count(p.rgb.begin(), p.rgb.end(), colour); };
  const Picture frame = headlessFrame(5);
  ASSERT_EQ(count(frame, 0xFF00FF), 0) << "frame 5 must not show the colour looked for";
  enum class Named { decimal, hex, oneDash, environment, environmentAndRoot, root };
  for (const Named named :
       {Named::decimal, Named::hex, Named::oneDash, Named::environment, Named::environmentAndRoot, Named::root}) {
    const ::Window w = named == Named::root ? x.root() : x.create(320, 240);
    x.paint(w, 0xFF00FF);
    ASSERT_GT(count(shown(w), 0xFF00FF), 0);
    std::vector<std::string> args = {FISHTANK_BINARY, "--pause-at", "5"};
    std::vector<std::string> environment = env();
    switch (named) {
      case Named::decimal: args.insert(args.end(), {"--window-id", std::to_string(w)}); break;
      case Named::hex: args.insert(args.end(), {"--window-id", host_test::hexId(w)}); break;
      case Named::oneDash: args.insert(args.end(), {"-window-id", host_test::hexId(w), "-fps"}); break;
      case Named::environmentAndRoot: args.push_back("-root"); [[fallthrough]];
      case Named::environment: environment.push_back("XSCREENSAVER_WINDOW=" + host_test::hexId(w)); break;
      case Named::root: args.push_back("--root"); break;
    }
    Process saver(args, environment);
    ASSERT_TRUE(saver.waitForStderr("paused at frame 5", std::chrono::seconds(60))) << saver.err();
    Picture p;
    for (int i = 0; i < 50 && count(p = shown(w), 0xFF00FF) > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(count(p, 0xFF00FF), 0) << int(named);
    EXPECT_EQ(p.width, named == Named::root ? 1280 : 320) << int(named);
    saver.signal(SIGTERM);
    EXPECT_EQ(saver.wait(), 0) << int(named);
    if (named != Named::root) x.destroy(w);
  }
}

// The window's owner may destroy it first: the run ends, quietly, with 0. A
// window that does not exist is an error before the run. A show that ends
// by itself (the display refused) ends the run: no final screen is held.
TEST_F(HostWindow, AsAScreensaverEndsWhenItsWindowGoes) {
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = x.create(320, 240);
  Process refused({FISHTANK_BINARY, "--window-id", host_test::hexId(w), "--display-code", "6"}, env());
  EXPECT_EQ(refused.wait(std::chrono::seconds(30)), 1);

  Process saver({FISHTANK_BINARY, "--window-id", host_test::hexId(w), "--pause-at", "5"}, env());
  ASSERT_TRUE(saver.waitForStderr("paused at frame 5", std::chrono::seconds(60))) << saver.err();
  x.destroy(w);
  EXPECT_EQ(saver.wait(std::chrono::seconds(30)), 0);
  EXPECT_EQ(saver.err(), "fishtank: paused at frame 5\n");

  Process missing({FISHTANK_BINARY, "--window-id", host_test::hexId(w)}, env());
  EXPECT_EQ(missing.wait(std::chrono::seconds(30)), 2);
  EXPECT_EQ(missing.err(), "fishtank: no X window " + host_test::hexId(w) + " on this display\n");
}

// --screensaver fills the screen, and any key, click or move of the mouse
// ends it with 0; appearing under the pointer does not. Its grace at the
// start, a tenth here, is over before the window has the whole screen.
TEST_F(HostWindow, TheFullscreenScreensaverEndsAtAnyInput) {
  if (!startManager()) GTEST_SKIP() << "no window manager: openbox is not installed";
  std::vector<std::string> environment = env();
  environment.push_back("FISHTANK_TEST_DEADLINE_DIVISOR=10");
  enum class Input { key, click, motion };
  for (const Input input : {Input::key, Input::click, Input::motion}) {
    Process saver({FISHTANK_BINARY, "--screensaver", "--pause-at", "30"}, environment);
    ASSERT_TRUE(saver.waitForStderr("paused at frame 30", std::chrono::seconds(60))) << saver.err();
    host_test::XClient x(display_->name());
    ASSERT_TRUE(x.ok());
    const ::Window w = waitForWindow(x);
    ASSERT_NE(w, 0u);
    host_test::XClient::Box box;
    for (int i = 0; i < 100 && (box = x.inside(w)).width != 1280; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(box.width, 1280);
    EXPECT_EQ(box.height, 1024);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(saver.ended()) << "ended before any input: " << saver.err();
    switch (input) {
      case Input::key: x.key(w, XK_a, true); break;
      case Input::click: x.click(w); break;
      case Input::motion: x.movePointer(40, 30); break;
    }
    EXPECT_EQ(saver.wait(std::chrono::seconds(30)), 0) << int(input);
  }
}

// What the mouse does in the first moments of the fullscreen screensaver
// (2 seconds from its window's first picture) ends nothing: a move as soon
// as the window shows is let pass, one after the grace ends the run.
TEST_F(HostWindow, TheFullscreenScreensaverLetsTheFirstMomentsPass) {
  if (!startManager()) GTEST_SKIP() << "no window manager: openbox is not installed";
  Process saver({FISHTANK_BINARY, "--screensaver"}, env());
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = waitForWindow(x);
  ASSERT_NE(w, 0u);
  x.movePointer(40, 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ASSERT_FALSE(saver.ended()) << "ended by a move in its first moments: " << saver.err();
  x.movePointer(-40, -30);
  EXPECT_EQ(saver.wait(std::chrono::seconds(30)), 0);
}
