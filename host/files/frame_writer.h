// Writes captured display frames as PNG files, on worker threads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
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
  void write(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting);
  // Waits until every queued file is written; the first error, or empty.
  std::string finish();
  // The first error so far, or empty.
  std::string error();

 private:
  void work();
  void writeFiles(const vpc::FrameImage& image, PngWriter& png);

  std::string dirName_;
  Directory dir_;
  vpc::Capture kind_;
  IfExists ifExists_;
  BoundedQueue<std::unique_ptr<vpc::FrameImage>> queue_;
  std::mutex mutex_;  // guards error_
  std::string error_;
  std::vector<std::thread> workers_;
  PngWriter png_;  // write()'s own, when there are no workers
};

}  // namespace host
