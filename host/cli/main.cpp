// fishtank: the command line's entry point.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/cli/preflight.h"
#include "host/cli/version.h"
#include "host/files/art_export.h"
#include "host/headless/headless.h"
#include "host/options/options.h"
#include "host/process/command_line.h"
#include "host/process/exit_codes.h"
#include "host/process/file_names.h"
#include "host/process/quoting.h"
#include "host/process/settings_path.h"
#include "host/process/signals.h"
#include "host/process/standard_streams.h"
#ifdef FISHTANK_HAVE_WINDOW
#include "host/window/window.h"
#endif
#ifdef _WIN32
#include "host/win32/win32_window.h"
#endif

namespace {

// The settings file, when there is one: none when it does not exist, an
// error when it exists but cannot be read.
std::optional<host::SettingsFile> readSettings() {
  const std::string name = host::settingsFilePath();
  if (name.empty()) return std::nullopt;
  const std::filesystem::path path = host::pathOf(name);
  std::error_code e;
  const std::filesystem::file_status status = std::filesystem::status(path, e);
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  host::SettingsFile file{.name = name, .text = {}, .error = {}};
  if (!e && std::filesystem::is_directory(status)) e = std::make_error_code(std::errc::is_a_directory);
  if (!e) {
    std::ifstream in(path, std::ios::binary);
    if (in) file.text.assign(std::istreambuf_iterator<char>(in), {});
    if (!in || in.bad()) e = std::error_code(errno, std::generic_category());
  }
  if (e) file.error = "cannot read the settings file " + host::quoted(name) + ": " + e.message();
  return file;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "fishtank: %s\n", message.c_str());
  return host::EXIT_USAGE;
}

// --help and --version: text that must reach standard output whole. A
// closed pipe ends quietly, as it would with SIGPIPE at its default.
int print(const std::string& text) {
  if (host::writeStandardOutput(text)) return 0;
  if (host::stopSignal() == SIGPIPE) return host::exitCodeForSignal(SIGPIPE);
  std::fprintf(stderr, "fishtank: %s\n", host::standardOutputError().c_str());
  return host::EXIT_OUTPUT_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a file must never become standard output.
  if (!host::openStandardStreams()) return host::EXIT_OUTPUT_FAILED;
  const auto processStart = std::chrono::steady_clock::now();
  const std::vector<std::string> arguments = host::commandLineArguments(argc, argv);
  const std::vector<std::string_view> args(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
#ifdef _WIN32
  if (host::asksSaverUsage(args)) return print(std::string(host::saverUsage()));
  // Started by Windows as a screensaver (fishtank.scr).
  if (const auto saver = host::saverArguments(arguments.empty() ? "" : arguments[0], args))
    return host::runWin32Saver(*saver);
#endif
  const host::ParseResult parsed = host::parseCommandLine(args, readSettings);
  if (!parsed.ok()) return usageError(parsed.error);
  const host::Options& options = parsed.options;

  switch (options.action) {
    case host::Action::help: return print(host::helpText());
    case host::Action::version: return print(host::versionText());
    case host::Action::exportArt: {
      if (std::string e = host::checkOutputFile("--export-art", options.exportArt, options.overwrite); !e.empty())
        return usageError(e);
      if (std::string e = host::exportArtSheet(options.exportArt); !e.empty()) {
        std::fprintf(stderr, "fishtank: %s\n", e.c_str());
        return host::EXIT_OUTPUT_FAILED;
      }
      return 0;
    }
    case host::Action::run: break;
  }

  if (std::string e = host::checkSystem(options); !e.empty()) return usageError(e);
  if (std::string e = host::checkCaptureDir(options); !e.empty()) return usageError(e);
  if (std::string e = host::checkRecording(options); !e.empty()) return usageError(e);
#ifndef _WIN32
  // Output to a closed pipe (DOS output, ffmpeg) is an error to handle, not
  // a reason to die.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  host::installStopSignals();
  if (options.headless) return host::runHeadless(options);
#ifdef FISHTANK_HAVE_WINDOW
  return host::runWindow(options, processStart);
#elif defined(_WIN32)
  (void)processStart;
  return host::runWin32Window(options);
#else
  (void)processStart;
  std::fprintf(stderr, "fishtank: this build has no window; use --headless\n");
  return host::EXIT_NO_DISPLAY;
#endif
}
