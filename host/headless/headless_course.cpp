/*
 * Runs the virtual PC through a whole show without a window, handing its frames to a FrameSink.
 * runCourse() hangs an observer on the machine and lets runShow() drive it. At each frame's start
 * the observer decides whether the run goes on, and ends it by throwing vpc::RunStopped with the
 * exit code.
 */
#include "host/headless/headless_course.h"

#include "host/options/options.h"
#include "host/process/exit_codes.h"
#include "host/process/signals.h"
#include "host/run/final_hold.h"
#include "host/run/run_script.h"
#include "host/run/show_course.h"

namespace host {
namespace {

class CourseObserver : public vpc::FrameObserver {
 public:
  CourseObserver(const Options& options, FrameSink& sink, const std::function<void(uint64_t)>& frameBegins)
      : script_(options.frames, options.keys), sink_(sink), frameBegins_(frameBegins), hold_(options.headlessHold()) {}

  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    // Noted before any stop() can throw, so a run ended here still reports n.
    completed_ = n;
    if (frameBegins_) frameBegins_(n);
    // The first stop() wins: a failed output outranks a signal that came in the same frame.
    if (sink_.stops()) stop(EXIT_OUTPUT_FAILED);
    if (const int s = stopSignal(); s != 0) stop(exitCodeForSignal(s));
    // Once the program has ended its last screen is held, for as long as the
    // options say, else to the frame limit.
    if (programEnded_ && hold_.over(pc.now())) stop(0);
    if (!script_.frameBegins(pc, n)) stop(0);
    return sink_.wanted(n, pc.frameEnds());
  }

  void frameScanned(const vpc::FrameImage& image) override { sink_.frameScanned(image); }

  bool stopped() const { return stopped_; }
  uint64_t completedFrames() const { return completed_; }
  void programEnded() { programEnded_ = true; }

 private:
  [[noreturn]] void stop(int code) {
    stopped_ = true;
    throw vpc::RunStopped{code};
  }

  RunScript script_;
  FrameSink& sink_;
  // Held by reference, so the caller's function must outlive the observer.
  const std::function<void(uint64_t)>& frameBegins_;
  FinalHold hold_;
  bool programEnded_ = false;
  bool stopped_ = false;
  uint64_t completed_ = 0;
};

}  // namespace

CourseEnd runCourse(const Options& options, const vpc::MachineConfig& config, FrameSink& sink,
                    const std::function<void(uint64_t)>& frameBegins) {
  // Declared before pc, which keeps a pointer to it, and so destroyed after it.
  CourseObserver observer(options, sink, frameBegins);
  vpc::VirtualPc pc(config);
  pc.setObserver(&observer);
  const ShowEnd end = runShow(
      pc, [&observer] { return observer.stopped(); },
      [&observer](int) {
        observer.programEnded();
        return true;
      });
  // A stop that is not a success outranks the program's own code.
  const int code = end.promptCode.value_or(0) != 0 ? *end.promptCode : end.programCode;
  // A promptCode of 3 gives 3 whatever the programCode; with 0 or none, a programCode of 5 gives
  // 5.
  return {code, observer.completedFrames(), pc.now()};
}

}  // namespace host
