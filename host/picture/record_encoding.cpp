#include "host/picture/record_encoding.h"

#include <filesystem>

namespace host {
namespace {

std::string lowerCase(std::string s) {
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return s;
}

std::string sizeText(FrameSize size) { return std::to_string(size.width) + ":" + std::to_string(size.height); }

// Each source pixel becomes a block of whole output pixels, so the picture
// stays as sharp as the monitor showed it.
std::string scaled(FrameSize size) { return "scale=" + sizeText(size) + ":flags=neighbor"; }

}  // namespace

std::string containerOf(const std::string& path) {
  const std::string ext = lowerCase(std::filesystem::path(path).extension().string());
  return ext == ".mp4" || ext == ".mkv" || ext == ".webm" || ext == ".gif" ? ext.substr(1) : "";
}

FrameSize defaultRecordSize(const std::string& container) {
  return container == "gif" ? FrameSize{640, 480} : FrameSize{1280, 960};
}

bool recordsFrame(const std::string& container, uint64_t index) { return container != "gif" || index % 2 == 0; }

std::vector<std::string> encodingArguments(const std::string& container, FrameSize size, bool oneTable,
                                           RecordQuality quality, const std::string& rate) {
  if (container == "gif") {
    // The muxer counts time in hundredths of a second and rounds each
    // frame's exact time to them: the delays are 2 and 3 hundredths as the
    // running total falls, and the total never drifts from the show's.
    std::vector<std::string> args = {"-f", "bmp_pipe", "-framerate", rate.empty() ? GIF_FRAME_RATE : rate,
                                     "-i", "pipe:0",   "-c:v",       "gif"};
    // With one table the encoder sends only what changed from the frame
    // before; with a table for each frame it must send every frame whole
    // (it compares its pixels' indices, which mean other colours then).
    if (!oneTable) args.insert(args.end(), {"-gifflags", "0"});
    return args;
  }
  std::vector<std::string> args = {"-f", "bmp_pipe", "-framerate", rate.empty() ? RECORD_FRAME_RATE : rate,
                                   "-i", "pipe:0"};
  if (quality == RecordQuality::lossless) {
    // The same key frames as below; the colours stay RGB, so nothing is
    // converted, and each codec's fastest setting that stays exact.
    if (container == "mkv") {
      args.insert(args.end(), {"-vf", scaled(size) + ",format=bgr0", "-c:v", "ffv1", "-level", "3", "-g", "35"});
    } else if (container == "webm") {
      args.insert(args.end(), {"-vf", scaled(size) + ",format=gbrp", "-c:v", "libvpx-vp9", "-lossless", "1",
                               "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-g", "35"});
    } else {
      args.insert(args.end(), {"-vf", scaled(size) + ",format=rgb24", "-c:v", "libx264rgb", "-qp", "0", "-preset",
                               "ultrafast", "-g", "35"});
    }
    return args;
  }
  // The BT.709 matrix, and the file says so: players that assume it for
  // pictures of this size show the VGA's colours.
  args.insert(args.end(), {"-vf", scaled(size) + ":out_color_matrix=bt709:out_range=tv,format=yuv420p", "-colorspace",
                           "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"});
  // A key frame every half second: an interrupted file loses little.
  if (container == "webm") {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1", "-crf",
                             "30", "-b:v", "0", "-g", "35"});
  } else {
    // Faster than the presets above it, and at this quality closer to the
    // source than they are (docs/performance.md).
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "superfast", "-crf", "20", "-g", "35"});
  }
  return args;
}

}  // namespace host
