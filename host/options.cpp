/*
 * Turns the command line into an `Options` value or one error message. `Parser` walks the
 * arguments once, finds each name in OPTION_RULES, stores its value through `apply`, and at the
 * end lets `crossCheck` test the combinations, so their order on the line does not matter. The
 * first problem ends the parse; errors travel as strings, with the empty string for success. A new
 * option needs an `Id`, a row in the table, a case in `apply` and its lines in the help text.
 */
#include "host/options.h"

#include <algorithm>
#include <array>

#include "host/option_values.h"
#include "host/quoting.h"
#include "host/recorder.h"

namespace host {
namespace {

enum class Id {
  help,
  version,
  headless,
  frames,
  key,
  displayCode,
  dosOutput,
  overwrite,
  captureDir,
  capture,
  captureRange,
  exportArt,
  scale,
  fullscreen,
  exitAtEnd,
  pauseAt,
  record,
  stats,
};

// What the parser must know before it looks at a value: whether one is required or refused, and
// whether a second use is an error.
struct OptionRule {
  std::string_view name;
  Id id;
  bool takesValue;
  bool repeatable;
};

// Only "--key" may be repeated, as each use adds a press to `o.keys`; a second use of another
// option would overwrite the first. "-h" has no row because `parse` rewrites it.
constexpr std::array<OptionRule, 18> OPTION_RULES = {{
    {"--help", Id::help, false, false},
    {"--version", Id::version, false, false},
    {"--headless", Id::headless, false, false},
    {"--frames", Id::frames, true, false},
    {"--key", Id::key, true, true},
    {"--display-code", Id::displayCode, true, false},
    {"--dos-output", Id::dosOutput, true, false},
    {"--overwrite", Id::overwrite, false, false},
    {"--capture-dir", Id::captureDir, true, false},
    {"--capture", Id::capture, true, false},
    {"--capture-range", Id::captureRange, true, false},
    {"--export-art", Id::exportArt, true, false},
    {"--scale", Id::scale, true, false},
    {"--fullscreen", Id::fullscreen, false, false},
    {"--exit-at-end", Id::exitAtEnd, false, false},
    {"--pause-at", Id::pauseAt, true, false},
    {"--record", Id::record, true, false},
    {"--stats", Id::stats, false, false},
}};

std::string_view nameOf(Id id) {
  for (const OptionRule& s : OPTION_RULES)
    if (s.id == id) return s.name;
  return "";
}

// Matches whole names only, so "--cap" does not find "--capture". The pointer leads into the
// constant table and stays valid; null means no such option.
const OptionRule* findRule(std::string_view name) {
  for (const OptionRule& s : OPTION_RULES)
    if (s.name == name) return &s;
  return nullptr;
}

// Both ends are inclusive: "5:5" is one frame, and "20:10" is refused. `range` is written only
// when both numbers and their order are good.
std::string parseRange(std::string_view option, std::string_view text, FrameRange& range) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return problem(option, "expected FIRST:LAST", text);
  const Number first = parseNumber(option, "first frame", text.substr(0, colon), 0, MAX_CAPTURE_FRAME);
  if (!first.error.empty()) return first.error;
  const Number last = parseNumber(option, "last frame", text.substr(colon + 1), 0, MAX_CAPTURE_FRAME);
  if (!last.error.empty()) return last.error;
  if (last.value < first.value) return problem(option, "last frame before first", text);
  range = {first.value, last.value};
  return "";
}

// Good for one `parse`: `seen_` is not cleared, so a second call would report options as given
// more than once. The arguments are only viewed and must outlive the parser.
class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}

  ParseResult parse() {
    ParseResult result;
    Options& o = result.options;
    for (size_t i = 0; i < args_.size(); ++i) {
      std::string_view arg = args_[i];
      // Rewritten before the next test, which refuses single-dash options.
      if (arg == "-h") arg = "--help";
      if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-')
        return fail("unknown option: " + quoted(arg) + " (see --help)");
      // A lone "-" and a bare "--" end up here too, along with ordinary words.
      if (arg.substr(0, 2) != "--" || arg.size() == 2) return fail("unexpected argument: " + quoted(arg));
      std::string_view name = arg;
      std::optional<std::string_view> value;
      // Split at the first '=' only: "--record=a=b.mp4" has the value "a=b.mp4". "--record=" has
      // an empty value, which is not the same as none and is left for `apply` to judge.
      if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      const OptionRule* rule = findRule(name);
      if (rule == nullptr) return fail("unknown option: " + quoted(name) + " (see --help)");
      if (!rule->repeatable && std::find(seen_.begin(), seen_.end(), rule->id) != seen_.end())
        return fail(std::string(name) + ": given more than once");
      // `crossCheck` reads this list to tell an option that was given from one left at its
      // default.
      seen_.push_back(rule->id);
      if (!rule->takesValue && value) return fail(std::string(name) + ": takes no value");
      if (rule->takesValue && !value) {
        // A following option is never taken as a value: "--capture-dir --headless"
        // is a forgotten directory, not a directory named "--headless".
        if (i + 1 >= args_.size() || args_[i + 1].substr(0, 2) == "--")
          return fail(std::string(name) + ": missing value");
        // Moves `i` past the value, so that the loop does not read it as the next argument. A
        // value that does begin with two dashes can still be given after '='.
        value = args_[++i];
      }
      const std::string error = apply(*rule, value.value_or(""), o);
      if (!error.empty()) return fail(error);
      // Help and version end the parse at once: later arguments are not read and combinations not
      // checked. An error earlier on the line has already been returned by then.
      if (o.action == Action::help || o.action == Action::version) return result;
    }
    const std::string error = crossCheck(o);
    if (!error.empty()) return fail(error);
    return result;
  }

 private:
  // Starts from a fresh result, so the caller does not get options that were half filled before
  // the error.
  static ParseResult fail(std::string error) {
    ParseResult r;
    r.error = std::move(error);
    return r;
  }

  bool given(Id id) const { return std::find(seen_.begin(), seen_.end(), id) != seen_.end(); }

  // Stores one option and returns "" or the error text. Numbers, keys and ranges reach `o` only
  // when they parsed well. Whether options fit together is left to `crossCheck`, since later ones
  // are not known yet.
  static std::string apply(const OptionRule& rule, std::string_view value, Options& o) {
    const std::string_view name = rule.name;
    switch (rule.id) {
      case Id::help: o.action = Action::help; return "";
      case Id::version: o.action = Action::version; return "";
      case Id::headless: o.headless = true; return "";
      case Id::overwrite: o.overwrite = true; return "";
      case Id::frames: {
        // At least 1, so that `crossCheck` and `effectiveCaptureRange` can subtract one from it
        // without wrapping below zero.
        const Number n = parseNumber(name, "", value, 1, MAX_FRAME_COUNT);
        if (n.error.empty()) o.frames = n.value;
        return n.error;
      }
      case Id::key: {
        KeyPress key;
        std::string error = parseKeyPress(name, value, key);
        if (error.empty()) o.keys.push_back(std::move(key));
        return error;
      }
      case Id::displayCode: {
        // The upper limit of 255 makes the cast to uint8_t lossless.
        const Number n = parseNumber(name, "", value, 0, 255, true);
        if (n.error.empty()) o.displayCode = uint8_t(n.value);
        return n.error;
      }
      case Id::dosOutput:
        if (value == "auto")
          o.dosOutput = DosOutput::automatic;
        else if (value == "screen")
          o.dosOutput = DosOutput::screen;
        else if (value == "stdout")
          o.dosOutput = DosOutput::standardOutput;
        else
          return problem(name, "expected auto, screen or stdout", value);
        return "";
      case Id::captureDir:
        // Comes from "--capture-dir=" or from an empty argument after the name.
        if (value.empty()) return std::string(name) + ": empty directory name";
        o.captureDir = std::string(value);
        return "";
      case Id::capture:
        if (value == "raw")
          o.capture = CaptureKind::raw;
        else if (value == "rendered")
          o.capture = CaptureKind::rendered;
        else if (value == "both")
          o.capture = CaptureKind::both;
        else
          return problem(name, "expected raw, rendered or both", value);
        return "";
      case Id::captureRange: {
        FrameRange range;
        std::string error = parseRange(name, value, range);
        if (error.empty()) o.captureRange = range;
        return error;
      }
      case Id::exportArt:
        if (value.empty()) return std::string(name) + ": empty file name";
        // Only switches the action; that nearly all other options are then refused is up to
        // `crossCheck`.
        o.action = Action::exportArt;
        o.exportArt = std::string(value);
        return "";
      case Id::scale: {
        const Number n = parseNumber(name, "", value, 1, MAX_SCALE);
        if (n.error.empty()) o.scale = int(n.value);
        return n.error;
      }
      case Id::fullscreen: o.fullscreen = true; return "";
      case Id::exitAtEnd: o.exitAtEnd = true; return "";
      case Id::stats: o.stats = true; return "";
      case Id::pauseAt: {
        // Frames count from 0, so the last one that can be frozen is one below the longest run.
        const Number n = parseNumber(name, "", value, 0, MAX_FRAME_COUNT - 1);
        if (n.error.empty()) o.pauseAt = n.value;
        return n.error;
      }
      case Id::record:
        if (value.empty()) return std::string(name) + ": empty file name";
        // An unusable ending is refused while the command line is read, before any frame has run.
        if (containerOf(std::string(value)).empty())
          return problem(name, "the file name must end in .mp4, .mkv or .webm", value);
        o.record = std::string(value);
        return "";
    }
    return "";
  }

  // Asks `given` where the use of an option matters, since a value given by hand may equal the
  // default. The first conflict found is the one reported.
  std::string crossCheck(const Options& o) const {
    if (o.action == Action::exportArt) {
      // `seen_` is in command-line order, so the message names the first option that does not fit.
      // "--overwrite" is allowed because this action writes a file as well.
      for (Id id : seen_) {
        if (id == Id::exportArt || id == Id::overwrite) continue;
        return "--export-art: cannot be combined with " + std::string(nameOf(id));
      }
      return "";
    }
    if (o.headless) {
      // Checked in this fixed order: with both given, "--scale" is named before "--pause-at"
      // wherever they stand on the line.
      for (Id id : {Id::scale, Id::fullscreen, Id::exitAtEnd, Id::pauseAt})
        if (given(id)) return std::string(nameOf(id)) + ": only for the window, not with --headless";
    }
    // Directory and kind need each other, and a range needs a kind, which in turn needs the
    // directory.
    if (given(Id::captureDir) && !given(Id::capture)) return "--capture-dir: needs --capture raw|rendered|both";
    if (given(Id::capture) && !given(Id::captureDir)) return "--capture: needs --capture-dir DIR";
    if (given(Id::captureRange) && !given(Id::capture)) return "--capture-range: needs --capture";
    // With "--frames 100" the run is frames 0 to 99: a capture range of 50:99 fits, while 50:100
    // is refused. Without "--frames" there is no end to compare with.
    if (o.frames) {
      const std::string run =
          "outside the run of " + std::to_string(*o.frames) + " frames (0 to " + std::to_string(*o.frames - 1) + ")";
      if (o.captureRange && o.captureRange->last >= *o.frames)
        return "--capture-range: frame " + std::to_string(o.captureRange->last) + " is " + run;
      for (const KeyPress& k : o.keys)
        if (k.frame >= *o.frames) return "--key: frame " + std::to_string(k.frame) + " is " + run;
      if (o.pauseAt && *o.pauseAt >= *o.frames) return "--pause-at: frame " + std::to_string(*o.pauseAt) + " is " + run;
    }
    return "";
  }

  std::span<const std::string_view> args_;
  std::vector<Id> seen_;
};

}  // namespace

// Without a range, "--frames 100" gives 0 to 99. A run with no end, or one longer than the capture
// limit, stops at MAX_CAPTURE_FRAME.
FrameRange Options::effectiveCaptureRange() const {
  if (captureRange) return *captureRange;
  return {0, frames ? std::min(*frames - 1, MAX_CAPTURE_FRAME) : MAX_CAPTURE_FRAME};
}

ParseResult parseCommandLine(std::span<const std::string_view> args) { return Parser(args).parse(); }

// The view is of a string literal, so it stays valid for as long as the program runs.
std::string_view helpText() {
  return R"(Usage: fishtank [OPTION]...
The aquarium intro, on its own small virtual PC.

Without options, opens a window and runs the intro in real time.

Running:
  --headless               no window: run as fast as the machine allows
  --frames N               end after N display frames (exit code 0)
  --key NAME@F[+D]         press a key at the start of display frame F and
                           release it D frames later (default 5); NAME is
                           esc, space, enter, a-z or 0-9; may be repeated
  --display-code N         the BIOS display combination code (default 8;
                           decimal or 0x hex)
  --dos-output WHERE       where DOS prints: auto (stdout when it is not a
                           terminal, else the virtual screen), screen, stdout

Capturing frames as PNG:
  --capture-dir DIR        directory for the captured frames
  --capture KIND           raw (320x200 indexed: DIR/raw-NNNNNN.png),
                           rendered (the monitor's picture: DIR/frame-NNNNNN.png)
                           or both
  --capture-range F:L      capture frames F to L only (inclusive)
  --overwrite              replace existing files

The window:
  --scale N                window size: N times 640x480 (default: the largest
                           that fits the desktop comfortably)
  --fullscreen             start in fullscreen (F11 or Alt+Enter toggle it)
  --exit-at-end            close when the program ends, instead of showing its
                           last screen until a key is pressed
  --pause-at N             freeze the picture at display frame N (for tests
                           and for looking); the window stays until closed
  --stats                  print pacing, start-up and CPU figures at the end
  Keys: F11 or Alt+Enter fullscreen, F12 screenshot (fishtank-NNNN.png at
  640x480 and fishtank-NNNN-native.png in the current directory); all other
  keys reach the virtual keyboard.

Recording:
  --record FILE            record every display frame at 70.086 frames a
                           second as video (1280x960) through ffmpeg; the
                           container follows the name: .mp4, .mkv or .webm.
                           Works with and without --headless.

Other:
  --export-art FILE        write the art sheet as an indexed PNG and exit
  --help                   show this text and exit
  --version                show the version and exit

Exit status: the program's exit code (0 after the credits, 1 when the display
is refused), 0 when --frames ended the run or the window was closed, 130 and
143 after Ctrl+C and SIGTERM, 1 when no display is available or a file could
not be written, 2 for a bad command line.
)";
}

}  // namespace host
