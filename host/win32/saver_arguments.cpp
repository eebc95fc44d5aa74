/*
 * Sorts a command line into a screensaver run, a malformed screensaver request or an ordinary
 * command line. With no arguments the program's name decides; otherwise the first argument's
 * letter picks the run, and a window number comes from that argument or the one after it. "/?"
 * matches no letter here, so a caller has to ask for it separately with asksSaverUsage.
 */
#include "host/win32/saver_arguments.h"

#include <cctype>
#include <charconv>

namespace host {
namespace {

bool endsWithScr(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && std::tolower(tail[1]) == 's' && std::tolower(tail[2]) == 'c' && std::tolower(tail[3]) == 'r';
}

// The whole text must be a decimal number that fits 64 bits: "12x", "-1" and an empty text give
// nothing.
std::optional<uint64_t> number(std::string_view text) {
  uint64_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<SaverArguments> saverArguments(std::string_view program, std::span<const std::string_view> args) {
  if (args.empty()) {
    if (endsWithScr(program)) return SaverArguments{SaverRun::settings, 0};
    return std::nullopt;
  }
  const std::string_view first = args[0];
  // After the letter only a colon may follow, so "/s" and "/p:7" pass while "--help" gives
  // nothing.
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-') || (first.size() > 2 && first[2] != ':'))
    return std::nullopt;
  SaverRun run = SaverRun::none;
  switch (std::tolower(static_cast<unsigned char>(first[1]))) {
    case 's': run = SaverRun::fullscreen; break;
    case 'p': run = SaverRun::preview; break;
    case 'c': run = SaverRun::settings; break;
    default: return std::nullopt;
  }
  // The window after a colon, or as the next argument.
  std::optional<uint64_t> window;
  // "/p:7" has its number from index 3 on; a bare "/p:" is too short for one and looks to the next
  // argument.
  if (first.size() > 3) {
    window = number(first.substr(3));
  } else if (args.size() > 1) {
    window = number(args[1]);
  }
  // Only the preview needs a window; for the other runs a missing or unreadable number becomes 0.
  if (run == SaverRun::preview && !window) return SaverArguments{SaverRun::none, 0};
  return SaverArguments{run, window.value_or(0)};
}

bool asksSaverUsage(std::span<const std::string_view> args) {
  return args.size() == 1 && (args[0] == "/?" || args[0] == "-?");
}

std::string_view saverUsage() {
  return "usage: fishtank.scr [/s | /p HWND | /c [HWND]]\n"
         "  /s         the screensaver over the screen, until a key, a click or a move of the mouse\n"
         "  /p HWND    the screensaver in the preview window HWND of Screen Saver Settings\n"
         "  /c [HWND]  its settings (also with no argument), kept for /s and /p\n"
         "fishtank.exe --help tells the options of the program itself.\n";
}

}  // namespace host
