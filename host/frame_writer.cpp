/*
 * Encodes captured frames as PNG files on one to eight threads. write() puts a copy of the frame
 * in a queue, and a worker in work() takes it out and encodes it with the lock released, so files
 * may be finished out of frame order. One mutex guards the queue, the busy count, the closing flag
 * and the first error; changed_ announces their changes to workers and callers alike, hence
 * notify_all().
 */
#include "host/frame_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "host/png_file.h"
#include "platform/dac.h"

namespace host {
namespace {

// Encoding a frame takes far longer than the virtual PC takes to make one, so
// several frames are encoded at once; a short queue bounds the memory.
size_t workerCount() { return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8); }

}  // namespace

std::string captureFileName(const std::string& dir, bool raw, uint64_t frame) {
  // The longest name fits: 6 for "frame-", 20 digits, 4 for ".png" and the closing zero make 31.
  char name[32];
  std::snprintf(name, sizeof name, "%s-%06llu.png", raw ? "raw" : "frame", static_cast<unsigned long long>(frame));
  return dir + "/" + name;
}

FrameWriter::FrameWriter(std::string dir, CaptureKind kind) : dir_(std::move(dir)), kind_(kind) {
  const size_t n = workerCount();
  for (size_t i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
}

FrameWriter::~FrameWriter() {
  // Queued frames are written before the workers are told to close.
  finish();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void FrameWriter::write(const vpc::FrameImage& image) {
  auto copy = std::make_unique<vpc::FrameImage>(image);
  std::unique_lock lock(mutex_);
  // With 8 workers, 16 frames may wait here while 8 more are being encoded.
  changed_.wait(lock, [this] { return queue_.size() < 2 * workers_.size(); });
  queue_.push_back(std::move(copy));
  changed_.notify_all();
}

std::string FrameWriter::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  return error_;
}

std::string FrameWriter::error() {
  std::lock_guard lock(mutex_);
  return error_;
}

void FrameWriter::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::unique_ptr<vpc::FrameImage> image = std::move(queue_.front());
    queue_.pop_front();
    // Raised under the same lock as the removal, so finish() cannot see an empty queue and no busy
    // worker while this frame is still unwritten.
    ++busy_;
    changed_.notify_all();
    lock.unlock();
    writeFiles(*image);
    lock.lock();
    --busy_;
    changed_.notify_all();
  }
}

void FrameWriter::writeFiles(const vpc::FrameImage& image) {
  std::string error;
  if (image.hasRaw && (kind_ == CaptureKind::raw || kind_ == CaptureKind::both)) {
    std::array<uint8_t, 768> palette{};
    std::transform(image.rawPalette.begin(), image.rawPalette.end(), palette.begin(), vpc::Dac::scale);
    error = writePng(captureFileName(dir_, true, image.number), IndexedPicture{320, 200, image.raw, palette});
  }
  // A failed raw file skips the rendered one of the same frame.
  if (error.empty() && image.hasRendered && (kind_ == CaptureKind::rendered || kind_ == CaptureKind::both))
    error = writePng(captureFileName(dir_, false, image.number), RgbPicture{image.width, image.height, image.rgb});
  if (!error.empty()) {
    std::lock_guard lock(mutex_);
    if (error_.empty()) error_ = error;
  }
}

}  // namespace host
