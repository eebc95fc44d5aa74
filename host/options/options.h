// The command line: what the user asked for, parsed without side effects.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/option_table.h"
#include "host/options/settings_file.h"
#include "host/picture/record_encoding.h"
#include "host/picture/scaling.h"
#include "host/run/dos_output.h"
#include "host/run/frame_range.h"
#include "host/run/run_script.h"
#include "platform/frame_image.h"

namespace host {

enum class Action { run, help, version, exportArt };

// Capture file names carry six digits.
inline constexpr uint64_t MAX_CAPTURE_FRAME = 999'999;
inline constexpr int MAX_SCALE = 16;
inline constexpr uint64_t MAX_HOLD_SECONDS = 3600;
// How long --exit-at-end, and a recording of the whole show, hold the final screen.
inline constexpr uint64_t DEFAULT_HOLD_SECONDS = 5;

// X window ids have 29 bits.
inline constexpr uint64_t MAX_WINDOW_ID = 0x1FFF'FFFF;

struct Options {
  Action action = Action::run;
  bool headless = false;
  std::optional<uint64_t> frames;
  std::vector<KeyPress> keys;
  uint8_t displayCode = 8;
  DosOutput dosOutput = DosOutput::automatic;
  bool overwrite = false;

  std::string captureDir;
  vpc::Capture capture = vpc::Capture::none;
  std::optional<FrameRange> captureRange;

  // The digest of the rendered frames' pixels on standard output.
  bool digest = false;
  std::optional<FrameRange> digestRange;  // each of these frames' own digest too

  std::string exportArt;

  // The window.
  std::optional<int> scale;
  Scaling scaling = Scaling::sharp;
  bool scanlines = false;
  bool fullscreen = false;
  std::optional<uint64_t> exitAtEnd;  // seconds the final screen stays before the run ends
  std::optional<uint64_t> pauseAt;

  // A screensaver: drawn into an existing X window, or on the whole screen
  // until any input.
  bool root = false;                 // --root: the root window, or xscreensaver's
  std::optional<uint64_t> windowId;  // --window-id: this X window
  bool screensaver = false;          // --screensaver

  std::string record;
  FrameSize recordSize;  // {} for the container's default
  RecordQuality recordQuality = RecordQuality::standard;
  std::optional<uint64_t> recordRate;  // frames a second, instead of the display's
  bool recordBlend = false;
  bool stats = false;
  bool fps = false;       // --fps: the frames a second on the picture
  bool noConfig = false;  // --no-config: the settings file is not read

  // Whether the run comes to an end without Ctrl+C: a frame limit, an Esc
  // key that ends the aquarium, or a display the program refuses.
  bool endsByItself() const;

  // How long a headless run shows the program's last screen once it has
  // ended: as --exit-at-end says; else a run that writes its frames holds it
  // long enough to be read in them, one that writes none not at all, and one
  // with a frame limit to the limit (none).
  std::optional<uint64_t> headlessHold() const;

  // The frames to capture: the range given, else every frame of the run that
  // a file name can number.
  FrameRange effectiveCaptureRange() const;
};

struct ParseResult {
  Options options;
  std::string error;  // one line naming the problem; empty when the line is good
  bool ok() const { return error.empty(); }
};

// Where the options send DOS output.
DosOutputRoute routeDosOutput(const Options& options);

// The machine the options describe: its display code, and where DOS output
// goes (routeDosOutput).
vpc::MachineConfig machineConfig(const Options& options);

// The settings file, read when called; none when there is no file.
using SettingsSource = std::function<std::optional<SettingsFile>()>;

// Parses the arguments after the program name, over the options of the
// settings file that `settings` reads, unless the arguments ask for an
// action of their own (--help) or --no-config. Each line of the file is
// read as its option on the command line, with the same checks and
// messages, which name the file and the line. An option the command line
// gives replaces the file's (all of the file's --key when it gives one);
// a window's setting is left out of a headless run, and one that a
// screensaver refuses out of a screensaver's. Looks at no file, no
// environment and no terminal of its own.
ParseResult parseCommandLine(std::span<const std::string_view> args, const SettingsSource& settings = {});

// Every option of the command line, as --help lists them.
std::span<const OptionSpec> commandLineOptions();

// The --help text.
std::string helpText();

}  // namespace host
