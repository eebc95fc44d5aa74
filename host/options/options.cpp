/*
 * Declares the program's command line as one constant table and turns arguments into a checked
 * Options. parseCommandLine first reads the command line by itself to learn what kind of run is
 * asked for, then, if a settings file applies, drops the settings that the command line overrides
 * or rules out and parses the rest ahead of the arguments. Both paths end in parseArguments, which
 * applies the table's own rules and then the checks that depend on several values together.
 * Problems come back as text in the result, never as exceptions thrown here. The functions on
 * Options work out what the chosen values imply, such as when a headless run ends, and the help
 * text is built from the same table.
 */
#include "host/options/options.h"

#include <algorithm>
#include <array>

#include "app/intro.h"
#include "host/options/option_rows.h"
#include "host/options/page_options.h"
#include "host/options/window_key_table.h"

namespace host {
namespace {

using namespace rows;
using O = Options;

// The order is also the order in the error for a wrong name, which choice builds from this list:
// "expected auto, screen, stdout or raw".
constexpr std::array<Choice<DosOutput>, 4> DOS_OUTPUTS = {{{"auto", DosOutput::automatic},
                                                           {"screen", DosOutput::screen},
                                                           {"stdout", DosOutput::standardOutput},
                                                           {"raw", DosOutput::raw}}};
// Capture::none has no name here: it stands for the option not being given, and routeDosOutput and
// headlessHold test for it.
constexpr std::array<Choice<vpc::Capture>, 3> CAPTURES = {
    {{"raw", vpc::Capture::raw}, {"rendered", vpc::Capture::rendered}, {"both", vpc::Capture::both}}};

constexpr std::array<Choice<RecordQuality>, 2> RECORD_QUALITIES = {
    {{"standard", RecordQuality::standard}, {"lossless", RecordQuality::lossless}}};

// The lower bound of 1 matters beyond the parser: checkFrames and effectiveCaptureRange compute
// frames - 1 on an unsigned number, which would wrap at 0.
constexpr Range FRAME_COUNT = {1, MAX_FRAME_COUNT};

constexpr std::string_view RUNNING = "Running";
constexpr std::string_view CAPTURING = "Capturing frames as PNG";
constexpr std::string_view CHECKING = "Checking the pixels";
// Named by the rows of this section and again by the note in helpText, which puts the window's
// keys under it; the two must stay the same text.
constexpr std::string_view WINDOW = "The window";
constexpr std::string_view SCREENSAVER = "As a screensaver";
constexpr std::string_view RECORDING = "Recording";
constexpr std::string_view OTHER = "Other";

// A row the page reads too, in its --help section with its help.
constexpr OptionSpec helped(OptionSpec row, std::string_view section, std::string_view help) {
  // The row arrives by value, so the page's own constant keeps its fields and just this table's
  // copy gets a section and a help text.
  row.section = section;
  row.help = help;
  return row;
}

// A row states just what differs from OptionSpec's defaults: left alone, it is a flag for any kind
// of run, given at most once, and allowed in the settings file. Rows may need each other:
// --capture and --capture-dir do, so "--capture-dir out" alone gives "--capture-dir: needs
// --capture raw|rendered|both". A new row for the page must also be in page_options::ROWS, or the
// count asserted below no longer matches.
constexpr auto OPTIONS = std::to_array<OptionSpec>({
    {.name = "--headless",
     .use = Use::headless,
     .section = RUNNING,
     .help = "no window: run as fast as the machine allows; the aquarium lasts until Esc, so give --frames N "
             "or --key esc@F (or --record, ended by Ctrl+C); a terminal on stderr shows the progress",
     .apply = flag<&O::headless>},
    {.name = "--frames",
     .valueName = "N",
     .takes = Takes::value,
     .section = RUNNING,
     .help = "end after N display frames (exit code 0)",
     .apply = number<&O::frames, FRAME_COUNT>},
    helped(page_options::KEY, RUNNING,
           "press a key at the start of display frame F and release it D frames later (default 5); NAME is "
           "esc, space, enter, a-z or 0-9; may be repeated"),
    {.name = "--display-code",
     .valueName = "N",
     .takes = Takes::value,
     .section = RUNNING,
     .help = "the BIOS display combination code (default 8; decimal or 0x hex)",
     .apply = number<&O::displayCode, Range{0, 255, true}>},
    {.name = "--dos-output",
     .valueName = "auto|screen|stdout|raw",
     .takes = Takes::value,
     .section = RUNNING,
     .help = "where DOS prints: auto (the virtual screen in the window and whenever frames are captured or "
             "recorded, else stdout), screen, stdout (as UTF-8 text with this system's line ends, to a terminal, "
             "a file or a pipe) or raw (stdout, DOS's own bytes: code page 437, lines ending in LF CR)",
     .apply = choice<&O::dosOutput, DOS_OUTPUTS>},
    {.name = "--exit-at-end",
     .valueName = "SECONDS",
     .takes = Takes::optionalValue,
     .implicitValue = "5",
     .section = RUNNING,
     .help = "end the run SECONDS (default 5) after the program ends, its final screen shown until then; without "
             "it the window shows that screen until a key is pressed, and a headless run that records or captures "
             "ends 5 seconds after the program (=0: at once)",
     .apply = number<&O::exitAtEnd, Range{0, MAX_HOLD_SECONDS}>},
    {.name = "--stats",
     .section = RUNNING,
     .help = "print figures at the end on stderr: in the window pacing, start-up and CPU; headless the frames, "
             "the virtual and the wall time, frames a second and peak memory",
     .apply = flag<&O::stats>},
    {.name = "--capture-dir",
     .valueName = "DIR",
     .takes = Takes::value,
     .needs = "--capture",
     .section = CAPTURING,
     .help = "directory for the captured frames",
     .apply = parsed<&O::captureDir, directoryName>},
    {.name = "--capture",
     .valueName = "raw|rendered|both",
     .takes = Takes::value,
     .needs = "--capture-dir",
     .section = CAPTURING,
     .help = "raw (320x200 indexed: DIR/raw-NNNNNN.png), rendered (the monitor's picture: DIR/frame-NNNNNN.png) "
             "or both",
     .apply = choice<&O::capture, CAPTURES>},
    {.name = "--capture-range",
     .valueName = "F:L",
     .takes = Takes::value,
     .needs = "--capture",
     .section = CAPTURING,
     .help = "capture frames F to L only (inclusive)",
     .apply = parsed<&O::captureRange, frameRange>},
    {.name = "--overwrite",
     .use = Use::any,
     .section = CAPTURING,
     .help = "replace existing files",
     .apply = flag<&O::overwrite>},
    helped(page_options::DIGEST, CHECKING,
           "print on stdout the SHA-256 of every rendered frame's pixels, the same whatever the host and the "
           "compression (docs/command-line.md gives the layout and the reference run's digest)"),
    helped(page_options::DIGEST_RANGE, CHECKING,
           "print also the digest of each frame F to L (inclusive) on its own, as it is rendered"),
    {.name = "--scale",
     .valueName = "N",
     .takes = Takes::value,
     .use = Use::window,
     .section = WINDOW,
     .help = "window size: N times 640x480 (default: the largest whose window, frame included, fits the desktop)",
     .apply = number<&O::scale, Range{1, MAX_SCALE}>},
    helped(page_options::SCALING, WINDOW,
           "how the picture fills the window: integer (whole multiples only, black around), sharp (whole "
           "multiples, then smoothed to fill: the default) or nearest (each window pixel from the nearest "
           "picture pixel); F2 cycles them"),
    helped(page_options::SCANLINES, WINDOW,
           "darken every second line of the window, as a VGA monitor showed the 200 rows; F3 toggles it"),
    {.name = "--fullscreen",
     .use = Use::window,
     .section = WINDOW,
     .help = "start in fullscreen (F11 or Alt+Enter toggle it)",
     .apply = flag<&O::fullscreen>},
    helped(page_options::PAUSE_AT, WINDOW, "pause at display frame N, as P would (for tests and for looking)"),
    {.name = "--root",
     .alias = "-root",
     .use = Use::window,
     .section = SCREENSAVER,
     .help = "draw into the window that $XSCREENSAVER_WINDOW names, else into the root window",
     .apply = flag<&O::root>},
    {.name = "--window-id",
     .alias = "-window-id",
     .valueName = "ID",
     .takes = Takes::value,
     .use = Use::window,
     .section = SCREENSAVER,
     .help = "draw into this existing X window (decimal or 0x hex)",
     .apply = number<&O::windowId, Range{1, MAX_WINDOW_ID, true}>},
    {.name = "--fps",
     .alias = "-fps",
     .use = Use::window,
     .section = SCREENSAVER,
     .help = "the frames shown a second, at the top of the picture (xscreensaver's frame-rate switch)",
     .apply = flag<&O::fps>},
    {.name = "--screensaver",
     .use = Use::window,
     .section = SCREENSAVER,
     .help = "fullscreen without a cursor; any key, click or mouse motion ends the run with exit code 0",
     .apply = flag<&O::screensaver>},
    {.name = "--record",
     .valueName = "FILE",
     .takes = Takes::value,
     .section = RECORDING,
     .help = "record every display frame at 70.086 frames a second as video (1280x960, BT.709 colours) "
             "through ffmpeg; the container follows the name: .mp4, .mkv or .webm, or .gif for an animated GIF "
             "(640x480, every second frame, every colour kept). Works with and without --headless.",
     .apply = parsed<&O::record, recordFile>},
    {.name = "--record-size",
     .valueName = "WxH",
     .takes = Takes::value,
     .needs = "--record",
     .section = RECORDING,
     .help = "the recorded picture's size in pixels (even numbers, 16 to 4096; default 1280x960, 640x480 "
             "for a GIF), each pixel of the display repeated or left out, never blended",
     .apply = parsed<&O::recordSize, frameSize>},
    {.name = "--record-quality",
     .valueName = "standard|lossless",
     .takes = Takes::value,
     .needs = "--record",
     .section = RECORDING,
     .help = "standard (the default: H.264 or VP9 in 4:2:0, small, for players) or lossless (RGB, every pixel "
             "exact: FFV1 in .mkv, H.264 4:4:4 in .mp4, VP9 in .webm; a GIF is always exact)",
     .apply = choice<&O::recordQuality, RECORD_QUALITIES>},
    {.name = "--record-rate",
     .valueName = "R",
     .takes = Takes::value,
     .needs = "--record",
     .section = RECORDING,
     .help = "R frames a second (1 to 240; 60, 50, 30, 24 for video sites) instead of the display's 70.086: each "
             "is the display frame on the screen at that instant, as a display of that rate shows it",
     .apply = number<&O::recordRate, Range{1, 240}>},
    {.name = "--record-blend",
     .needs = "--record-rate",
     .section = RECORDING,
     .help = "each frame at --record-rate a mix of the display frame on the screen and the next, weighted by "
             "where the instant falls between their ends",
     .apply = flag<&O::recordBlend>},
    {.name = "--export-art",
     .valueName = "FILE",
     .takes = Takes::value,
     .use = Use::action,
     .section = OTHER,
     .help = "write the art sheet as an indexed PNG (FILE ends in .png) and exit",
     .setting = false,
     .apply = both<setTo<&O::action, Action::exportArt>, parsed<&O::exportArt, artFile>>},
    {.name = "--no-config",
     .use = Use::any,
     .section = OTHER,
     .help = "read no settings file (else each line of it, such as \"scaling=integer\" or \"scanlines\", is an "
             "option given before the command line's; see FILES in the manual)",
     .setting = false,
     .apply = flag<&O::noConfig>},
    {.name = "--help",
     .alias = "-h",
     .use = Use::immediate,
     .section = OTHER,
     .help = "show this text and exit",
     .setting = false,
     .apply = setTo<&O::action, Action::help>},
    {.name = "--version",
     .use = Use::immediate,
     .section = OTHER,
     .help = "show the version and exit",
     .setting = false,
     .apply = setTo<&O::action, Action::version>},
});

// The page reads its address by its own table: the rows marked for it are
// those, and only those.
static_assert(size_t(std::count_if(OPTIONS.begin(), OPTIONS.end(), [](const OptionSpec& o) { return o.page; })) ==
              page_options::ROWS.size());

// A screensaver's picture fills a window that is not its own, or the whole
// screen: nothing sizes or toggles it, and it prints no figures.
std::string checkScreensaver(const Options& o) {
  // The first match names the mode in the messages, the explicit window before the root window
  // before the plain screensaver. Null means an ordinary run, which has nothing to check here.
  const char* mode = o.windowId ? "--window-id" : o.root ? "--root" : o.screensaver ? "--screensaver" : nullptr;
  if (mode == nullptr) return "";
  const std::string with = std::string(": not with ") + mode;
  // --screensaver is itself a mode, so it clashes only when one of the other two is given as well:
  // with --root the message is "--screensaver: not with --root".
  if (o.screensaver && (o.root || o.windowId)) return "--screensaver" + with;
  if (o.scale) return "--scale" + with;
  if (o.fullscreen) return "--fullscreen" + with;
  if (o.exitAtEnd) return "--exit-at-end" + with;
  if (o.stats) return "--stats" + with;
  return "";
}

constexpr std::string_view HELP_HEAD = R"(Usage: fishtank [OPTION]...
The aquarium intro, on its own small virtual PC.

Without options, opens a window and runs the intro in real time.
)";

// What depends on the values together: every frame named must lie in the run.
std::string checkFrames(const Options& o) {
  // Without --frames the run has no last frame, so no named frame can lie outside it.
  if (!o.frames) return "";
  // Frames count from 0: with --frames 100 the message says "0 to 99", and --pause-at 100 is
  // refused while 99 passes.
  const std::string run =
      "outside the run of " + std::to_string(*o.frames) + " frames (0 to " + std::to_string(*o.frames - 1) + ")";
  // Testing the last frame is enough, since frameRange refuses a range whose end comes before its
  // start.
  if (o.captureRange && o.captureRange->last >= *o.frames)
    return "--capture-range: frame " + std::to_string(o.captureRange->last) + " is " + run;
  if (o.digestRange && o.digestRange->last >= *o.frames)
    return "--digest-range: frame " + std::to_string(o.digestRange->last) + " is " + run;
  // What is tested is the frame of the press; how long the key is held is not, so its release may
  // fall after the run's end.
  for (const KeyPress& k : o.keys)
    if (k.frame >= *o.frames) return "--key: frame " + std::to_string(k.frame) + " is " + run;
  if (o.pauseAt && *o.pauseAt >= *o.frames) return "--pause-at: frame " + std::to_string(*o.pauseAt) + " is " + run;
  return "";
}

// A headless run that nothing ends would run at full speed for ever; a
// recording may, since Ctrl+C finishes it.
std::string checkEnd(const Options& o) {
  // Passes a run in the window, a recording, and a run with a frame count, an Esc press or a
  // display code the intro does not accept.
  if (!o.headless || !o.record.empty() || o.endsByItself()) return "";
  return "--headless: the aquarium lasts until Esc, so this run would never end: add --frames N or --key esc@F";
}

// Takes the final list of arguments, settings first if there are any. Each check runs only while
// there is no error, so the first problem is the one reported, and only for Action::run: --help or
// --export-art does not depend on whether a run's frames and modes fit together.
ParseResult parseArguments(std::span<const Argument> args) {
  ParseResult result;
  result.error = applyCommandLine(OPTIONS, args, result.options);
  if (result.error.empty() && result.options.action == Action::run) result.error = checkFrames(result.options);
  if (result.error.empty() && result.options.action == Action::run) result.error = checkEnd(result.options);
  if (result.error.empty() && result.options.action == Action::run) result.error = checkScreensaver(result.options);
  // The parser stores values as it goes, so after an error some options are already set. Starting
  // afresh keeps a caller from acting on half a command line.
  if (!result.error.empty()) result.options = Options{};
  return result;
}

// Whether a run that the command line makes a screensaver refuses the
// setting: the setting's value applied to what the command line asked.
bool refusedByScreensaver(const Options& asked, const OptionSpec& entry, std::string_view argument) {
  // An ordinary run refuses nothing here; a setting that itself asks for a screensaver is then
  // left for the full parse.
  if (!asked.root && !asked.windowId && !asked.screensaver) return false;
  // The setting is tried on a copy, so one line of the file does not influence the verdict on the
  // next.
  Options with = asked;
  const size_t eq = argument.find('=');
  // A line without "=" gets the row's implicit value, as the parser would give it: plain
  // --exit-at-end is tried as 5, and a flag gets the empty text.
  const std::string_view value = eq == std::string_view::npos ? entry.implicitValue : argument.substr(eq + 1);
  // A value that cannot be read counts as not refused, so the line stays and the full parse
  // reports it with its place in the file. If the command line already clashes by itself, as
  // --root with --fullscreen does, each readable setting is refused too, and the parse then
  // reports the command line's own clash.
  return entry.apply(entry.name, value, with).empty() && !checkScreensaver(with).empty();
}

}  // namespace

// Chooses by what the run produces: picturesShown is false just for a headless run that captures,
// records and digests nothing. The call at the end goes to the overload taking the choice and this
// flag, not back to this function.
DosOutputRoute routeDosOutput(const Options& options) {
  // A digest is printed on standard output, which DOS output then leaves to it.
  const bool picturesShown =
      !options.headless || options.capture != vpc::Capture::none || !options.record.empty() || options.digest;
  return routeDosOutput(options.dosOutput, picturesShown);
}

// Passes the display code and the route on to the overload that builds the configuration, so the
// machine gets the same route that routeDosOutput gives any other caller.
vpc::MachineConfig machineConfig(const Options& options) {
  return machineConfig(options.displayCode, routeDosOutput(options));
}

bool Options::endsByItself() const {
  const auto esc = [](const KeyPress& k) { return k.scanCode == app::ESC_SCAN_CODE; };
  // Any scripted Esc counts, whatever its frame. checkEnd relies on this answer to let a headless
  // run without a frame count start.
  return frames || std::any_of(keys.begin(), keys.end(), esc) || !app::displayAccepted(displayCode);
}

// The order decides: an explicit --exit-at-end wins even beside --frames; a frame count alone
// gives no hold, since the count ends the run; otherwise a run that captures or records holds its
// final screen for the default time, and any other for 0 seconds.
std::optional<uint64_t> Options::headlessHold() const {
  if (exitAtEnd) return exitAtEnd;
  if (frames) return std::nullopt;
  return capture != vpc::Capture::none || !record.empty() ? DEFAULT_HOLD_SECONDS : 0;
}

FrameRange Options::effectiveCaptureRange() const {
  if (captureRange) return *captureRange;
  // With --frames 100 and no range this is 0 to 99. The cap at MAX_CAPTURE_FRAME keeps a longer or
  // open run within the frames a capture file name can number; a range given by the user was held
  // to that when it was parsed.
  return {0, frames ? std::min(*frames - 1, MAX_CAPTURE_FRAME) : MAX_CAPTURE_FRAME};
}

// The arguments are views, so the texts in args, and those of the settings file and its lines,
// must stay alive until parseArguments returns.
ParseResult parseCommandLine(std::span<const std::string_view> args, const SettingsSource& settings) {
  std::vector<Argument> arguments;
  for (const std::string_view arg : args) arguments.push_back({arg});
  // What the command line asks for, so far as it can be read by itself.
  Options asked;
  (void)applyCommandLine(OPTIONS, arguments, asked);
  std::optional<SettingsFile> file;
  // The error of the first reading is ignored, because parseArguments meets it again; asked then
  // holds what came before the bad argument. The file is not opened for --help, --version or
  // --export-art, nor after --no-config, so a broken file cannot stop those.
  if (settings && asked.action == Action::run && !asked.noConfig) file = settings();
  if (file && !file->error.empty()) return {.options = {}, .error = file->error};
  if (!file) return parseArguments(arguments);

  const std::vector<SettingLine> lines = settingLines(*file);
  // Cuts the value off before the lookup, so "--scale=2" finds the row of --scale. An argument
  // that is a separate value, such as the 800 after --frames, normally finds no row and gives
  // null.
  const auto entryOf = [](std::string_view arg) { return findOption(OPTIONS, arg.substr(0, arg.find('='))); };
  const auto onCommandLine = [&](const OptionSpec* entry) {
    // Rows are compared, not spellings, so -fps on the command line also overrides a setting
    // written as --fps.
    return std::any_of(args.begin(), args.end(), [&](std::string_view arg) { return entryOf(arg) == entry; });
  };
  // The file can make the run headless too, and its window settings are then dropped as well. A
  // window option on the command line is kept, so --fullscreen beside a headless setting is an
  // error that names the setting's line.
  const bool headless = asked.headless || std::any_of(lines.begin(), lines.end(), [&](const SettingLine& l) {
                          const OptionSpec* entry = entryOf(l.argument);
                          return entry != nullptr && entry->use == Use::headless;
                        });
  std::vector<Argument> merged;
  for (const SettingLine& line : lines) {
    const OptionSpec* entry = entryOf(line.argument);
    // The null test must come first: an unknown setting has no row, and neither has a separate
    // value on the command line, so the two would compare equal and the misspelt line would vanish
    // without an error. Dropping a setting that the command line repeats avoids "given more than
    // once"; for a repeatable option it means the command line replaces all the file's lines of
    // it.
    if (entry != nullptr && (onCommandLine(entry) || (headless && entry->use == Use::window) ||
                             refusedByScreensaver(asked, *entry, line.argument)))
      continue;
    // The place in the file goes along, so that an error can name it and the parser knows the line
    // must hold its value itself.
    merged.push_back({line.argument, line.from});
  }
  // The settings go first, so a problem in one of them is found before the arguments are read.
  merged.insert(merged.end(), arguments.begin(), arguments.end());
  return parseArguments(merged);
}

// The table is a constant with static storage, so the span stays valid for the whole run.
std::span<const OptionSpec> commandLineOptions() { return OPTIONS; }

std::string helpText() {
  // Kept in a local because the note holds just a view of the text, which must last until
  // optionHelp has returned.
  const std::string keys = windowKeysHelp();
  const std::array<SectionNote, 1> notes = {{{WINDOW, keys}}};
  return std::string(HELP_HEAD) + optionHelp(OPTIONS, notes) + exitStatusHelp(EXIT_STATUSES);
}

}  // namespace host
