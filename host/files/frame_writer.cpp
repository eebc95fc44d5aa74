#include "host/files/frame_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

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
      queue_(std::max<size_t>(2 * threads, 1)) {
  for (size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

FrameWriter::~FrameWriter() {
  queue_.close();
  for (std::thread& t : workers_) t.join();
}

void FrameWriter::write(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting) {
  if (workers_.empty()) return writeFiles(image, png_);
  queue_.push(std::make_unique<vpc::FrameImage>(image), keepWaiting);
}

std::string FrameWriter::finish() {
  queue_.drain();
  return error();
}

std::string FrameWriter::error() {
  std::lock_guard lock(mutex_);
  return error_;
}

// Each worker writes with a PngWriter of its own, kept for the whole run.
void FrameWriter::work() {
  PngWriter png;
  while (std::optional<std::unique_ptr<vpc::FrameImage>> image = queue_.pop()) {
    writeFiles(**image, png);
    queue_.done();
  }
}

void FrameWriter::writeFiles(const vpc::FrameImage& image, PngWriter& png) {
  std::string error;
  if (dir_.openError() != 0)
    error = "--capture-dir: cannot open " + host::quoted(dirName_) + ": " + std::strerror(dir_.openError());
  if (image.hasRaw && vpc::includesRaw(kind_)) {
    std::array<uint8_t, 768> palette{};
    std::transform(image.rawPalette.begin(), image.rawPalette.end(), palette.begin(), vpc::scaleDacValue);
    const std::string name = captureFileName(true, image.number);
    error = describe(dir_.shown(name), png.write(name, IndexedPicture{320, 200, image.raw, palette}, ifExists_, dir_));
  }
  if (error.empty() && image.hasRendered && vpc::includesRendered(kind_)) {
    const std::string name = captureFileName(false, image.number);
    error =
        describe(dir_.shown(name), png.write(name, RgbPicture{image.width, image.height, image.rgb}, ifExists_, dir_));
  }
  if (!error.empty()) {
    std::lock_guard lock(mutex_);
    if (error_.empty()) error_ = error;
  }
}

}  // namespace host
