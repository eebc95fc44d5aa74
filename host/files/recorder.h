// Video recording through the ffmpeg program: every display frame written
// down a pipe at its own size; ffmpeg scales it to 4:3 and writes into a file
// that fishtank made.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/files/bounded_queue.h"
#include "host/files/output_tail.h"
#include "host/files/subprocess.h"
#include "host/files/whole_file.h"
#include "host/picture/record_encoding.h"
#include "host/process/environment.h"
#include "host/run/refresh_instants.h"
#include "platform/frame_image.h"

namespace host {

// How long ffmpeg is given before it is taken for hung and ended (SIGTERM,
// then SIGKILL after `grace`; on Windows at once): `stall` to take a byte of a frame; once its
// input is closed, `stall` to exit, counted afresh while it still writes to
// the file, but never more than `finish` after its last frame.
struct EncoderLimits {
  std::chrono::milliseconds stall{5000};
  std::chrono::milliseconds finish{30000};
  std::chrono::milliseconds grace{2000};
};

// The limits above, each shortened for tests as testScaled() says.
EncoderLimits encoderLimits(const Environment& env = processEnvironment);

// "5 seconds", "0.5 seconds": a limit as a message names it.
std::string secondsText(std::chrono::milliseconds limit);

// The message when there is no ffmpeg to start.
inline constexpr const char* NO_FFMPEG = "--record: no ffmpeg program on PATH (install ffmpeg to record)";

// ffmpeg's arguments (the program name first) for a recording in
// `container` of pictures of `size`, written to its standard output, a file
// that fishtank created and opened; `seekable` when ffmpeg may reopen that
// file through /proc/self/fd (and go back in it to finish the index);
// `oneTable` for a GIF whose colours are known beforehand.
std::vector<std::string> ffmpegArguments(const std::string& container, FrameSize size, bool seekable,
                                         bool oneTable = false, RecordQuality quality = RecordQuality::standard,
                                         const std::string& rate = "");

// A recording at a rate of its own: each of its frames is the display frame
// on the screen at that instant of virtual time, or with `blend` the mix of
// that frame and the next weighted by the instant's place between their
// ends.
struct RecordTiming {
  RefreshRate rate{};  // frames 0: the display's own rate, every frame
  bool blend = false;
};

class Recorder {
 public:
  // `size`: the picture's size in the file, or {} for the default.
  // `gifColours`: for a GIF, all the colours of the frames it will be
  // given, when known and at most 256, else empty.
  Recorder(std::string path, FrameSize size, bool overwrite, std::vector<uint32_t> gifColours = {},
           RecordQuality quality = RecordQuality::standard, RecordTiming timing = {});
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Creates the file and starts ffmpeg; an error message, or empty. What
  // fails here fails before the run.
  std::string start();
  // Queues a frame, which ended at virtual time `ends`. While the queue is
  // full (ffmpeg behind) it waits, calling `keepWaiting` now and then, and
  // drops the frame once that returns false.
  void write(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting, vpc::Ticks ends = 0);
  // The first failure (ffmpeg gone or hung), or empty.
  std::string error();
  // Writes what is queued, closes the pipe and waits for ffmpeg to finish
  // the file; one that does not is ended. The first failure, or empty. Safe
  // to call more than once. ffmpeg writes into a temporary file beside the
  // final name; the file gets its name once ffmpeg has finished it and a
  // frame of it decodes, and is removed if ffmpeg failed or nothing of it
  // plays. A finished video is never removed: if a file
  // appeared under its name meanwhile, it is kept under a free name beside
  // it, and the message says which.
  std::string finish();
  // The size of the video so far; after finish(), as ffmpeg left it.
  uint64_t fileSize();

 private:
  void work();
  // A copy of the frame, in a spare picture where there is one.
  std::unique_ptr<vpc::FrameImage> copyOf(const vpc::FrameImage& image);
  // At a rate of its own: the held frame for each refresh that shows it,
  // up to `nextEnd`, mixed with `next` when blending.
  void writeRefreshes(vpc::Ticks nextEnd, const vpc::FrameImage* next, const std::function<bool()>& keepWaiting);
  // Writes the bytes down the pipe; false when ffmpeg is gone or took
  // nothing for the stall limit.
  bool send(std::span<const uint8_t> bytes);
  // How ffmpeg ended, and whether it had to be ended.
  struct Outcome {
    Ending ending;
    bool ended = false;
    std::chrono::milliseconds waited{};  // after the last frame, when it had to be ended
  };
  Outcome waitForFfmpeg();
  // The video in the temporary file has a frame that decodes.
  bool videoPlays();
  // Names the finished video; the message when it could not take its name.
  std::string keepVideo(bool partial);
  std::string lastLogLine(const std::string& log) const;

  std::string path_;
  std::string container_;
  FrameSize size_;
  std::vector<uint32_t> gifColours_;
  RecordQuality quality_;
  RecordTiming timing_;
  RefreshInstants refreshes_;
  std::unique_ptr<vpc::FrameImage> held_;  // at a rate of its own: the last frame, until the next
  vpc::Ticks heldEnds_ = 0, heldStarts_ = 0;
  bool overwrite_;
  EncoderLimits limits_;
  TemporaryFile file_;
  Subprocess ffmpeg_;
  ChildInput input_;      // the frames, to ffmpeg
  OutputTail ffmpegLog_;  // ffmpeg's standard error
  BoundedQueue<std::unique_ptr<vpc::FrameImage>> queue_;
  std::mutex mutex_;  // guards what follows
  std::vector<std::unique_ptr<vpc::FrameImage>> spare_;
  bool finished_ = false;
  bool stalled_ = false;
  std::string error_;
  uint64_t offered_ = 0;   // frames given to write()
  uint64_t fileSize_ = 0;  // the last size seen
  std::thread worker_;
};

}  // namespace host
