#include "host/headless.h"

#include <cstdio>
#include <memory>

#include "app/intro.h"
#include "host/frame_writer.h"
#include "host/run_script.h"
#include "platform/virtual_pc.h"

namespace host {
namespace {

constexpr int EXIT_WRITE_FAILED = 1;

vpc::Capture captureOf(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::none: return vpc::Capture::none;
    case CaptureKind::raw: return vpc::Capture::raw;
    case CaptureKind::rendered: return vpc::Capture::rendered;
    case CaptureKind::both: return vpc::Capture::both;
  }
  return vpc::Capture::none;
}

class HeadlessObserver : public vpc::FrameObserver {
 public:
  HeadlessObserver(const Options& options, FrameWriter* writer)
      : script_(options),
        writer_(writer),
        range_(options.effectiveCaptureRange()),
        capture_(captureOf(options.capture)),
        limited_(options.frames.has_value()) {}

  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    if (writer_ != nullptr && !writer_->error().empty()) stop(EXIT_WRITE_FAILED);
    // Without a frame limit the run ends with the program, once its last
    // frame is complete; with one, the machine shows its screen to the end.
    if (programEnded_ && !limited_) stop(0);
    if (!script_.frameBegins(pc, n)) stop(0);
    return writer_ != nullptr && range_.contains(n) ? capture_ : vpc::Capture::none;
  }

  void frameScanned(const vpc::FrameImage& image) override {
    if (writer_ != nullptr) writer_->write(image);
  }

  bool stopped() const { return stopped_; }
  void programEnded() { programEnded_ = true; }

 private:
  [[noreturn]] void stop(int code) {
    stopped_ = true;
    throw vpc::RunStopped{code};
  }

  RunScript script_;
  FrameWriter* writer_;
  FrameRange range_;
  vpc::Capture capture_;
  bool limited_;
  bool programEnded_ = false;
  bool stopped_ = false;
};

}  // namespace

int runHeadless(const Options& options) {
  std::unique_ptr<FrameWriter> writer;
  if (options.capture != CaptureKind::none) writer = std::make_unique<FrameWriter>(options.captureDir, options.capture);
  HeadlessObserver observer(options, writer.get());
  vpc::VirtualPc pc(machineConfig(options));
  pc.setObserver(&observer);

  int code = pc.run(app::startProgram);
  if (!observer.stopped()) {
    observer.programEnded();
    const int stopCode = pc.run(dosPrompt);
    if (stopCode != 0) code = stopCode;
  }
  const std::string error = writer ? writer->finish() : "";
  if (!error.empty()) {
    std::fprintf(stderr, "fishtank: %s\n", error.c_str());
    return EXIT_WRITE_FAILED;
  }
  return code;
}

}  // namespace host
