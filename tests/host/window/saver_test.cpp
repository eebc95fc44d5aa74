// Where a screensaver draws, from its command line and environment.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/options/options.h"
#include "host/window/saver_target.h"

namespace {

using host::ParseResult;

// Passes command lines through the real option parser into saverTarget, together with a value for
// XSCREENSAVER_WINDOW, and checks the mode, window and error that come back. The environment is
// handed over as a lookup function, so the process's own variables are left alone and the cases
// cannot affect one another.
ParseResult parse(std::vector<std::string_view> args) { return host::parseCommandLine(args); }

// Which window a screensaver draws into: --window-id, else the one that
// XSCREENSAVER_WINDOW names, else with --root the root window.
TEST(HostWindowSaver, TheScreensaversWindow) {
  using host::SaverMode;
  // Decimal and hex name the same window here: 6291464 is 0x600008. An empty variable counts as
  // unset, and --screensaver takes precedence over the variable.
  const struct {
    std::vector<std::string_view> args;
    const char* xscreensaverWindow;
    SaverMode mode;
    uint64_t window;
    std::string error;
  } cases[] = {
      {{}, nullptr, SaverMode::none, host::ROOT_WINDOW, ""},
      {{"--root"}, nullptr, SaverMode::intoWindow, host::ROOT_WINDOW, ""},
      {{"--root"}, "0x600008", SaverMode::intoWindow, 0x600008, ""},
      {{}, "6291464", SaverMode::intoWindow, 6291464, ""},
      {{"--root"}, "", SaverMode::intoWindow, host::ROOT_WINDOW, ""},
      {{"--window-id", "0x42"}, "0x600008", SaverMode::intoWindow, 0x42, ""},
      {{"--screensaver"}, "0x600008", SaverMode::fullscreen, host::ROOT_WINDOW, ""},
      {{"--root"}, "window", SaverMode::none, host::ROOT_WINDOW, "XSCREENSAVER_WINDOW: not a number: \"window\""},
  };
  for (const auto& c : cases) {
    const ParseResult r = parse(c.args);
    // Holds for the last case too: a bad variable is reported by saverTarget, not by the parser.
    ASSERT_TRUE(r.ok()) << r.error;
    const host::SaverTarget t = host::saverTarget(r.options, [&c](const char* name) -> const char* {
      return std::string_view(name) == "XSCREENSAVER_WINDOW" ? c.xscreensaverWindow : nullptr;
    });
    const std::string named = c.xscreensaverWindow == nullptr ? "unset" : c.xscreensaverWindow;
    EXPECT_EQ(t.mode, c.mode) << named;
    EXPECT_EQ(t.window, c.window) << named;
    EXPECT_EQ(t.error, c.error) << named;
  }
}

}  // namespace
