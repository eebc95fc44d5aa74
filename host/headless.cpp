/*
 * Runs the program in the virtual PC until it ends, a limit or signal stops it, or an output
 * fails, and yields the exit code. At each frame start HeadlessObserver checks the reasons to stop
 * and answers what to capture; scanned frames go on to RunOutputs. It stops the machine by
 * throwing vpc::RunStopped with the code. The outputs are started before the machine and finished
 * after it, so a late write error can still decide the result.
 */
#include "host/headless.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/intro.h"
#include "host/exit_codes.h"
#include "host/headless_stats.h"
#include "host/progress_line.h"
#include "host/run_outputs.h"
#include "host/run_script.h"
#include "host/signals.h"
#include "platform/virtual_pc.h"

namespace host {
namespace {

class HeadlessObserver : public vpc::FrameObserver {
 public:
  HeadlessObserver(const Options& options, RunOutputs& outputs, ProgressLine& progress)
      : script_(options), outputs_(outputs), progress_(progress), limited_(options.frames.has_value()) {}

  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    completed_ = n;
    progress_.frameBegins(n);
    // The order sets the precedence, since stop() throws: an output failure outranks a signal, and
    // both outrank a normal end.
    if (!outputs_.error().empty()) stop(EXIT_OUTPUT_FAILED);
    if (const int s = stopSignal(); s != 0) stop(exitCodeForSignal(s));
    // Without a frame limit the run ends with the program, once its last
    // frame is complete; with one, the machine shows its screen to the end.
    if (programEnded_ && !limited_) stop(0);
    if (!script_.frameBegins(pc, n)) stop(0);
    return outputs_.wanted(n, false);
  }

  void frameScanned(const vpc::FrameImage& image) override { outputs_.frameScanned(image, noStopRequest_); }

  bool stopped() const { return stopped_; }
  uint64_t completedFrames() const { return completed_; }
  void programEnded() { programEnded_ = true; }

 private:
  [[noreturn]] void stop(int code) {
    // Set before the throw, so that runHeadless() knows not to go on to the DOS prompt.
    stopped_ = true;
    throw vpc::RunStopped{code};
  }

  RunScript script_;
  RunOutputs& outputs_;
  ProgressLine& progress_;
  // A slow writer holds the machine back, but a signal still ends the run.
  std::function<bool()> noStopRequest_ = [] { return stopSignal() == 0; };
  bool limited_;
  bool programEnded_ = false;
  bool stopped_ = false;
  uint64_t completed_ = 0;
};

}  // namespace

int runHeadless(const Options& options) {
  RunOutputs outputs(options);
  if (std::string e = outputs.start(); !e.empty()) {
    std::fprintf(stderr, "fishtank: %s\n", e.c_str());
    return EXIT_OUTPUT_FAILED;
  }
  if (!options.endsByItself())
    std::fputs("fishtank: recording until Ctrl+C (the aquarium lasts until Esc; --frames N or --key esc@F end it)\n",
               stderr);
  // Declared after outputs, which its callback uses, and so destroyed before it.
  ProgressLine progress(STDERR_FILENO, options.frames, [&outputs] { return outputs.recordedBytes(); });
  HeadlessObserver observer(options, outputs, progress);
  vpc::MachineConfig config = machineConfig(options);
  // DOS output on standard output may share the terminal with the line.
  if (config.redirectedStdout)
    config.redirectedStdout = [&progress, print = config.redirectedStdout](std::span<const uint8_t> bytes) {
      // Clears the line first so that DOS text does not run into it. print is the earlier handler,
      // captured before this one takes its place.
      progress.clear();
      print(bytes);
    };
  vpc::VirtualPc pc(config);
  pc.setObserver(&observer);
  const auto start = std::chrono::steady_clock::now();

  int code = pc.run(app::startProgram);
  // The program returned by itself, so the machine goes on at the DOS prompt. Without a frame
  // limit the next frame start stops it with 0, and the program's own code stands; a signal or
  // failed output gives a nonzero code that replaces it.
  if (!observer.stopped()) {
    observer.programEnded();
    const int stopCode = pc.run(dosPrompt);
    if (stopCode != 0) code = stopCode;
  }
  // Finished before the clock is read, so the wall time in the statistics includes writing the
  // remaining output.
  const std::string error = outputs.finish();
  progress.finish();
  if (options.stats) {
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const std::string line = headlessStatsLine({observer.completedFrames(), pc.now(), wall.count(), peakResidentKib()});
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  // Checked after the statistics, which are thus printed for a failed run too; the error overrides
  // the run's code.
  if (!error.empty()) {
    std::fprintf(stderr, "fishtank: %s\n", error.c_str());
    return EXIT_OUTPUT_FAILED;
  }
  return code;
}

}  // namespace host
