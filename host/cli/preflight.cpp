/*
 * Answers each question about the file system with an error message, or an empty string when
 * nothing stands in the way. The checks for the capture directory and for output files share
 * checkDirectory, which looks at the directory and then proves it writable by creating a probe
 * file. checkRecording looks for ffmpeg first and then treats its path as an output file. No state
 * is kept between calls, so an answer holds only for the moment it was made.
 */
#include "host/cli/preflight.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>
#include <utility>

#include "host/files/recorder.h"
#include "host/files/subprocess.h"
#include "host/files/whole_file.h"
#include "host/files/whole_file_os.h"
#include "host/options/options.h"
#include "host/process/file_names.h"
#include "host/process/quoting.h"

namespace host {
namespace {

// Creating a file is the only sure test of writability (read-only mounts,
// access control lists, root).
std::string probeWritable(const std::string& option, const std::string& dir) {
  TemporaryFile probe;
  // create() returns an error text, so an empty one means that the directory took the file.
  if (probe.create(dir + "/.fishtank-probe").empty()) {
    probe.discard();
    return "";
  }
  return option + ": cannot write in " + host::quoted(dir) + ": " + std::strerror(errno);
}

std::string checkDirectory(const std::string& option, const std::string& dir) {
  std::error_code e;
  const std::filesystem::file_status st = std::filesystem::status(pathOf(dir), e);
  // A missing path can show in the error code as well as in the type, so that code passes here and
  // the next test gives the plainer message.
  if (e && e != std::errc::no_such_file_or_directory)
    return option + ": cannot use " + host::quoted(dir) + ": " + e.message();
  if (st.type() == std::filesystem::file_type::not_found) return option + ": no such directory: " + host::quoted(dir);
  if (!std::filesystem::is_directory(st)) return option + ": not a directory: " + host::quoted(dir);
  return probeWritable(option, dir);
}

// "raw-000123.png" -> 123, for the kind asked; -1 for any other name.
long long capturedFrameOf(const char* name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return -1;
  const char* digits = name + n;
  // A short name fails before its end is passed, as its closing null is no digit: "raw-12.png"
  // stops at the dot.
  for (int i = 0; i < 6; ++i)
    if (digits[i] < '0' || digits[i] > '9') return -1;
  if (std::strcmp(digits + 6, ".png") != 0) return -1;
  return std::atoll(std::string(digits, 6).c_str());
}

}  // namespace

std::string checkCaptureDir(const Options& options) {
  if (options.capture == vpc::Capture::none) return "";
  const std::string& dir = options.captureDir;
  if (std::string error = checkDirectory("--capture-dir", dir); !error.empty()) return error;
  const bool raw = vpc::includesRaw(options.capture);
  const bool rendered = vpc::includesRendered(options.capture);
  const FrameRange range = options.effectiveCaptureRange();
  std::error_code e;
  std::filesystem::directory_iterator listing(pathOf(dir), e);
  if (e) return "--capture-dir: cannot list " + host::quoted(dir) + ": " + e.message();
  // The directory lists its files in no particular order; the clash named is
  // the first the run would meet (a frame's raw file is written before its
  // rendered one). With --overwrite, only what is not a file is a clash.
  const Directory held(dir);
  // Pairs compare by frame, then by order within the frame: of raw-000007, frame-000005 and
  // raw-000005, the last wins, since {5, 0} is below {5, 1} and {7, 0}.
  std::optional<std::pair<long long, int>> first;
  std::string firstName, firstKind;
  for (; listing != std::filesystem::directory_iterator() && !e; listing.increment(e)) {
    const std::string name = nameOf(listing->path().filename());
    for (const auto& [wanted, prefix, order] : {std::tuple{raw, "raw-", 0}, std::tuple{rendered, "frame-", 1}}) {
      const long long frame = wanted ? capturedFrameOf(name.c_str(), prefix) : -1;
      // The sign is tested before the cast, which would turn -1 into a huge frame number.
      if (frame < 0 || !range.contains(uint64_t(frame))) continue;
      const std::string kind = options.overwrite ? os::unreplaceableKind(held, name) : "";
      if (options.overwrite && kind.empty()) continue;
      if (!first || std::pair{frame, order} < *first) {
        first = std::pair{frame, order};
        firstName = name;
        firstKind = kind;
      }
    }
  }
  if (!first) return "";
  const std::string clash = dir + "/" + firstName;
  if (options.overwrite) return "--capture-dir: " + replacesOnlyFiles(clash, firstKind);
  return "--capture-dir: would overwrite " + host::quoted(clash) + " (use --overwrite)";
}

std::string checkOutputFile(const std::string& option, const std::string& path, bool overwrite) {
  std::error_code e;
  // This test follows links, so a link to a directory is refused here, before the link itself is
  // looked at.
  if (std::filesystem::is_directory(pathOf(path), e)) return option + ": is a directory: " + host::quoted(path);
  // A symbolic link is a file of its own, dangling or not: the output
  // would replace the link, never write through it.
  const std::filesystem::file_status st = std::filesystem::symlink_status(pathOf(path), e);
  if (std::filesystem::exists(st)) {
    if (!overwrite) return option + ": would overwrite " + host::quoted(path) + " (use --overwrite)";
    if (const std::string kind = os::unreplaceableKind(Directory::current(), path); !kind.empty())
      return option + ": " + replacesOnlyFiles(path, kind);
  } else if (e && e != std::errc::no_such_file_or_directory && e != std::errc::not_a_directory) {
    return option + ": cannot use " + host::quoted(path) + ": " + e.message();
  }
  const std::filesystem::path dir = pathOf(path).parent_path();
  // A bare name such as "out.png" has an empty parent, which stands for the current directory.
  return checkDirectory(option, dir.empty() ? "." : nameOf(dir));
}

std::string checkSystem([[maybe_unused]] const Options& options) {
#ifdef _WIN32
  // When several of these are set, only the first in this order is named.
  const char* x11 = options.windowId      ? "--window-id"
                    : options.root        ? "--root"
                    : options.screensaver ? "--screensaver"
                                          : nullptr;
  if (x11 != nullptr)
    return std::string(x11) + ": only for X11; on Windows the screensaver is fishtank.scr (fishtank.scr /? tells how)";
#endif
  return "";
}

std::string checkRecording(const Options& options) {
  if (options.record.empty()) return "";
  if (findOnPath("ffmpeg").empty()) return NO_FFMPEG;
  return checkOutputFile("--record", options.record, options.overwrite);
}

}  // namespace host
