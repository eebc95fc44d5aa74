// Writes captured display frames as PNG files, on worker threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/files/bounded_queue.h"
#include "host/files/png_file.h"
#include "host/files/whole_file.h"
#include "platform/frame_image.h"

namespace host {

// raw-NNNNNN.png and frame-NNNNNN.png for frame NNNNNN.
std::string captureFileName(bool raw, uint64_t frame);

// Threads that encode captured frames unless told otherwise: one a core,
// at most 8.
size_t defaultCaptureThreads();

// What the workers need of a display frame: its number and the pictures
// being captured, copied from the monitor's.
struct CapturedFrame {
  uint64_t number = 0;
  int width = 0;
  int height = 0;
  // The rendered picture, or empty when it is not captured.
  std::vector<uint32_t, vpc::PictureAllocator<uint32_t>> rgb;
  bool hasRaw = false;
  std::array<uint8_t, 64000> raw{};
  std::array<uint8_t, 768> rawPalette{};  // 6-bit DAC values
};

class FrameWriter {
 public:
  // Without `overwrite` a file never replaces one that stands under its
  // name, even one that appeared during the run: that is an error. The
  // directory is held open from here on: the files go into it even if its
  // name is given to another directory, or to a link, during the run.
  // `threads` encode the frames; with none, write() encodes each frame
  // itself before it returns.
  FrameWriter(std::string dir, vpc::Capture kind, bool overwrite, size_t threads = defaultCaptureThreads());
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Queues the frame's files. While too many frames are queued it waits,
  // calling `keepWaiting` now and then, and drops the frame once that
  // returns false.
  //
  // The pictures being captured are copied into a CapturedFrame that the
  // writer keeps and fills again once its files are written: a run makes
  // no more of them than can be queued, written and filled at once, and
  // allocates nothing a frame after that.
  void write(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting);
  // How many CapturedFrames the writer has made so far.
  size_t framesMade();
  // At most that many: the queue's bound, one for each worker and the one
  // being filled.
  size_t mostFrames() const { return queueBound_ + workers_.size() + 1; }
  // Waits until every queued file is written; the first error, or empty.
  std::string finish();
  // The first error so far, or empty.
  std::string error();

 private:
  // A frame's files: its number and the pictures to write, each empty
  // when it is not written.
  struct Pictures {
    uint64_t number = 0;
    int width = 0, height = 0;
    std::span<const uint32_t> rgb;
    std::span<const uint8_t> raw;
    std::span<const uint8_t> rawPalette;  // 6-bit DAC values, with raw
  };
  Pictures picturesOf(const vpc::FrameImage& image) const;
  static Pictures picturesOf(const CapturedFrame& frame);
  void work();
  void writeFiles(const Pictures& pictures, PngWriter& png);
  std::unique_ptr<CapturedFrame> freeFrame();

  std::string dirName_;
  Directory dir_;
  vpc::Capture kind_;
  IfExists ifExists_;
  size_t queueBound_;
  BoundedQueue<std::unique_ptr<CapturedFrame>> queue_;
  std::mutex mutex_;  // guards error_, free_ and framesMade_
  std::string error_;
  std::vector<std::unique_ptr<CapturedFrame>> free_;  // written, to be filled again
  size_t framesMade_ = 0;
  std::vector<std::thread> workers_;
  PngWriter png_;  // write()'s own, when there are no workers
};

}  // namespace host
