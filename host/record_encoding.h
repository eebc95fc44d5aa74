// What a recording asks of ffmpeg: how the frames arrive, how they are
// scaled and coloured, and the encoder for each container.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct FrameSize {
  int width = 0;
  int height = 0;
};

// The sizes --record-size accepts, in each direction.
inline constexpr int MIN_RECORD_SIDE = 16;
inline constexpr int MAX_RECORD_SIDE = 4096;

// The display's frame rate as an exact fraction: dot clock over dots a frame
// (800 x 449).
inline constexpr const char* RECORD_FRAME_RATE = "25175000/359200";

// The picture's size when none is asked for: 4:3, as the monitor showed it.
inline constexpr FrameSize DEFAULT_RECORD_SIZE = {1280, 960};

// The container a file name asks for ("mp4", "mkv", "webm"), or empty.
std::string containerOf(const std::string& path);

// ffmpeg's arguments between the program name and the output's format: the
// frames as BMP images on standard input at the display's rate, scaled to
// `size` pixel by pixel, and the encoder, fast enough for a live show.
std::vector<std::string> encodingArguments(const std::string& container, FrameSize size);

}  // namespace host
