// Video recording through the ffmpeg program: every display frame, scaled to
// 4:3, written down a pipe.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/bounded_queue.h"
#include "host/subprocess.h"
#include "platform/frame_image.h"

namespace host {

inline constexpr int RECORD_WIDTH = 1280;
inline constexpr int RECORD_HEIGHT = 960;
// The 320x200 mode's frame rate as an exact fraction: dot clock over dots a
// frame (800 x 449).
inline constexpr const char* RECORD_FRAME_RATE = "25175000/359200";

// The container a file name asks for ("mp4", "mkv", "webm"), or empty.
std::string containerOf(const std::string& path);

// ffmpeg's arguments (the program name first) for a recording in `container`
// written to `output`; `realTime` when it must keep up with a live show.
std::vector<std::string> ffmpegArguments(const std::string& output, const std::string& container, bool realTime);

class Recorder {
 public:
  Recorder(std::string path, bool overwrite, bool realTime);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Starts ffmpeg; an error message, or empty.
  std::string start();
  // Queues a frame; waits while the queue is full (ffmpeg behind).
  void write(const vpc::FrameImage& image);
  // The first failure (ffmpeg gone), or empty.
  std::string error();
  // Writes what is queued, closes the pipe and waits for ffmpeg to finish
  // the file. The first failure, or empty. Safe to call more than once.
  // ffmpeg writes under a temporary name in the same directory; the file
  // gets its name once ffmpeg has finished it, and is removed if it failed.
  std::string finish();
  uint64_t framesWritten();

 private:
  void work();
  std::string waitForFfmpeg();
  std::string lastLogLine() const;

  std::string path_;
  std::string temporary_;
  bool overwrite_;
  bool realTime_;
  Subprocess ffmpeg_;
  int pipe_ = -1;
  int ffmpegLog_ = -1;  // ffmpeg's standard error
  BoundedQueue<std::unique_ptr<vpc::FrameImage>> queue_;
  std::mutex mutex_;  // guards what follows
  std::vector<std::unique_ptr<vpc::FrameImage>> spare_;
  bool finished_ = false;
  std::string error_;
  uint64_t written_ = 0;
  std::thread worker_;
};

}  // namespace host
