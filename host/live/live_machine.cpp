#include "host/live/live_machine.h"

#include <cstdio>

#include "host/options/options.h"
#include "host/process/signals.h"
#include "host/run/show_course.h"

namespace host {

LiveMachine::LiveMachine(const Options& options, RunOutputs& outputs, std::function<void()> frameReady)
    : options_(options),
      outputs_(outputs),
      frameReady_(std::move(frameReady)),
      script_(options.frames, options.keys),
      hold_(options.exitAtEnd) {
  // While a writer holds the machine back, the window on this thread still
  // handles its events, and a stop ends the wait.
  keepWaiting_ = [this] {
    if (idle_) idle_(Pacer::Clock::now());
    std::lock_guard lock(mutex_);
    return !stopCode_.has_value();
  };
}

LiveMachine::~LiveMachine() {
  stop(0);
  if (thread_.joinable()) thread_.join();
}

void LiveMachine::start() {
  pacer_ = Pacer();
  thread_ = std::thread([this] { run(); });
}

void LiveMachine::runHere(Idle idle) {
  idle_ = std::move(idle);
  pacer_ = Pacer();
  run();
}

void LiveMachine::waitUntil(std::unique_lock<std::mutex>& lock, Pacer::Clock::time_point until,
                            const std::function<bool()>& done) {
  const auto over = [this, &done] { return stopCode_.has_value() || (done && done()); };
  if (!idle_) {
    if (until == Pacer::Clock::time_point::max()) {
      wake_.wait(lock, over);
    } else {
      wake_.wait_until(lock, until, over);
    }
    return;
  }
  // At least once a frame, however late the frame is: the window's events
  // and signals are handled whatever the machine's pace.
  do {
    lock.unlock();
    idle_(until);
    lock.lock();
  } while (!over() && Pacer::Clock::now() < until);
}

bool LiveMachine::queueKey(std::span<const uint8_t> codes, bool release) {
  std::lock_guard lock(mutex_);
  return keys_.push(codes, release);
}

void LiveMachine::stop(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    if (!stopCode_) stopCode_ = exitCode;
  }
  wake_.notify_all();
}

void LiveMachine::togglePause() {
  {
    std::lock_guard lock(mutex_);
    paused_ = !paused_;
    steps_ = 0;
  }
  wake_.notify_all();
}

void LiveMachine::step() {
  {
    std::lock_guard lock(mutex_);
    if (paused_) ++steps_;
  }
  wake_.notify_all();
}

std::optional<uint64_t> LiveMachine::pausedAt() const {
  const int64_t frame = pausedFrame_;
  if (frame < 0) return std::nullopt;
  return uint64_t(frame);
}

bool LiveMachine::present(const std::function<void(const FrameView&)>& draw, bool always) {
  std::lock_guard lock(mutex_);
  if (offered_ == nullptr || !(pendingFrame_ || always)) return false;
  const vpc::FrameImage& image = *offered_;
  draw(FrameView{image.number, image.width, image.height, image.rgb, changes_.rows(), changes_.resized()});
  changes_.shown();
  pendingFrame_ = false;
  return true;
}

int LiveMachine::join() {
  if (thread_.joinable()) thread_.join();
  return exitCode_;
}

PacingStats LiveMachine::stats() {
  std::lock_guard lock(mutex_);
  return stats_;
}

void LiveMachine::endRun(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    if (!stopCode_) stopCode_ = exitCode;
    exitCode = *stopCode_;
  }
  throw vpc::RunStopped{exitCode};
}

vpc::Capture LiveMachine::frameBegins(vpc::VirtualPc& pc, uint64_t n) {
  if (outputs_.failed()) endRun(EXIT_OUTPUT_FAILED);
  std::unique_lock lock(mutex_);
  if (options_.pauseAt && n == *options_.pauseAt + 1) paused_ = true;
  Pacer::Clock::time_point due;
  bool released = false;  // by a step or the pause's end
  const auto pausing = [this, &released] { return paused_ && !released; };
  for (;;) {
    if (pausing()) {
      released = waitWhilePaused(lock, pc, n);
      if (!released) break;
    }
    due = pacer_.deadline(pc.now(), Pacer::Clock::now());
    waitUntil(lock, due, pausing);  // paused meanwhile: the pause starts here
    if (stopCode_ || !pausing()) break;
  }
  // The scan-out draws the new frame into the offered picture from now on.
  offered_ = nullptr;
  if (stopCode_) throw vpc::RunStopped{*stopCode_};
  const int64_t late = std::chrono::duration_cast<std::chrono::nanoseconds>(Pacer::Clock::now() - due).count();
  ++stats_.frames;
  stats_.lateSum += late;
  stats_.lateSquares += (late / 1000) * (late / 1000);
  stats_.lateMax = std::max(stats_.lateMax, late);
  const std::optional<uint8_t> key = keys_.pop();
  lock.unlock();

  if (!script_.frameBegins(pc, n)) endRun(programEnded_ ? programCode_.load() : 0);
  if (aquarium_.frameBegins(pc)) aquariumBegun_ = true;
  if (programEnded_ && hold_.over(pc.now())) endRun(programCode_);
  if (key) pc.keyboardEvent(*key);
  return outputs_.wanted(n, pc.frameEnds(), true);
}

bool LiveMachine::waitWhilePaused(std::unique_lock<std::mutex>& lock, vpc::VirtualPc& pc, uint64_t n) {
  // The last frame stays on the screen, shown again so that the window can
  // tell the pause from it.
  pausedFrame_ = int64_t(n) - 1;
  pendingFrame_ = offered_ != nullptr;
  lock.unlock();
  frameReady_();
  lock.lock();
  waitUntil(lock, Pacer::Clock::time_point::max(), [this] { return !paused_ || steps_ > 0; });
  if (stopCode_) return false;
  if (paused_) {
    --steps_;
  } else {
    pausedFrame_ = -1;
  }
  pacer_.restart(pc.now(), Pacer::Clock::now());  // virtual time stood still
  return true;
}

// The picture is not copied: the presenter reads it in place until the next
// frame starts, and only what changed since it last looked.
void LiveMachine::frameScanned(const vpc::FrameImage& image) {
  outputs_.frameScanned(image, keepWaiting_);
  if (!image.hasRendered) return;
  {
    std::lock_guard lock(mutex_);
    const bool changed = changes_.add(image);
    offered_ = &image;
    if (!changed) return;  // the same picture: nothing to show
    pendingFrame_ = true;
  }
  frameReady_();
}

void LiveMachine::run() {
  vpc::VirtualPc pc(machineConfig(options_));
  pc.setObserver(this);
  struct Withdraw {  // the picture goes with the machine
    LiveMachine& m;
    ~Withdraw() {
      std::lock_guard lock(m.mutex_);
      m.offered_ = nullptr;
    }
  } withdraw{*this};
  const ShowEnd end = runShow(
      pc,
      [this] {
        std::lock_guard lock(mutex_);
        return stopCode_.has_value();
      },
      [this](int code) {
        programCode_ = code;
        programEnded_ = true;
        frameReady_();
        // The DOS prompt shows the program's last screen until the run is
        // ended, or for as long as --exit-at-end says.
        return !(options_.exitAtEnd == 0u);
      });
  exitCode_ = end.promptCode.value_or(end.programCode);
  finished_ = true;
  frameReady_();
}

}  // namespace host
