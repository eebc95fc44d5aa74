/*
 * Passes each frame of a run to the outputs its options ask for, and settles the exit code
 * afterwards. The constructor makes only the outputs wanted, and an absent one is a null pointer
 * or empty optional that the methods test. For each frame wanted() comes first, as it stores the
 * end time that frameScanned() gives the recorder; finish() closes the files before
 * exitCodeOfRun() judges the run.
 */
#include "host/outputs/run_outputs.h"

#include <csignal>
#include <cstdio>

#include "host/options/option_values.h"
#include "host/options/options.h"
#include "host/process/exit_codes.h"
#include "host/process/signals.h"
#include "host/process/standard_streams.h"

namespace host {

RunOutputs::RunOutputs(const Options& options, std::vector<uint32_t> gifColours, const Environment& env)
    : captureRaw_(vpc::includesRaw(options.capture)),
      captureRendered_(vpc::includesRendered(options.capture)),
      range_(options.effectiveCaptureRange()) {
  size_t threads = defaultCaptureThreads();
  // An empty variable counts as unset. A constructor has no result to report by, so a bad value is
  // kept for start() to return.
  if (const char* named = env("FISHTANK_CAPTURE_THREADS"); named != nullptr && *named != '\0') {
    const Number n = parseNumber("FISHTANK_CAPTURE_THREADS", "", named, 0, 64);
    threadsError_ = n.error;
    threads = size_t(n.value);
  }
  // With a bad thread count no writer is made, as the count could not be relied on.
  if (options.capture != vpc::Capture::none && threadsError_.empty())
    writer_ = std::make_unique<FrameWriter>(options.captureDir, options.capture, options.overwrite, threads);
  if (options.digest) digest_.emplace();
  digestRange_ = options.digestRange;
  if (!options.record.empty())
    recorder_ = std::make_unique<Recorder>(options.record, options.recordSize, options.overwrite, std::move(gifColours),
                                           options.recordQuality,
                                           RecordTiming{{options.recordRate.value_or(0), 1}, options.recordBlend});
}

std::string RunOutputs::start() {
  if (!threadsError_.empty()) return threadsError_;
  return recorder_ ? recorder_->start() : "";
}

vpc::Capture RunOutputs::wanted(uint64_t n, vpc::Ticks ends, bool presenting) {
  ends_ = ends;
  const bool inRange = writer_ && range_.contains(n);
  const bool raw = inRange && captureRaw_;
  // A window, a recording and the digest need the rendered picture even outside the capture range.
  // With a raw capture of frames 10 to 20 and a recording, frame 15 gives both and frame 21 only
  // rendered.
  const bool rendered = (inRange && captureRendered_) || presenting || recorder_ || digest_;
  if (raw && rendered) return vpc::Capture::both;
  if (raw) return vpc::Capture::raw;
  return rendered ? vpc::Capture::rendered : vpc::Capture::none;
}

void RunOutputs::frameScanned(const vpc::FrameImage& image, const std::function<bool()>& keepWaiting) {
  if (writer_ && range_.contains(image.number)) writer_->write(image, keepWaiting);
  if (recorder_) recorder_->write(image, keepWaiting, ends_);
  // A frame without a rendered picture is left out of the digest, and so has no line of its own.
  if (digest_ && image.hasRendered) {
    digest_->add(image);
    if (digestRange_ && digestRange_->contains(image.number)) writeStandardOutput(PixelDigest::frameLine(image) + "\n");
  }
}

std::string RunOutputs::error() {
  // Standard output comes first, then the captures, then the recording; finish() keeps the same
  // order.
  if (std::string e = standardOutputError(); !e.empty()) return e;
  if (writer_)
    if (std::string e = writer_->error(); !e.empty()) return e;
  return recorder_ ? recorder_->error() : "";
}

bool RunOutputs::failed() {
  if (standardOutputFailed()) return true;
  if (writer_ && !writer_->error().empty()) return true;
  return recorder_ && !recorder_->error().empty();
}

std::optional<uint64_t> RunOutputs::recordedBytes() {
  if (!recorder_) return std::nullopt;
  return recorder_->fileSize();
}

std::string RunOutputs::finish() {
  // Both are finished before either message is looked at, so a failed capture does not leave the
  // video unclosed.
  const std::string captured = writer_ ? writer_->finish() : "";
  const std::string recorded = recorder_ ? recorder_->finish() : "";
  // Written before standard output is checked, so that a failure to write this line can be
  // reported too.
  if (digest_ && digest_->frames() > 0) writeStandardOutput(digest_->line() + "\n");
  if (std::string e = standardOutputError(); !e.empty()) return e;
  return captured.empty() ? recorded : captured;
}

int startOutputs(RunOutputs& outputs) {
  const std::string error = outputs.start();
  if (error.empty()) return 0;
  std::fprintf(stderr, "fishtank: %s\n", error.c_str());
  return EXIT_USAGE;
}

int exitCodeForStop(int s, bool sigtermIsSuccess) {
  return sigtermIsSuccess && s == SIGTERM ? 0 : exitCodeForSignal(s);
}

int exitCodeOfRun(const std::string& outputsError, int code, bool sigtermIsSuccess) {
  // A failed output outranks both a signal and the run's own code.
  if (!outputsError.empty()) {
    std::fprintf(stderr, "fishtank: %s\n", outputsError.c_str());
    return EXIT_OUTPUT_FAILED;
  }
  // A signal while the files were being finished ends the run as one during it.
  if (const int s = stopSignal(); s != 0) return exitCodeForStop(s, sigtermIsSuccess);
  return code;
}

}  // namespace host
