#include "host/files/frame_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/files/png_file.h"
#include "host/process/quoting.h"
#include "platform/dac.h"

namespace host {
namespace {

// A file that appeared under a capture's name since the run began is kept,
// and the run stops.
std::string describe(const std::string& name, const std::string& error) {
  if (error != FILE_EXISTS) return error;
  return "--capture-dir: " + host::quoted(name) +
         " appeared during the run; it is kept (use --overwrite to replace it)";
}

// A picture into the copy that a worker reads next, on another core: with
// streaming stores where the machine has them, so that the copy does not
// first fetch the lines a worker last read of it. The copy's room starts on
// a cache line (vpc::PictureAllocator).
void copyPicture(std::span<uint32_t> to, std::span<const uint32_t> from) {
#if defined(__SSE2__)
  size_t i = 0;
  for (; i + 4 <= from.size(); i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(to.data() + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from.data() + i)));
  std::copy(from.begin() + ptrdiff_t(i), from.end(), to.begin() + ptrdiff_t(i));
  _mm_sfence();
#else
  std::copy(from.begin(), from.end(), to.begin());
#endif
}

}  // namespace

// Encoding a frame takes far longer than the virtual PC takes to make one, so
// several frames are encoded at once; a short queue bounds the memory.
size_t defaultCaptureThreads() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8); }

std::string captureFileName(bool raw, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%06llu.png", raw ? "raw" : "frame", static_cast<unsigned long long>(frame));
  return name;
}

FrameWriter::FrameWriter(std::string dir, vpc::Capture kind, bool overwrite, size_t threads)
    : dirName_(std::move(dir)),
      dir_(dirName_),
      kind_(kind),
      ifExists_(overwrite ? IfExists::replace : IfExists::keep),
      queueBound_(std::max<size_t>(2 * threads, 1)),
      queue_(queueBound_) {
  for (size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

FrameWriter::~FrameWriter() {
  queue_.close();
  for (std::thread& t : workers_) t.join();
}

FrameWriter::Pictures FrameWriter::picturesOf(const vpc::FrameImage& image) const {
  Pictures p{image.number, image.width, image.height, {}, {}, {}};
  if (image.hasRendered && vpc::includesRendered(kind_)) p.rgb = image.rgb;
  if (image.hasRaw && vpc::includesRaw(kind_)) {
    p.raw = image.raw;
    p.rawPalette = image.rawPalette;
  }
  return p;
}

FrameWriter::Pictures FrameWriter::picturesOf(const CapturedFrame& frame) {
  Pictures p{frame.number, frame.width, frame.height, frame.rgb, {}, {}};
  if (frame.hasRaw) {
    p.raw = frame.raw;
    p.rawPalette = frame.rawPalette;
  }
  return p;
}

std::unique_ptr<CapturedFrame> FrameWriter::freeFrame() {
  std::lock_guard lock(mutex_);
  if (free_.empty()) {
    ++framesMade_;
    return std::make_unique<CapturedFrame>();
  }
  std::unique_ptr<CapturedFrame> frame = std::move(free_.back());
  free_.pop_back();
  return frame;
}

size_t FrameWriter::framesMade() {
  std::lock_guard lock(mutex_);
  return framesMade_;
}

void FrameWriter::write(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting) {
  const Pictures pictures = picturesOf(image);
  if (workers_.empty()) return writeFiles(pictures, png_);
  std::unique_ptr<CapturedFrame> frame = freeFrame();
  frame->number = image.number;
  frame->width = image.width;
  frame->height = image.height;
  frame->rgb.resize(pictures.rgb.size());  // in the room of the frames before
  copyPicture(frame->rgb, pictures.rgb);
  frame->hasRaw = !pictures.raw.empty();
  if (frame->hasRaw) {
    frame->raw = image.raw;
    frame->rawPalette = image.rawPalette;
  }
  queue_.push(std::move(frame), keepWaiting);
}

std::string FrameWriter::finish() {
  queue_.drain();
  return error();
}

std::string FrameWriter::error() {
  std::lock_guard lock(mutex_);
  return error_;
}

// Each worker writes with a PngWriter of its own, kept for the whole run,
// and gives each frame back to be filled again before it says it is done.
void FrameWriter::work() {
  PngWriter png;
  while (std::optional<std::unique_ptr<CapturedFrame>> frame = queue_.pop()) {
    writeFiles(picturesOf(**frame), png);
    {
      std::lock_guard lock(mutex_);
      free_.push_back(std::move(*frame));
    }
    queue_.done();
  }
}

void FrameWriter::writeFiles(const Pictures& pictures, PngWriter& png) {
  std::string error;
  if (dir_.openError() != 0)
    error = "--capture-dir: cannot open " + host::quoted(dirName_) + ": " + std::strerror(dir_.openError());
  if (!pictures.raw.empty()) {
    std::array<uint8_t, 768> palette{};
    std::transform(pictures.rawPalette.begin(), pictures.rawPalette.end(), palette.begin(), vpc::scaleDacValue);
    const std::string name = captureFileName(true, pictures.number);
    error =
        describe(dir_.shown(name), png.write(name, IndexedPicture{320, 200, pictures.raw, palette}, ifExists_, dir_));
  }
  if (error.empty() && !pictures.rgb.empty()) {
    const std::string name = captureFileName(false, pictures.number);
    error = describe(dir_.shown(name),
                     png.write(name, RgbPicture{pictures.width, pictures.height, pictures.rgb}, ifExists_, dir_));
  }
  if (!error.empty()) {
    std::lock_guard lock(mutex_);
    if (error_.empty()) error_ = error;
  }
}

}  // namespace host
