#include "host/headless/headless.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "host/headless/colour_survey.h"
#include "host/headless/headless_course.h"
#include "host/headless/headless_stats.h"
#include "host/headless/progress_line.h"
#include "host/options/options.h"
#include "host/outputs/run_outputs.h"
#include "host/process/exit_codes.h"
#include "host/process/signals.h"

namespace host {
namespace {

// The run's files and standard output take its frames.
class OutputSink : public FrameSink {
 public:
  explicit OutputSink(RunOutputs& outputs) : outputs_(outputs) {}
  vpc::Capture wanted(uint64_t n, vpc::Ticks ends) override { return outputs_.wanted(n, ends, false); }
  void frameScanned(const vpc::FrameImage& image) override { outputs_.frameScanned(image, noStopRequest_); }
  bool stops() override { return outputs_.failed(); }

 private:
  // Borrowed, so the outputs must outlive the sink.
  RunOutputs& outputs_;
  // A slow writer holds the machine back, but a signal still ends the run.
  std::function<bool()> noStopRequest_ = [] { return stopSignal() == 0; };
};

}  // namespace

int runHeadless(const Options& options) {
  vpc::MachineConfig config = machineConfig(options);
  std::vector<uint32_t> gifColours;
  // At a rate of its own a GIF shows other frames than every second one
  // (and mixes of them with a blend): each frame then has its own table.
  if (containerOf(options.record) == "gif" && options.endsByItself() && !options.recordRate) {
    ProgressLine looking(STDERR_FILENO, options.frames, {}, "colours: ");
    gifColours = surveyGifColours(options, config, [&looking](uint64_t n) { looking.frameBegins(n); });
    looking.drop();
    if (const int s = stopSignal(); s != 0) return exitCodeForSignal(s);
  }
  RunOutputs outputs(options, std::move(gifColours));
  if (const int code = startOutputs(outputs); code != 0) return code;
  if (!options.endsByItself())
    std::fputs("fishtank: recording until Ctrl+C (the aquarium lasts until Esc; --frames N or --key esc@F end it)\n",
               stderr);
  ProgressLine progress(STDERR_FILENO, options.frames, [&outputs] { return outputs.recordedBytes(); });
  // DOS output on standard output may share the terminal with the line.
  if (config.redirectedStdout)
    config.redirectedStdout = [&progress, print = config.redirectedStdout](std::span<const uint8_t> bytes) {
      progress.clear();
      print(bytes);
    };
  OutputSink sink(outputs);
  const auto start = std::chrono::steady_clock::now();
  const CourseEnd end = runCourse(options, config, sink, [&progress](uint64_t n) { progress.frameBegins(n); });
  const std::string error = outputs.finish();
  progress.finish();
  if (options.stats) {
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const std::string line = headlessStatsLine({end.frames, end.virtualTime, wall.count(), peakResidentKib()});
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return exitCodeOfRun(error, end.code);
}

}  // namespace host
