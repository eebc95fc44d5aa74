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

// How a video keeps the pictures: small, as players expect them (4:2:0,
// BT.709), or exactly (each pixel's RGB as it was scaled; a GIF always is).
enum class RecordQuality { standard, lossless };

// The sizes --record-size accepts, in each direction.
inline constexpr int MIN_RECORD_SIDE = 16;
inline constexpr int MAX_RECORD_SIDE = 4096;

// The display's frame rate as an exact fraction: dot clock over dots a frame
// (800 x 449). A GIF takes every second frame, at half the rate: browsers
// slow down frames shorter than 2/100 s.
inline constexpr const char* RECORD_FRAME_RATE = "25175000/359200";
inline constexpr const char* GIF_FRAME_RATE = "25175000/718400";

// The container a file name asks for ("mp4", "mkv", "webm", "gif"), or empty.
std::string containerOf(const std::string& path);

// The picture's size when none is asked for: 1280x960 in a video, 640x480 in
// a GIF; 4:3 either way, as the monitor showed it.
FrameSize defaultRecordSize(const std::string& container);

// Whether the recording takes the frame `index` of those it is given (0
// for the first): a GIF every second one, a video all.
bool recordsFrame(const std::string& container, uint64_t index);

// ffmpeg's arguments between the program name and the output's format: the
// frames as BMP images on standard input at the rate, and the encoder, fast
// enough for a live show. A video's frames come at the display's size and
// are scaled to `size` pixel by pixel; a GIF's come scaled and indexed
// (GifFrames), with one colour table for the whole file when `oneTable`.
// Lossless, a video is RGB: FFV1 in Matroska, H.264 in its RGB 4:4:4 form
// at quantiser 0 in mp4, lossless VP9 in WebM; each decodes to exactly the
// scaled frames.
// `rate`, when not empty, is the frames a second of the file ("60",
// "30000/1001") instead of the display's own (or half of it in a GIF).
std::vector<std::string> encodingArguments(const std::string& container, FrameSize size, bool oneTable,
                                           RecordQuality quality = RecordQuality::standard,
                                           const std::string& rate = "");

}  // namespace host
