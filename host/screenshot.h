// Screenshots: the picture as shown, at 4:3, and at its native size.
#pragma once

#include <string>

#include "host/png_file.h"

namespace host {

inline constexpr int SCREENSHOT_WIDTH = 640;
inline constexpr int SCREENSHOT_HEIGHT = 480;

// Saves `dir`/fishtank-NNNN.png (640x480) and fishtank-NNNN-native.png
// (640x400 or 720x400) under the first number free for both; never replaces
// a file. The names saved, or an error message starting with "cannot".
struct ScreenshotResult {
  std::string error;
  std::string scaledPath, nativePath;
};
ScreenshotResult saveScreenshot(const RgbPicture& frame, const std::string& dir = ".");

}  // namespace host
