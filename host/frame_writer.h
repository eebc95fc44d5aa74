// Writes captured display frames as PNG files, on worker threads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/bounded_queue.h"
#include "host/options.h"
#include "platform/frame_image.h"

namespace host {

// DIR/raw-NNNNNN.png and DIR/frame-NNNNNN.png for frame NNNNNN.
std::string captureFileName(const std::string& dir, bool raw, uint64_t frame);

class FrameWriter {
 public:
  FrameWriter(std::string dir, vpc::Capture kind);
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Queues the frame's files; waits while too many frames are queued.
  void write(const vpc::FrameImage& image);
  // Waits until every queued file is written; the first error, or empty.
  std::string finish();
  // The first error so far, or empty.
  std::string error();

 private:
  void work();
  void writeFiles(const vpc::FrameImage& image);

  std::string dir_;
  vpc::Capture kind_;
  BoundedQueue<std::unique_ptr<vpc::FrameImage>> queue_;
  std::mutex mutex_;  // guards error_
  std::string error_;
  std::vector<std::thread> workers_;
};

}  // namespace host
