// The command-line parser: good lines give the options meant, bad ones one
// message naming the problem.
#include "host/options/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/keyboard.h"

namespace {

using host::ParseResult;
using vpc::Capture;

// Runs argument lists through the command-line parser and checks the ParseResult: ok() tells
// success, options holds what was meant, and error holds the one message for a bad line. Most
// tests are tables whose rows are parsed separately, so rows do not affect each other. One test
// goes below parseCommandLine and gives applyCommandLine a small option table of its own, to try
// ways of taking a value without the real options. The last two hold the real table,
// commandLineOptions, against the help text and the written docs, so an option added to it has to
// appear in both.
ParseResult parse(std::vector<std::string_view> args) { return host::parseCommandLine(args); }

TEST(HostOptions, NoArgumentsOpensTheWindowWithDefaults) {
  const ParseResult r = parse({});
  // Stops the test here on a failed parse, with the parser's message, instead of letting the
  // checks below fail on options that were never filled in.
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.action, host::Action::run);
  EXPECT_FALSE(r.options.headless);
  // The frame count is optional, and absent means no limit. It is not the same as 0, which the
  // parser refuses.
  EXPECT_FALSE(r.options.frames);
  EXPECT_EQ(r.options.displayCode, 8);
  EXPECT_EQ(r.options.capture, Capture::none);
  EXPECT_EQ(r.options.scaling, host::Scaling::sharp);
  EXPECT_FALSE(r.options.scanlines);
  const ParseResult chosen = parse({"--scaling", "integer", "--scanlines"});
  ASSERT_TRUE(chosen.ok()) << chosen.error;
  EXPECT_EQ(chosen.options.scaling, host::Scaling::integer);
  EXPECT_TRUE(chosen.options.scanlines);
  // --exit-at-end holds the final screen 5 seconds unless told otherwise.
  EXPECT_FALSE(r.options.exitAtEnd);
  // The first pair is spelled out so that the list's type can be deduced; the others convert to
  // it. The bare option must give the same as "=5", while "=0" is a value of its own and not the
  // same as leaving the option out.
  for (const auto& [arg, seconds] : {std::pair{"--exit-at-end", 5}, {"--exit-at-end=0", 0}, {"--exit-at-end=12", 12}}) {
    const ParseResult held = parse({arg});
    ASSERT_TRUE(held.ok()) << held.error;
    EXPECT_EQ(held.options.exitAtEnd, uint64_t(seconds)) << arg;
  }
}

TEST(HostOptions, HeadlessRunWithEverything) {
  // Values are given both after a space and after "=", and --key comes once in each form. The
  // range 5:399 ends on the last frame a run of 400 has.
  const ParseResult r = parse({"--headless", "--frames", "400", "--key", "esc@300", "--key=Space@10+2",
                               "--display-code", "0x0A", "--capture-dir", "d", "--capture=both", "--capture-range",
                               "5:399", "--overwrite", "--dos-output", "screen"});
  ASSERT_TRUE(r.ok()) << r.error;
  const host::Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 400u);
  // --key may be repeated, where a second --frames is an error. The keys stay in the order given,
  // frame 300 before frame 10, and are not sorted by frame. The size has to be right before the
  // two are indexed.
  ASSERT_EQ(o.keys.size(), 2u);
  EXPECT_EQ(o.keys[0].scanCode, 0x01);
  EXPECT_EQ(o.keys[0].frame, 300u);
  // "esc@300" has no "+FRAMES" part, so the default hold applies; "Space@10+2" below sets its own.
  // That row's capital S also shows that case does not matter in key names.
  EXPECT_EQ(o.keys[0].duration, host::DEFAULT_KEY_FRAMES);
  EXPECT_EQ(o.keys[1].scanCode, 0x39);
  EXPECT_EQ(o.keys[1].frame, 10u);
  EXPECT_EQ(o.keys[1].duration, 2u);
  // The value was given as "0x0A": the display code may be hexadecimal, while --frames refuses
  // "0x10".
  EXPECT_EQ(o.displayCode, 10);
  EXPECT_EQ(o.captureDir, "d");
  EXPECT_EQ(o.capture, Capture::both);
  ASSERT_TRUE(o.captureRange);
  // Both ends belong to the range, so 5:399 is 395 frames.
  EXPECT_EQ(o.captureRange->first, 5u);
  EXPECT_EQ(o.captureRange->last, 399u);
  EXPECT_TRUE(o.overwrite);
  EXPECT_EQ(o.dosOutput, host::DosOutput::screen);
}

TEST(HostOptions, CaptureRangeDefaultsToTheWholeRun) {
  ParseResult r = parse({"--headless", "--frames", "400", "--capture-dir", "d", "--capture", "raw"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.effectiveCaptureRange().first, 0u);
  // Frames count from 0, so 400 frames end at 399. The default range is worked out from --frames
  // when asked for.
  EXPECT_EQ(r.options.effectiveCaptureRange().last, 399u);
  r = parse({"--capture-dir", "d", "--capture", "raw"});
  ASSERT_TRUE(r.ok()) << r.error;
  // With no --frames the range has no run to end with, so the highest number a file name can hold
  // ends it.
  EXPECT_EQ(r.options.effectiveCaptureRange().last, host::MAX_CAPTURE_FRAME) << "six digits a name";
}

TEST(HostOptions, HelpAndVersionWinOverTheRest) {
  // Help wins over an unknown option that comes after it, so a user who mistypes one still gets
  // the help. Only the action is checked here, not ok().
  EXPECT_EQ(parse({"--headless", "--help", "--bogus"}).options.action, host::Action::help);
  EXPECT_EQ(parse({"-h"}).options.action, host::Action::help);
  EXPECT_EQ(parse({"--version"}).options.action, host::Action::version);
  // --overwrite is allowed beside --export-art, while --headless and --frames are refused with it
  // in the table of bad lines.
  const ParseResult art = parse({"--export-art", "sheet.png", "--overwrite"});
  ASSERT_TRUE(art.ok()) << art.error;
  EXPECT_EQ(art.options.action, host::Action::exportArt);
  EXPECT_EQ(art.options.exportArt, "sheet.png");
}

// xscreensaver runs its hacks with one dash or two; --fps is its own switch.
TEST(HostOptions, ScreensaverLinesAsXscreensaverWritesThem) {
  const struct {
    std::vector<std::string_view> args;
    bool root;
    // An empty optional means that no window was named. Comparing the optionals themselves keeps
    // that apart from an id of 0.
    std::optional<uint64_t> windowId;
  } cases[] = {
      {{"--root"}, true, {}},
      {{"-root", "-fps"}, true, {}},
      {{"--window-id", "4194311"}, false, 4194311},
      {{"-window-id", "0x400007", "--fps"}, false, 0x400007},
      {{"--window-id=0X1FFFFFFF", "--root"}, true, 0x1FFFFFFF},
  };
  // 4194311 and 0x400007 are the same number, given in decimal and in hexadecimal. 0x1FFFFFFF is
  // 536870911, the largest id accepted, and its 0X shows that the prefix may be a capital.
  for (const auto& c : cases) {
    const ParseResult r = parse(c.args);
    ASSERT_TRUE(r.ok()) << c.args[0] << ": " << r.error;
    EXPECT_EQ(r.options.root, c.root) << c.args[0];
    EXPECT_EQ(r.options.windowId, c.windowId) << c.args[0];
    EXPECT_FALSE(r.options.screensaver);
  }
  // A screensaver refuses several of the window's options, such as --exit-at-end, but --pause-at
  // has to stay usable with it.
  EXPECT_TRUE(parse({"--screensaver", "--pause-at", "9"}).options.screensaver);
}

TEST(HostOptions, NumbersAtTheirLimits) {
  struct Case {
    std::vector<std::string_view> args;
    bool ok;
  };
  // Limits come mostly in pairs, the last good value beside the first bad one. A run has at most
  // 100000000 frames, so the last frame is 99999999; a hold may still be 100000000 long, even from
  // that last frame. The sizes 14 and 4098 are even, so it is their range that refuses them and
  // not the rule about even numbers.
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
      {{"--record", "a.mkv", "--record-size", "16x4096"}, true},
      {{"--record", "a.mkv", "--record-size", "14x480"}, false},
      {{"--record", "a.mkv", "--record-size", "640x4098"}, false},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse(c.args);
    // Printing args[1] relies on each row having at least two arguments. Keep to that when adding
    // one.
    EXPECT_EQ(r.ok(), c.ok) << c.args[0] << " " << c.args[1] << ": " << r.error;
  }
}

TEST(HostOptions, BadLinesNameTheirProblem) {
  struct Case {
    std::vector<std::string_view> args;
    // Compared as a whole, so a change of wording in the parser has to be made here as well. The
    // name in the message is the part that helps the user, and a few rows pin down which spelling
    // is used: "-window-id" without a value is named as typed, but the clash of "-root" with
    // --stats names --root.
    std::string error;
  };
  // Values are split at the first separator and the rest is judged whole: "esc@@1" leaves the
  // frame "@1", "esc@1+2+3" the hold "2+3", and "1:2:3" the last frame "2:3". A minus before
  // digits is a number out of range, not a malformed one. 4294967304 would become a valid 8 if cut
  // to 32 bits, so the check must come before any narrowing. In the last row the literal is broken
  // before the "a" because C++ would read it as another digit of the \xfd escape.
  const std::vector<Case> cases = {
      // unknown, misplaced and repeated
      {{"--fast"}, "unknown option: \"--fast\" (see --help)"},
      {{"--frames=10", "--Frames=10"}, "unknown option: \"--Frames\" (see --help)"},
      {{"-x"}, "unknown option: \"-x\" (see --help)"},
      {{"-frames", "10"}, "unknown option: \"-frames\" (see --help)"},
      {{"--"}, "unexpected argument: \"--\""},
      {{"frames"}, "unexpected argument: \"frames\""},
      {{"--frames", "10", "extra"}, "unexpected argument: \"extra\""},
      {{"--frames", "5", "--frames", "6"}, "--frames: given more than once"},
      {{"--headless", "--headless"}, "--headless: given more than once"},
      {{"--overwrite", "--overwrite"}, "--overwrite: given more than once"},
      {{"--capture-dir", "d", "--capture", "raw", "--capture", "both"}, "--capture: given more than once"},
      {{"--headless=yes"}, "--headless: takes no value"},
      // missing values; a following option is never taken as one
      {{"--frames"}, "--frames: missing value"},
      {{"--frames", "--headless"}, "--frames: missing value"},
      {{"--display-code", "--8"}, "--display-code: missing value"},
      {{"--capture-dir", "-h"}, "--capture-dir: missing value"},
      {{"--export-art"}, "--export-art: missing value"},
      {{"--export-art="}, "--export-art: empty file name"},
      {{"--capture-dir=", "--capture", "raw"}, "--capture-dir: empty directory name"},
      // numbers: digits only, in range
      {{"--frames", "12x"}, "--frames: not a number: \"12x\""},
      {{"--frames", ""}, "--frames: not a number: \"\""},
      {{"--frames", "1e6"}, "--frames: not a number: \"1e6\""},
      {{"--frames", "0x10"}, "--frames: not a number: \"0x10\""},
      {{"--frames", "+5"}, "--frames: not a number: \"+5\""},
      {{"--frames", " 5"}, "--frames: not a number: \" 5\""},
      {{"--frames", "\xd9\xa3"}, "--frames: not a number: \"\xd9\xa3\""},  // an Arabic-Indic three
      {{"--frames", "-5"}, "--frames: must be from 1 to 100000000: \"-5\""},
      {{"--frames", "-0"}, "--frames: must be from 1 to 100000000: \"-0\""},
      {{"--frames", "18446744073709551616"}, "--frames: must be from 1 to 100000000: \"18446744073709551616\""},
      {{"--frames", "99999999999999999999999"}, "--frames: must be from 1 to 100000000: \"99999999999999999999999\""},
      {{"--display-code", "0xZZ"}, "--display-code: not a number: \"0xZZ\""},
      {{"--display-code", "0x"}, "--display-code: not a number: \"0x\""},
      {{"--display-code", "4294967304"}, "--display-code: must be from 0 to 255: \"4294967304\""},  // 2^32 + 8
      {{"--display-code", "0xFFFFFFFFFFFFFFFFFF"}, "--display-code: must be from 0 to 255: \"0xFFFFFFFFFFFFFFFFFF\""},
      // keys
      {{"--key", "esc"}, "--key: expected NAME@FRAME or NAME@FRAME+FRAMES: \"esc\""},
      {{"--key", "f1@10"}, "--key: unknown key (esc, space, enter, a-z, 0-9): \"f1@10\""},
      {{"--key", "@1"}, "--key: unknown key (esc, space, enter, a-z, 0-9): \"@1\""},
      {{"--key", "esc@"}, "--key: frame not a number: \"\" in \"esc@\""},
      {{"--key", "esc@@1"}, "--key: frame not a number: \"@1\" in \"esc@@1\""},
      {{"--key", "esc@-1"}, "--key: frame must be from 0 to 99999999: \"-1\" in \"esc@-1\""},
      {{"--key", "esc@10+"}, "--key: missing frame count after \"+\": \"esc@10+\""},
      {{"--key", "esc@10+x"}, "--key: hold not a number: \"x\" in \"esc@10+x\""},
      {{"--key", "esc@1+2+3"}, "--key: hold not a number: \"2+3\" in \"esc@1+2+3\""},
      {{"--key", "esc@1+-1"}, "--key: hold must be from 1 to 100000000: \"-1\" in \"esc@1+-1\""},
      // choices and ranges
      {{"--capture", "png", "--capture-dir", "d"}, "--capture: expected raw, rendered or both: \"png\""},
      {{"--capture", "RAW", "--capture-dir", "d"}, "--capture: expected raw, rendered or both: \"RAW\""},
      {{"--dos-output", "file"}, "--dos-output: expected auto, screen, stdout or raw: \"file\""},
      {{"--scaling", "bilinear"}, "--scaling: expected integer, sharp or nearest: \"bilinear\""},
      {{"--exit-at-end=3601"}, "--exit-at-end: must be from 0 to 3600: \"3601\""},
      {{"--exit-at-end", "3"}, "unexpected argument: \"3\""},
      {{"--dos-output="}, "--dos-output: expected auto, screen, stdout or raw: \"\""},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "9:3"},
       "--capture-range: last frame before first: \"9:3\""},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "9"},
       "--capture-range: expected FIRST:LAST: \"9\""},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "5-9"},
       "--capture-range: expected FIRST:LAST: \"5-9\""},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", ":9"},
       "--capture-range: first frame not a number: \"\""},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "1:2:3"},
       "--capture-range: last frame not a number: \"2:3\""},
      {{"--capture-dir", "d", "--capture", "raw", "--capture-range", "-1:5"},
       "--capture-range: first frame must be from 0 to 999999: \"-1\""},
      {{"--record", "a.mp4", "--record-size", "640"}, "--record-size: expected WIDTHxHEIGHT: \"640\""},
      {{"--record", "a.mp4", "--record-size", "640X480"}, "--record-size: expected WIDTHxHEIGHT: \"640X480\""},
      {{"--record", "a.mp4", "--record-size", "x480"}, "--record-size: width not a number: \"\""},
      {{"--record", "a.mp4", "--record-size", "640x480x2"}, "--record-size: height not a number: \"480x2\""},
      {{"--record", "a.mp4", "--record-size", "641x480"}, "--record-size: width and height must be even: \"641x480\""},
      {{"--record", "a.avi"}, "--record: the file name must end in .mp4, .mkv, .webm or .gif: \"a.avi\""},
      // what needs what, and what goes together
      {{"--record-size", "640x480"}, "--record-size: needs --record FILE"},
      {{"--capture", "raw"}, "--capture: needs --capture-dir DIR"},
      {{"--capture-dir", "d"}, "--capture-dir: needs --capture raw|rendered|both"},
      {{"--capture-range", "1:2"}, "--capture-range: needs --capture raw|rendered|both"},
      {{"--export-art", "a.png", "--headless"}, "--export-art: cannot be combined with --headless"},
      {{"--export-art", "sheet.bmp"}, "--export-art: the file name must end in .png: \"sheet.bmp\""},
      {{"--export-art", "png"}, "--export-art: the file name must end in .png: \"png\""},
      {{"--frames", "3", "--export-art", "a.png"}, "--export-art: cannot be combined with --frames"},
      {{"--headless", "--fullscreen"}, "--fullscreen: only for the window, not with --headless"},
      {{"--scale", "2", "--headless"}, "--scale: only for the window, not with --headless"},
      // a screensaver's window is not its own to size or toggle
      {{"--window-id", "0"}, "--window-id: must be from 1 to 536870911: \"0\""},
      {{"--window-id", "0x20000000"}, "--window-id: must be from 1 to 536870911: \"0x20000000\""},
      {{"--window-id", "window"}, "--window-id: not a number: \"window\""},
      {{"-window-id"}, "-window-id: missing value"},
      {{"--root", "--headless", "--frames", "9"}, "--root: only for the window, not with --headless"},
      {{"--root", "--scale", "2"}, "--scale: not with --root"},
      {{"--window-id", "7", "--fullscreen"}, "--fullscreen: not with --window-id"},
      {{"--screensaver", "--exit-at-end"}, "--exit-at-end: not with --screensaver"},
      {{"-root", "--stats"}, "--stats: not with --root"},
      {{"--screensaver", "--root"}, "--screensaver: not with --root"},
      // frames outside the run
      {{"--headless", "--frames", "400", "--capture-dir", "d", "--capture", "raw", "--capture-range", "0:400"},
       "--capture-range: frame 400 is outside the run of 400 frames (0 to 399)"},
      {{"--frames", "100", "--capture-dir", "d", "--capture", "raw", "--capture-range", "200:300"},
       "--capture-range: frame 300 is outside the run of 100 frames (0 to 99)"},
      {{"--frames", "10", "--key", "esc@10"}, "--key: frame 10 is outside the run of 10 frames (0 to 9)"},
      {{"--frames", "10", "--pause-at", "10"}, "--pause-at: frame 10 is outside the run of 10 frames (0 to 9)"},
      // control bytes and bytes that are not UTF-8 are escaped, so that the
      // message stays one line of text
      {{"--frames", "1\n2"}, "--frames: not a number: \"1\\x0a2\""},
      {{"--frames", "\r5"}, "--frames: not a number: \"\\x0d5\""},
      {{"--bogus\nx"}, "unknown option: \"--bogus\\x0ax\" (see --help)"},
      // what the command-line fuzzer found first
      {{"--expor-t\xffr\xff\xff\xfd"
        "a\n",
        "", "te"},
       "unknown option: \"--expor-t\\xffr\\xff\\xff\\xfda\\x0a\" (see --help)"},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse(c.args);
    std::string line;
    // Puts the arguments back into one line, each after a space, so that a failure shows the
    // command that caused it.
    for (std::string_view a : c.args) line.append(" ").append(a);
    EXPECT_EQ(r.error, c.error) << "for" << line;
    // Not covered by the comparison above: an expected text written with a real line break would
    // pass that one, and this still refuses it.
    EXPECT_EQ(r.error.find_first_of("\n\r"), std::string::npos) << "for" << line;
  }
}

// The aquarium lasts until Esc: a headless run needs something that ends
// it, or a recording (which Ctrl+C finishes).
TEST(HostOptions, HeadlessRunsNeedAnEnd) {
  // One text for all the endless rows. It names the two ways out, --frames and an esc key, so it
  // has to change along with the rule.
  const std::string never =
      "--headless: the aquarium lasts until Esc, so this run would never end: add --frames N or --key esc@F";
  struct Case {
    std::vector<std::string_view> args;
    bool ends;
  };
  // A key counts as an end only if it is esc, in any case of letters; space does not. Capturing
  // raw frames sets no end either, while recording is let through without one. Display codes 6 and
  // 13 need no --frames but 12 does, so the parser has to know which codes the program refuses.
  const std::vector<Case> cases = {
      {{"--headless"}, false},
      {{"--headless", "--key", "space@10", "--dos-output", "stdout"}, false},
      {{"--headless", "--capture-dir", "d", "--capture", "raw"}, false},
      {{"--headless", "--frames", "10"}, true},
      {{"--headless", "--key", "ESC@2000+1"}, true},
      {{"--headless", "--display-code", "6"}, true},  // refused: the program ends at once
      {{"--headless", "--display-code", "13"}, true},
      {{"--headless", "--display-code", "12"}, false},
      {{"--headless", "--record", "show.mp4"}, true},
      {{}, true},  // the window is closed by hand
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view a : c.args) line.append(" ").append(a);
    // An empty error stands for a line that parsed, so the rows that end are checked for any other
    // complaint as well.
    EXPECT_EQ(parse(c.args).error, c.ends ? "" : never) << "for" << line;
  }
  // The file name's ending is compared without regard to case, unlike a choice such as "RAW" for
  // --capture, which is refused.
  EXPECT_TRUE(parse({"--export-art", "Sheet.PNG"}).ok());
}

TEST(HostOptions, KeyNamesGiveSetOneMakeCodes) {
  struct Case {
    std::string_view name;
    int code;
  };
  // The digits run in keyboard order: "1" is 0x02, "9" is 0x0A, and "0" comes after them as 0x0B.
  // Letters follow the keyboard's rows, with q at 0x10, a at 0x1E and z at 0x2C, so a code cannot
  // be worked out from a letter's place in the alphabet.
  const std::vector<Case> cases = {{"esc", 0x01}, {"ESC", 0x01}, {"1", 0x02},     {"9", 0x0A}, {"0", 0x0B},
                                   {"q", 0x10},   {"p", 0x19},   {"enter", 0x1C}, {"a", 0x1E}, {"L", 0x26},
                                   {"z", 0x2C},   {"m", 0x32},   {"space", 0x39}};
  for (const Case& c : cases) {
    const std::optional<uint8_t> code = host::scanCodeForKeyName(c.name);
    // The optional must hold a value before it is dereferenced below; reading an empty one is
    // undefined.
    ASSERT_TRUE(code) << c.name;
    EXPECT_EQ(*code, c.code) << c.name;
  }
  // Names match whole: "escape" is not taken for "esc", nor "ab" for "a". F1 has a scan code, but
  // not under a name here.
  for (std::string_view bad : {"", "f1", "escape", "-", "ab", "é"}) EXPECT_FALSE(host::scanCodeForKeyName(bad)) << bad;
}

// The table's ways of taking a value, on a table of their own: a value
// that only comes after "=", and a second spelling.
TEST(HostOptions, OptionalValuesAndSecondSpellings) {
  using host::OptionSpec;
  using host::Takes;
  // Designated initialisers must follow the order in which OptionSpec declares its fields, and
  // fields left out keep their defaults. That is why --id has no alias and "-id" is unknown.
  static constexpr OptionSpec TABLE[] = {
      {.name = "--hold",
       .alias = "-hold",
       .valueName = "SECONDS",
       .takes = Takes::optionalValue,
       .implicitValue = "5",
       .apply =
           [](std::string_view, std::string_view v, host::Options& o) {
             // frames merely serves as a place to keep the number. stoull throws on text that is
             // no number, so the rows give digits or leave the implicit "5". The empty string
             // returned means no error.
             o.frames = std::stoull(std::string(v));
             return std::string();
           }},
      {.name = "--id",
       .valueName = "ID",
       .takes = Takes::value,
       .apply =
           [](std::string_view, std::string_view v, host::Options& o) {
             // captureDir is borrowed in the same way, for text this time, so that what --id
             // received can be read back unchanged.
             o.captureDir = std::string(v);
             return std::string();
           }},
  };
  struct Case {
    std::vector<std::string_view> args;
    // Not looked at in rows that expect an error, where the 0 only fills the place.
    uint64_t hold;
    std::string id, error;
  };
  // A value after a space belongs to --hold in no row; it has to come with "=". An alias counts as
  // an option too, so "-hold" after --id is not swallowed as the id and --id is left without a
  // value. When an option is repeated, the message uses the spelling typed.
  const std::vector<Case> cases = {
      {{"--hold"}, 5, "", ""},
      {{"--hold=7"}, 7, "", ""},
      {{"-hold=8", "--id", "9"}, 8, "9", ""},
      {{"--hold", "--id", "9"}, 5, "9", ""},  // the value after a space is not the option's
      {{"--id", "-hold"}, 0, "", "--id: missing value"},
      {{"-hold", "-hold"}, 0, "", "-hold: given more than once"},
      {{"-id", "1"}, 0, "", "unknown option: \"-id\" (see --help)"},
  };
  for (const Case& c : cases) {
    host::Options o;
    // Starts from a plain 0 so that a --hold that was never applied shows up as 0 against the
    // expected 5, 7 or 8.
    o.frames = 0;
    std::vector<host::Argument> args;
    for (const std::string_view a : c.args) args.push_back({a});
    // The options are filled in place and the message comes back as the result, empty when the
    // line was good.
    const std::string error = host::applyCommandLine(TABLE, args, o);
    EXPECT_EQ(error, c.error) << c.args[0];
    // What a bad line leaves in the options is no part of the check.
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.frames, c.hold) << c.args[0];
    EXPECT_EQ(o.captureDir, c.id) << c.args[0];
  }
}

// --help lists every option once, at the start of its line, and fits an
// 80-column terminal.
TEST(HostOptions, HelpListsEveryOptionOnce) {
  const std::string help = host::helpText();
  std::istringstream lines(help);
  std::vector<std::string> heads;
  for (std::string line; std::getline(lines, line);) {
    // One less than the 80 columns, so no line touches the last one. size() counts bytes, which
    // are columns as long as the help is plain ASCII.
    EXPECT_LE(line.size(), 79u) << line;
    // An option's own line is indented by two spaces. Its name runs from position 2 to the first
    // space, comma or bracket: "  --frames N" has that space at 10, so 8 characters are taken. If
    // none follows, the length is still huge and substr takes the rest of the line.
    if (line.rfind("  --", 0) == 0) heads.push_back(line.substr(2, line.find_first_of(" ,[", 2) - 2));
  }
  std::vector<std::string> declared;
  for (const host::OptionSpec& entry : host::commandLineOptions()) declared.emplace_back(entry.name);
  // Compared unsorted, so the help has to keep the order of the table, and an option listed twice
  // fails as surely as one left out.
  EXPECT_EQ(heads, declared);
}

// docs/command-line.md describes each option in a table row of its own, and
// describes no option that does not exist.
TEST(HostOptions, TheManualDescribesEveryOption) {
  std::ifstream file(std::string(FISHTANK_SOURCE_DIR) + "/docs/command-line.md");
  // Without the file the loop would read nothing, and the failure would look like docs that
  // describe no option.
  ASSERT_TRUE(file) << "docs/command-line.md";
  std::vector<std::string> described;
  // A table row for an option starts with a bar, a space, a backquote and a dash. The name begins
  // at position 3 and ends at a space, a backquote, a bracket or an equals sign, so the form of
  // its value is not taken along.
  for (std::string line; std::getline(file, line);)
    if (line.rfind("| `-", 0) == 0) described.push_back(line.substr(3, line.find_first_of(" `[=", 3) - 3));
  std::vector<std::string> declared;
  for (const host::OptionSpec& entry : host::commandLineOptions()) declared.emplace_back(entry.name);
  // Both sides are sorted because the docs may group the options differently from the table.
  // Duplicates stay in, so an option with two rows in the docs still fails.
  std::sort(described.begin(), described.end());
  std::sort(declared.begin(), declared.end());
  EXPECT_EQ(described, declared);
}

}  // namespace
