// Screenshots: the picture as shown, at 4:3, and at its native size.
#pragma once

#include <filesystem>
#include <string>

#include "host/files/png_file.h"
#include "host/process/environment.h"

namespace host {

// Saves `dir`/fishtank-NNNN.png, the picture at 4:3 in `width` x `height`
// (the size the window shows it at; 640x480 unless told), and
// fishtank-NNNN-native.png (640x400 or 720x400) under the first number free
// for both; never replaces a file. The names saved, or an error message
// starting with "cannot".
struct ScreenshotResult {
  std::string error;
  std::string scaledPath, nativePath;
};
ScreenshotResult saveScreenshot(const RgbPicture& frame, const std::string& dir = ".", int width = 640,
                                int height = 480);

// The user's pictures directory: $XDG_PICTURES_DIR, else the one named in
// user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config), else ~/Pictures. Empty
// when there is no home to find it in. It may not exist.
std::filesystem::path picturesDirectory(const Environment& env);

// Where screenshots go: fishtank/ in the pictures directory, each made if
// missing (in a directory that exists, as xdg-user-dirs makes them); the
// current directory only when they cannot be had.
std::string screenshotDirectory(const Environment& env = processEnvironment);

}  // namespace host
