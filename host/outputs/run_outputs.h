// What a run writes while it runs: captured PNG frames, the video, the
// pixels' digest and the DOS output on standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/files/frame_writer.h"
#include "host/files/recorder.h"
#include "host/picture/pixel_digest.h"
#include "host/process/environment.h"
#include "host/run/frame_range.h"
#include "platform/frame_image.h"

namespace host {

struct Options;

class RunOutputs {
 public:
  // `gifColours`: all the colours a GIF recording will be given, when known
  // (see Recorder). FISHTANK_CAPTURE_THREADS in `env`, when set, is the
  // number of threads that encode captured frames (0: the run's own).
  explicit RunOutputs(const Options& options, std::vector<uint32_t> gifColours = {},
                      const Environment& env = processEnvironment);

  // Starts what needs starting (ffmpeg); an error message (a malformed
  // FISHTANK_CAPTURE_THREADS among them), or empty.
  std::string start();
  // What to capture of frame n, which ends at virtual time `ends`;
  // `presenting` when a window shows every frame.
  vpc::Capture wanted(uint64_t n, vpc::Ticks ends, bool presenting);
  // Hands the frame to the writers. While one is behind this waits, calling
  // `keepWaiting` now and then (a window handles its events there), and
  // gives the frame up once that returns false (the run is ending).
  void frameScanned(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting);
  // The first failure so far (a file, the recording, standard output), or
  // empty.
  std::string error();
  // Whether error() has a message. Asked at every frame: standard output's
  // failure is a flag read, the message is made only by error().
  bool failed();
  // Waits until everything is written and the video is closed; the first
  // failure, or empty.
  std::string finish();
  // The size of the video so far, when there is a recording.
  std::optional<uint64_t> recordedBytes();

 private:
  bool captureRaw_, captureRendered_;
  FrameRange range_;
  std::string threadsError_;
  std::unique_ptr<FrameWriter> writer_;
  std::unique_ptr<Recorder> recorder_;
  std::optional<PixelDigest> digest_;
  std::optional<FrameRange> digestRange_;
  vpc::Ticks ends_ = 0;  // of the frame being scanned
};

// Starts the outputs; when they cannot start, says why in one line and
// gives the exit code, else 0.
int startOutputs(RunOutputs& outputs);
// The process's exit code once the run is over and its outputs are
// finished (`outputsError` what RunOutputs::finish() said): the run's
// `code`, a signal's when one came meanwhile (a screensaver's SIGTERM,
// `sigtermIsSuccess`, gives 0), the one for a failed output when one failed,
// said in one line.
int exitCodeOfRun(const std::string& outputsError, int code, bool sigtermIsSuccess = false);
// The exit code a stop by signal `s` gives.
int exitCodeForStop(int s, bool sigtermIsSuccess);

}  // namespace host
