// Windows and displays a screensaver may be given that it cannot draw on, or
// that go away under it: each ends the run with one line of fishtank's own
// (or quietly, when the window's owner ended it) and the right exit code,
// never with Xlib's report of an error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host_window.h"

namespace {

using host_test::hexId;
using host_test::HostWindow;
using host_test::Process;
using host_test::VirtualDisplay;
using HostWindowForeign = HostWindow;

// A window that takes input only has nothing to draw into: refused before
// the run as a window that does not exist is.
TEST_F(HostWindowForeign, AnInputOnlyWindowIsRefusedInOneLine) {
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window w = x.createInputOnly(320, 240);
  Process saver({FISHTANK_BINARY, "--window-id", hexId(w), "--frames", "20"}, env());
  EXPECT_EQ(saver.wait(std::chrono::seconds(60)), 2);
  EXPECT_EQ(saver.err(), "fishtank: X window " + hexId(w) + " is an input-only window: nothing can be drawn in it\n");
  x.destroy(w);
}

// The window's owner may destroy it at any moment from the start on, even
// while fishtank takes it over: either the window is not found (exit 2,
// one line), or its end is the run's (exit 0, nothing said). The window goes
// after a delay that runs through the first milliseconds of the start, where
// the takeover happens.
TEST_F(HostWindowForeign, AWindowDestroyedAtTheStartEndsTheRun) {
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  for (int delayUs = 0; delayUs <= 60'000; delayUs += 1'500) {
    const ::Window w = x.create(320, 240);
    Process saver({FISHTANK_BINARY, "--window-id", hexId(w), "--frames", "2000"}, env());
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    x.destroy(w);
    const int code = saver.wait(std::chrono::seconds(60));
    const std::string notFound = "fishtank: no X window " + hexId(w) + " on this display\n";
    EXPECT_TRUE((code == 0 && saver.err().empty()) || (code == 2 && saver.err() == notFound))
        << "destroyed after " << delayUs << " us: exit " << code << "\n"
        << saver.err();
  }
}

// On an 8-bit display nothing fishtank draws would show: its own window,
// the root window and another's window are refused with one line naming the
// visual, exit 1. 16 bits a pixel are drawn on.
TEST(HostWindowVisual, AnEightBitDisplayIsRefusedInOneLine) {
  if (host::findOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  for (const int depth : {8, 16}) {
    VirtualDisplay display("1024x768", depth);
    ASSERT_TRUE(display.ok()) << depth << " bits";
    host_test::XClient x(display.name());
    ASSERT_TRUE(x.ok());
    const ::Window theirs = x.create(320, 240);
    const std::vector<std::string> env = {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY="};
    for (const std::vector<std::string>& where :
         {std::vector<std::string>{"--scale", "1"}, {"--root"}, {"--window-id", hexId(theirs)}}) {
      std::vector<std::string> args = {FISHTANK_BINARY, "--frames", "30"};
      args.insert(args.end(), where.begin(), where.end());
      Process run(args, env);
      const int code = run.wait(std::chrono::seconds(60));
      if (depth == 8) {
        EXPECT_EQ(code, 1) << where.front();
        EXPECT_EQ(std::count(run.err().begin(), run.err().end(), '\n'), 1) << where.front() << "\n" << run.err();
        EXPECT_NE(run.err().find("is 8-bit "), std::string::npos) << where.front() << "\n" << run.err();
      } else {
        EXPECT_EQ(code, 0) << where.front() << "\n" << run.err();
        EXPECT_EQ(run.err(), "") << where.front();
      }
    }
  }
}

// A display of 10 bits a channel shows the picture as one of 8 does: in
// fishtank's own window and in another's, with nothing said but the pause.
class HostWindowTenBits : public HostWindow {
  int screenDepth() const override { return 30; }
};

TEST_F(HostWindowTenBits, ShowsThePictureAsATwentyFourBitDisplayDoes) {
  ASSERT_FALSE(host::findOnPath("xwd").empty()) << "xwd is not installed";
  host_test::XClient x(display_->name());
  ASSERT_TRUE(x.ok());
  const ::Window theirs = x.create(640, 480);
  const host_test::Picture expected = host_test::headlessFrame(520);
  // The pause's note, the hint it replaces and the pause's mark.
  const std::vector<host::Rect> note = host_test::notesOver({0, 0, 640, 480}, 640, 480);
  for (const bool own : {true, false}) {
    std::vector<std::string> args = {FISHTANK_BINARY, "--pause-at", "520"};
    const std::vector<std::string> where =
        own ? std::vector<std::string>{"--scale", "1"} : std::vector<std::string>{"--window-id", hexId(theirs)};
    args.insert(args.end(), where.begin(), where.end());
    Process run(args, env());
    ASSERT_TRUE(run.waitForStderr("paused at frame 520", std::chrono::seconds(60))) << where.front() << run.err();
    const ::Window w = own ? host_test::waitForWindow(x) : theirs;
    ASSERT_NE(w, 0u) << "no window shown";
    host_test::Picture p;
    const auto drawn = [&] {
      p = shown(w);
      return p.width == 640 && p.height == 480 && host_test::shareMatching(p, expected, note) > 0.999;
    };
    for (int i = 0; i < 100 && !drawn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(p.width, 640) << where.front();
    ASSERT_EQ(p.height, 480) << where.front();
    EXPECT_GT(host_test::shareMatching(p, expected, note), 0.999) << where.front();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), own ? 143 : 0) << where.front();
    EXPECT_EQ(run.err(), "fishtank: paused at frame 520\n") << where.front();
  }
  x.destroy(theirs);
}

}  // namespace
