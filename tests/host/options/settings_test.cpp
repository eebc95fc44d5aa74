// The settings file: its lines are options as on the command line, read
// with the same checks and messages, which name the file and the line; the
// command line overrides them, and --no-config leaves the file unread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/options.h"
#include "host/process/settings_path.h"

namespace {

using host::Options;
using host::ParseResult;

// Parses `args` over a settings file named "fishtank.conf" holding `text`,
// counting how often the file was read.
ParseResult parseWith(const std::string& text, std::vector<std::string_view> args, int* reads = nullptr) {
  return host::parseCommandLine(args, [&]() -> std::optional<host::SettingsFile> {
    if (reads != nullptr) ++*reads;
    return host::SettingsFile{.name = "fishtank.conf", .text = text, .error = {}};
  });
}

TEST(HostOptionsSettings, LinesAreOptionsThatTheCommandLineOverrides) {
  struct Case {
    std::string text;
    std::vector<std::string_view> args;
    std::optional<uint64_t> frames = {};
    std::vector<uint64_t> keyFrames = {};
    host::Scaling scaling = host::Scaling::sharp;
    bool scanlines = false, fullscreen = false;
  };
  const std::vector<Case> cases = {
      {.text = "frames=30\n", .args = {"--headless"}, .frames = 30},
      // Comments, blank lines, space around a line and Windows' line ends.
      {.text = "# my settings\r\n\r\n  scanlines \r\n\tscaling=integer\r\n# frames=9",
       .args = {},
       .scaling = host::Scaling::integer,
       .scanlines = true},
      {.text = "--scanlines", .args = {}, .scanlines = true},
      {.text = "frames=30", .args = {"--headless", "--frames", "5"}, .frames = 5},
      {.text = "frames=30\nkey=esc@20\nkey=space@10",
       .args = {"--headless", "--key", "esc@3"},
       .frames = 30,
       .keyFrames = {3}},
      {.text = "key=esc@20", .args = {"--headless"}, .keyFrames = {20}},
      // The window's settings stay out of a headless run, whichever says so.
      {.text = "scale=2\nscanlines\nfullscreen", .args = {"--headless", "--frames", "3"}, .frames = 3},
      {.text = "headless\nframes=3\nscaling=nearest", .args = {}, .frames = 3},
      // A screensaver keeps the look but not what it refuses.
      {.text = "fullscreen\nscale=2\nscaling=integer\nscanlines",
       .args = {"--root"},
       .scaling = host::Scaling::integer,
       .scanlines = true},
      {.text = "fullscreen\nscaling=integer", .args = {}, .scaling = host::Scaling::integer, .fullscreen = true},
  };
  for (const Case& c : cases) {
    const ParseResult r = parseWith(c.text, c.args);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
    const Options& o = r.options;
    EXPECT_EQ(o.frames, c.frames) << c.text;
    std::vector<uint64_t> keyFrames;
    for (const host::KeyPress& k : o.keys) keyFrames.push_back(k.frame);
    EXPECT_EQ(keyFrames, c.keyFrames) << c.text;
    EXPECT_EQ(o.scaling, c.scaling) << c.text;
    EXPECT_EQ(o.scanlines, c.scanlines) << c.text;
    EXPECT_EQ(o.fullscreen, c.fullscreen) << c.text;
  }
}

TEST(HostOptionsSettings, ABadLineIsNamedByTheFileAndItsNumber) {
  struct Case {
    std::string text;
    std::vector<std::string_view> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"# ok\nframes=3x", {"--headless"}, "fishtank.conf:2: --frames: not a number: \"3x\""},
      {"frames", {"--headless"}, "fishtank.conf:1: --frames: missing value"},
      {"scanlines=1", {}, "fishtank.conf:1: --scanlines: takes no value"},
      {"\n\ncolour=red", {}, "fishtank.conf:3: unknown option: \"--colour\" (see --help)"},
      {"scaling=smooth", {}, "fishtank.conf:1: --scaling: expected integer, sharp or nearest: \"smooth\""},
      {"frames=10\nframes=20", {"--headless"}, "fishtank.conf:2: --frames: given more than once"},
      {"version", {}, "fishtank.conf:1: --version: not a setting, only for the command line"},
      {"no-config", {}, "fishtank.conf:1: --no-config: not a setting, only for the command line"},
      {"export-art=a.png", {}, "fishtank.conf:1: --export-art: not a setting, only for the command line"},
      // What does not go together names the line it was read from.
      {"capture-dir=out",
       {"--headless", "--frames", "3"},
       "--capture-dir (fishtank.conf:1): needs --capture raw|rendered|both"},
      {"headless", {"--fullscreen"}, "--fullscreen: only for the window, not with --headless (fishtank.conf:1)"},
      // The command line's own mistakes are told as before.
      {"frames=30", {"--frames"}, "--frames: missing value"},
  };
  for (const Case& c : cases) {
    const ParseResult r = parseWith(c.text, c.args);
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

TEST(HostOptionsSettings, TheFileIsReadOnlyForARunAndNotWithNoConfig) {
  struct Case {
    std::vector<std::string_view> args;
    int reads;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--headless"}, 1, ""},
      {{"--headless", "--no-config"}, 0, "--headless: the aquarium lasts until Esc"},
      {{"--help"}, 0, ""},
      {{"--version"}, 0, ""},
      {{"--export-art", "sheet.png"}, 0, ""},
  };
  for (const Case& c : cases) {
    int reads = 0;
    const ParseResult r = parseWith("frames=30", c.args, &reads);
    EXPECT_EQ(reads, c.reads) << c.args.back();
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.args.back();
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << r.error;
    }
  }
  // A file that cannot be read is a bad start, unless it is not wanted.
  const auto unreadable = []() -> std::optional<host::SettingsFile> {
    return host::SettingsFile{.name = "f", .text = {}, .error = "cannot read the settings file \"f\": denied"};
  };
  EXPECT_EQ(host::parseCommandLine(std::vector<std::string_view>{}, unreadable).error,
            "cannot read the settings file \"f\": denied");
  EXPECT_TRUE(host::parseCommandLine(std::vector<std::string_view>{"--no-config"}, unreadable).ok());
  // No file at all is no setting.
  const ParseResult none = host::parseCommandLine(std::vector<std::string_view>{"--headless"},
                                                  [] { return std::optional<host::SettingsFile>(); });
  EXPECT_FALSE(none.ok());
}

TEST(HostOptionsSettings, TheFileIsInTheConfigurationDirectory) {
  struct Case {
    const char* config;
    const char* home;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"/etc/me", "/home/me", "/etc/me/fishtank/fishtank.conf"},
      {nullptr, "/home/me", "/home/me/.config/fishtank/fishtank.conf"},
      {"", "/home/me", "/home/me/.config/fishtank/fishtank.conf"},
      {"relative", "/home/me", "/home/me/.config/fishtank/fishtank.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases) {
    const auto env = [&c](const char* name) -> const char* {
      if (std::string_view(name) == "XDG_CONFIG_HOME") return c.config;
      if (std::string_view(name) == "HOME") return c.home;
      return nullptr;
    };
    EXPECT_EQ(host::settingsFilePath(env), c.path)
        << (c.config ? c.config : "unset") << ", " << (c.home ? c.home : "unset");
  }
}

}  // namespace
