// The command-line parser: good lines give the options meant, bad ones one
// message naming the problem.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/keys.h"
#include "host/options.h"

namespace {

using host::CaptureKind;
using host::ParseResult;

// Passes argument lists to host::parseCommandLine and checks the options or the error text that
// come back. The lists hold no program name: the first element is already an argument. Two tests
// are tables with one command line a row, checked with EXPECT so that a bad row doesn't hide those
// after it; one looks only at whether a line is accepted, the other at the exact message. The last
// test calls scanCodeForKeyName directly.
ParseResult parse(std::vector<std::string_view> args) { return host::parseCommandLine(args); }

TEST(CliOptions, NoArgumentsOpensTheWindowWithDefaults) {
  const ParseResult r = parse({});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.action, host::Action::run);
  EXPECT_FALSE(r.options.headless);
  // Unset, which is not the same as zero: a given value of 0 is refused.
  EXPECT_FALSE(r.options.frames);
  EXPECT_EQ(r.options.displayCode, 8);
  EXPECT_EQ(r.options.capture, CaptureKind::none);
}

TEST(CliOptions, HeadlessRunWithEverything) {
  // Mixes both ways of giving a value, "--key esc@300" and "--key=Space@10+2". --key may be
  // repeated, while a second --frames or --headless is an error.
  const ParseResult r = parse({"--headless", "--frames", "400", "--key", "esc@300", "--key=Space@10+2",
                               "--display-code", "0x0A", "--capture-dir", "d", "--capture=both", "--capture-range",
                               "5:399", "--overwrite", "--dos-output", "screen"});
  ASSERT_TRUE(r.ok()) << r.error;
  const host::Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 400u);
  ASSERT_EQ(o.keys.size(), 2u);
  // Keys stay in the order given, not sorted by frame: the one at 300 comes before the one at 10.
  EXPECT_EQ(o.keys[0].scanCode, 0x01);
  EXPECT_EQ(o.keys[0].frame, 300u);
  // No "+" part was given, so the hold is the default. The second key's "+2" sets it to 2.
  EXPECT_EQ(o.keys[0].duration, host::DEFAULT_KEY_FRAMES);
  EXPECT_EQ(o.keys[1].scanCode, 0x39);
  EXPECT_EQ(o.keys[1].frame, 10u);
  EXPECT_EQ(o.keys[1].duration, 2u);
  EXPECT_EQ(o.displayCode, 10);
  EXPECT_EQ(o.captureDir, "d");
  EXPECT_EQ(o.capture, CaptureKind::both);
  // Must stop the test here, since reading through an empty optional is undefined.
  ASSERT_TRUE(o.captureRange);
  EXPECT_EQ(o.captureRange->first, 5u);
  EXPECT_EQ(o.captureRange->last, 399u);
  EXPECT_TRUE(o.overwrite);
  EXPECT_EQ(o.dosOutput, host::DosOutput::screen);
}

TEST(CliOptions, CaptureRangeDefaultsToTheWholeRun) {
  ParseResult r = parse({"--headless", "--frames", "400", "--capture-dir", "d", "--capture", "raw"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.effectiveCaptureRange().first, 0u);
  // With no range given, the last frame is the run's length less one: 400 - 1 = 399.
  EXPECT_EQ(r.options.effectiveCaptureRange().last, 399u);
  // Without --frames there is no length to work from, so the range ends at the highest frame
  // number a capture may have.
  r = parse({"--headless", "--capture-dir", "d", "--capture", "raw"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.effectiveCaptureRange().last, host::MAX_CAPTURE_FRAME) << "six digits a name";
}

TEST(CliOptions, HelpAndVersionWinOverTheRest) {
  // --bogus alone would be an error, but here it follows --help and the action must still be help.
  // Only the action is checked, not ok().
  EXPECT_EQ(parse({"--headless", "--help", "--bogus"}).options.action, host::Action::help);
  EXPECT_EQ(parse({"-h"}).options.action, host::Action::help);
  EXPECT_EQ(parse({"--version"}).options.action, host::Action::version);
  // --overwrite goes with --export-art, whereas --headless is refused beside it.
  const ParseResult art = parse({"--export-art", "sheet.png", "--overwrite"});
  ASSERT_TRUE(art.ok()) << art.error;
  EXPECT_EQ(art.options.action, host::Action::exportArt);
  EXPECT_EQ(art.options.exportArt, "sheet.png");
}

TEST(CliOptions, NumbersAtTheirLimits) {
  struct Case {
    std::vector<std::string_view> args;
    bool ok;
  };
  // Rows sit on both sides of each limit. Frames number from 0, so with at most 100000000 frames
  // in a run the last start for a key is 99999999. A hold has its own limit of 1 to 100000000 and
  // may reach past that last frame, as the "z" row shows. The display code must fit a byte in
  // decimal or hex. A capture range may be a single frame, as in 7:7.
  const std::vector<Case> cases = {
      {{"--frames", "1"}, true},
      {{"--frames", "100000000"}, true},
      {{"--frames", "100000001"}, false},
      {{"--frames", "0"}, false},
      {{"--display-code", "0"}, true},
      {{"--display-code", "255"}, true},
      {{"--display-code", "0xff"}, true},
      {{"--display-code", "256"}, false},
      {{"--display-code", "0x100"}, false},
      {{"--key", "a@0"}, true},
      {{"--key", "z@99999999+100000000"}, true},
      {{"--key", "a@100000000"}, false},
      {{"--key", "a@1+0"}, false},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "0:999999"}, true},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "0:1000000"}, false},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "7:7"}, true},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse(c.args);
    // The message prints args[0] and args[1], so each row in this table needs at least two
    // arguments.
    EXPECT_EQ(r.ok(), c.ok) << c.args[0] << " " << c.args[1] << ": " << r.error;
  }
}

TEST(CliOptions, BadLinesNameTheirProblem) {
  struct Case {
    std::vector<std::string_view> args;
    std::string error;
  };
  // The messages are compared in full. "-5" and the 23-digit number are numbers out of range, not
  // "not a number", so overflow must not wrap into an accepted value. "-5" is taken as a value,
  // but "--headless" after --frames means that the value is missing. "--" does not end the
  // options; it is an unexpected argument. A run of 400 frames has no frame 400, so 0:400 is one
  // too far.
  const std::vector<Case> cases = {
      {{"--frames", "12x"}, "--frames: not a number: \"12x\""},
      {{"--frames", ""}, "--frames: not a number: \"\""},
      {{"--frames", "-5"}, "--frames: must be from 1 to 100000000: \"-5\""},
      {{"--frames", "99999999999999999999999"}, "--frames: must be from 1 to 100000000: \"99999999999999999999999\""},
      {{"--frames"}, "--frames: missing value"},
      {{"--frames", "--headless"}, "--frames: missing value"},
      {{"--frames", "5", "--frames", "6"}, "--frames: given more than once"},
      {{"--headless", "--headless"}, "--headless: given more than once"},
      {{"--headless=yes"}, "--headless: takes no value"},
      {{"--fast"}, "unknown option: \"--fast\" (see --help)"},
      {{"-x"}, "unknown option: \"-x\" (see --help)"},
      {{"--"}, "unexpected argument: \"--\""},
      {{"frames"}, "unexpected argument: \"frames\""},
      {{"--display-code", "0xZZ"}, "--display-code: not a number: \"0xZZ\""},
      {{"--key", "esc"}, "--key: expected NAME@FRAME or NAME@FRAME+FRAMES: \"esc\""},
      {{"--key", "f1@10"}, "--key: unknown key (esc, space, enter, a-z, 0-9): \"f1@10\""},
      {{"--key", "esc@"}, "--key: frame not a number: \"\" in \"esc@\""},
      {{"--key", "esc@10+"}, "--key: missing frame count after \"+\": \"esc@10+\""},
      {{"--key", "esc@10+x"}, "--key: hold not a number: \"x\" in \"esc@10+x\""},
      {{"--capture", "png", "--capture-dir", "d"}, "--capture: expected raw, rendered or both: \"png\""},
      {{"--capture", "raw"}, "--capture: needs --capture-dir DIR"},
      {{"--capture-dir", "d"}, "--capture-dir: needs --capture raw|rendered|both"},
      {{"--capture-range", "1:2"}, "--capture-range: needs --capture"},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "9:3"},
       "--capture-range: last frame before first: \"9:3\""},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "9"},
       "--capture-range: expected FIRST:LAST: \"9\""},
      {{"--headless", "--frames", "400", "--capture-dir", "d", "--capture", "raw", "--capture-range", "0:400"},
       "--capture-range: frame 400 is outside the run of 400 frames (0 to 399)"},
      {{"--frames", "10", "--key", "esc@10"}, "--key: frame 10 is outside the run of 10 frames (0 to 9)"},
      {{"--export-art", "a.png", "--headless"}, "--export-art: cannot be combined with --headless"},
      {{"--export-art="}, "--export-art: empty file name"},
      {{"--dos-output", "file"}, "--dos-output: expected auto, screen or stdout: \"file\""},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse(c.args);
    // Only args[0] is printed, because some rows have a single argument.
    EXPECT_EQ(r.error, c.error) << "for " << c.args[0];
    // The parser adds no newline of its own, so a message can be printed as one line.
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

TEST(CliOptions, KeyNamesGiveSetOneMakeCodes) {
  struct Case {
    std::string_view name;
    int code;
  };
  // Set 1 codes follow the keys' places on the keyboard, not the alphabet, so the rows test the
  // ends of each run: q to p is 0x10 to 0x19, a to l is 0x1E to 0x26, z to m is 0x2C to 0x32. Zero
  // comes after 9, at 0x0B. "ESC" and "L" show that case is ignored.
  const std::vector<Case> cases = {{"esc", 0x01}, {"ESC", 0x01}, {"1", 0x02},     {"9", 0x0A}, {"0", 0x0B},
                                   {"q", 0x10},   {"p", 0x19},   {"enter", 0x1C}, {"a", 0x1E}, {"L", 0x26},
                                   {"z", 0x2C},   {"m", 0x32},   {"space", 0x39}};
  for (const Case& c : cases) {
    const std::optional<uint8_t> code = host::scanCodeForKeyName(c.name);
    // Stops before *code is read, since an unknown name gives an empty optional.
    ASSERT_TRUE(code) << c.name;
    EXPECT_EQ(*code, c.code) << c.name;
  }
  // A name must match whole: "escape" and "ab" begin with valid names and still fail. "é" looks
  // like one letter but takes more than one byte in UTF-8.
  for (std::string_view bad : {"", "f1", "escape", "-", "ab", "é"}) EXPECT_FALSE(host::scanCodeForKeyName(bad)) << bad;
}

}  // namespace
