// Checks of the file system made before anything runs, so that a run never
// fails half-way for a reason that could be seen at the start.
#pragma once

#include <string>

namespace host {

struct Options;

// The options can work on this system: on Windows, the X11 screensaver's
// modes cannot (fishtank.scr is the screensaver there). An error message,
// or empty.
std::string checkSystem(const Options& options);

// The capture directory exists, is writable, and holds no file that the
// capture would replace (unless --overwrite), nor anything else that it
// would (a named pipe, a device). An error message, or empty.
std::string checkCaptureDir(const Options& options);

// The recording's file can be created and the ffmpeg program is on PATH.
std::string checkRecording(const Options& options);

// An output file can be created at `path` (its directory exists and is
// writable) and, unless `overwrite`, does not exist yet; with it, what is
// there is a file or a link.
std::string checkOutputFile(const std::string& option, const std::string& path, bool overwrite);

}  // namespace host
