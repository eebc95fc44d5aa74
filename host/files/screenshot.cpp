/*
 * Saves a picture twice under one shared number, scaled and at its native size, and chooses the
 * directory such pictures go to. The directory comes from the environment, then from a settings
 * file, then from the home directory, with the current directory as the last resort. Numbers are
 * claimed by the file system itself, through writes that refuse to replace, so nothing is
 * remembered between calls.
 */
#include "host/files/screenshot.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "host/files/png_file.h"
#include "host/picture/scaler.h"

namespace host {
namespace {

constexpr int MAX_NUMBER = 9999;

// With 3 and "-native" this gives dir/fishtank-0003-native.png.
std::string numbered(const std::string& dir, int n, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "fishtank-%04d%s.png", n, suffix);
  return dir + "/" + name;
}

// An unset variable and an empty one look alike to the callers.
std::string value(const Environment& env, const char* name) {
  const char* v = env(name);
  return v == nullptr ? "" : v;
}

// XDG_PICTURES_DIR as user-dirs.dirs sets it: "$HOME/path" or "/path" in
// double quotes, with backslash escapes. Empty when absent, or when it is the
// home directory itself (which marks the directory as not wanted).
std::filesystem::path fromUserDirs(const std::filesystem::path& file, const std::string& home) {
  std::ifstream in(file);
  const std::string key = "XDG_PICTURES_DIR=\"";
  std::string found;
  for (std::string line; std::getline(in, line);) {
    // The key has to start the line, so a setting commented out with # is passed over.
    if (line.rfind(key, 0) != 0) continue;
    std::string v;
    bool closed = false;
    for (size_t i = key.size(); i < line.size() && !closed; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        v += line[++i];
      } else if (line[i] == '"') {
        closed = true;
      } else {
        v += line[i];
      }
    }
    // A value whose closing quote is missing is ignored, and an earlier complete one stands.
    if (closed) found = v;  // the last setting counts, as when the shell reads the file
  }
  // With home /home/u, "$HOME/Pics" becomes /home/u/Pics; "$HOMEX/Pics" is left alone and then
  // refused below, as it does not begin with a slash.
  if (found.rfind("$HOME", 0) == 0 && (found.size() == 5 || found[5] == '/')) {
    if (home.empty()) return {};
    found = home + found.substr(5);
  }
  if (found.empty() || found[0] != '/') return {};
  const std::filesystem::path p = std::filesystem::path(found).lexically_normal();
  if (!home.empty() && p == std::filesystem::path(home + "/").lexically_normal()) return {};
  return p;
}

}  // namespace

ScreenshotResult saveScreenshot(const RgbPicture& frame, const std::string& dir, int width, int height) {
  std::vector<uint32_t> scaled(size_t(width) * size_t(height));
  Scaler(frame.width, frame.height, width, height).scale(frame.pixels, scaled);
  // Both files or neither: the first is taken back when the second cannot
  // be written or its name was taken meanwhile.
  for (int n = 1; n <= MAX_NUMBER; ++n) {
    ScreenshotResult r{"", numbered(dir, n, ""), numbered(dir, n, "-native")};
    // Looked at first so that a number with only its native name taken is skipped before the
    // scaled picture is written.
    if (access(r.nativePath.c_str(), F_OK) == 0) continue;
    std::string e = writePng(r.scaledPath, RgbPicture{width, height, scaled}, IfExists::keep);
    if (e == FILE_EXISTS) continue;
    if (!e.empty()) return {e, "", ""};
    e = writePng(r.nativePath, frame, IfExists::keep);
    // Comes before both checks below, since the scaled file must go whether the loop moves on or
    // gives up.
    if (!e.empty()) unlink(r.scaledPath.c_str());
    if (e == FILE_EXISTS) continue;
    if (!e.empty()) return {e, "", ""};
    return r;
  }
  return {"cannot save a screenshot: all numbers up to " + std::to_string(MAX_NUMBER) + " are taken", "", ""};
}

std::filesystem::path picturesDirectory(const Environment& env) {
  const std::string home = value(env, "HOME");
  const std::string direct = value(env, "XDG_PICTURES_DIR");
  if (!direct.empty() && direct[0] == '/') return direct;
  std::string config = value(env, "XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
  if (!config.empty())
    if (std::filesystem::path p = fromUserDirs(config + "/user-dirs.dirs", home); !p.empty()) return p;
  if (home.empty() || home[0] != '/') return {};
  return std::filesystem::path(home) / "Pictures";
}

std::string screenshotDirectory(const Environment& env) {
  const std::filesystem::path pictures = picturesDirectory(env);
  if (pictures.empty()) return ".";
  const std::filesystem::path dir = pictures / "fishtank";
  std::error_code e;
  // create_directory makes one level only, so the parent comes first. Its error is ignored because
  // is_directory decides, which also accepts a directory that was already there.
  for (const std::filesystem::path& p : {pictures, dir}) {
    std::filesystem::create_directory(p, e);
    if (!std::filesystem::is_directory(p, e)) return ".";
  }
  // Making a file in a directory takes search permission as well as write permission.
  if (access(dir.string().c_str(), W_OK | X_OK) != 0) return ".";
  return dir.string();
}

}  // namespace host
