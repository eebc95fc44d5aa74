#include "host/cli/preflight.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "host/files/recorder.h"
#include "host/files/subprocess.h"
#include "host/files/whole_file.h"
#include "host/options/options.h"
#include "host/process/quoting.h"

namespace host {
namespace {

// Creating a file is the only sure test of writability (read-only mounts,
// access control lists, root).
std::string probeWritable(const std::string& option, const std::string& dir) {
  TemporaryFile probe;
  if (probe.create(dir + "/.fishtank-probe").empty()) {
    probe.discard();
    return "";
  }
  return option + ": cannot write in " + host::quoted(dir) + ": " + std::strerror(errno);
}

std::string checkDirectory(const std::string& option, const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return option + ": no such directory: " + host::quoted(dir);
    return option + ": cannot use " + host::quoted(dir) + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(st.st_mode)) return option + ": not a directory: " + host::quoted(dir);
  return probeWritable(option, dir);
}

// "raw-000123.png" -> 123, for the kind asked; -1 for any other name.
long long capturedFrameOf(const char* name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return -1;
  const char* digits = name + n;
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
  if (options.overwrite) return "";
  const bool raw = vpc::includesRaw(options.capture);
  const bool rendered = vpc::includesRendered(options.capture);
  const FrameRange range = options.effectiveCaptureRange();
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.c_str()), closedir);
  if (!listing) return "--capture-dir: cannot list " + host::quoted(dir) + ": " + std::strerror(errno);
  // The directory lists its files in no particular order; the clash named is
  // the first the run would meet (a frame's raw file is written before its
  // rendered one).
  std::optional<std::pair<long long, int>> first;
  std::string firstName;
  while (const dirent* entry = readdir(listing.get())) {
    for (const auto& [wanted, prefix, order] : {std::tuple{raw, "raw-", 0}, std::tuple{rendered, "frame-", 1}}) {
      const long long frame = wanted ? capturedFrameOf(entry->d_name, prefix) : -1;
      if (frame < 0 || !range.contains(uint64_t(frame))) continue;
      if (!first || std::pair{frame, order} < *first) {
        first = std::pair{frame, order};
        firstName = entry->d_name;
      }
    }
  }
  if (!first) return "";
  return "--capture-dir: would overwrite " + host::quoted(dir + "/" + firstName) + " (use --overwrite)";
}

std::string checkOutputFile(const std::string& option, const std::string& path, bool overwrite) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return option + ": is a directory: " + host::quoted(path);
    // A symbolic link is a file of its own, dangling or not: the output
    // would replace the link, never write through it.
#ifdef _WIN32
  if (stat(path.c_str(), &st) == 0) {
#else
  if (lstat(path.c_str(), &st) == 0) {
#endif
    if (!overwrite) return option + ": would overwrite " + host::quoted(path) + " (use --overwrite)";
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return option + ": cannot use " + host::quoted(path) + ": " + std::strerror(errno);
  }
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return checkDirectory(option, dir.empty() ? "." : dir.string());
}

std::string checkRecording(const Options& options) {
  if (options.record.empty()) return "";
#ifdef _WIN32
  return "--record: recording is not available on Windows (record with the Linux build)";
#endif
  if (findOnPath("ffmpeg").empty()) return NO_FFMPEG;
  return checkOutputFile("--record", options.record, options.overwrite);
}

}  // namespace host
