/*
 * Scales the picture once, then tries numbers from 1 upwards until both files of a pair can be
 * written. A name already taken moves the search on, while any other write error ends it.
 */
#include "host/screenshot.h"

#include <unistd.h>

#include <cstdio>

#include "host/png_file.h"
#include "host/scaler.h"

namespace host {
namespace {

constexpr int MAX_NUMBER = 9999;

std::string numbered(const std::string& dir, int n, const char* suffix) {
  char name[64];
  std::snprintf(name, sizeof name, "fishtank-%04d%s.png", n, suffix);
  return dir + "/" + name;
}

}  // namespace

ScreenshotResult saveScreenshot(const RgbPicture& frame, const std::string& dir) {
  std::vector<uint32_t> scaled(size_t(SCREENSHOT_WIDTH) * SCREENSHOT_HEIGHT);
  Scaler(frame.width, frame.height, SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT).scale(frame.pixels, scaled);
  for (int n = 1; n <= MAX_NUMBER; ++n) {
    ScreenshotResult r{"", numbered(dir, n, ""), numbered(dir, n, "-native")};
    // Tested before the scaled file is written, so that a native file already there does not leave
    // a scaled one without its partner.
    if (access(r.nativePath.c_str(), F_OK) == 0) continue;
    // The write itself refuses an existing file, so no separate test of this path is needed.
    std::string e = writePng(r.scaledPath, RgbPicture{SCREENSHOT_WIDTH, SCREENSHOT_HEIGHT, scaled}, IfExists::keep);
    if (e == FILE_EXISTS) continue;
    if (!e.empty()) return {e, "", ""};
    e = writePng(r.nativePath, frame, IfExists::keep);
    if (e == FILE_EXISTS) continue;  // taken meanwhile: the pair moves on; the lone file stays
    if (!e.empty()) return {e, "", ""};
    return r;
  }
  return {"cannot save a screenshot: all numbers up to " + std::to_string(MAX_NUMBER) + " are taken", "", ""};
}

}  // namespace host
