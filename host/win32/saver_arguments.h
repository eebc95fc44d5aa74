// How Windows starts a screensaver: "/s" to run it, "/p HWND" to draw into
// Screen Saver Settings' preview, "/c" for its settings; also "/p:HWND",
// "-s", in either case, and a ".scr" started with no argument at all (for
// its settings). "/?" asks for the screensaver's usage.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace host {

enum class SaverRun { fullscreen, preview, settings, none };

struct SaverArguments {
  SaverRun run = SaverRun::none;
  uint64_t window = 0;  // the preview's parent (or the settings' owner), if given
};

// The screensaver's arguments, or nothing for an ordinary command line.
// `program` is the name the program was started by. An argument that
// looks like a screensaver's but is not one (a "/p" without a window) is
// SaverRun::none with `window` 0, for the caller to refuse.
std::optional<SaverArguments> saverArguments(std::string_view program, std::span<const std::string_view> args);

// Whether the arguments are "/?" (or "-?"), and what that prints: the
// screensaver's arguments.
bool asksSaverUsage(std::span<const std::string_view> args);
std::string_view saverUsage();

}  // namespace host
