/*
 * Runs the virtual PC on a thread of its own and hands its picture to the window. `run` drives the
 * machine, which calls back `frameBegins` to pace the frame, feed a key or stop, and
 * `frameScanned` to publish what changed. The window side uses `queueKeys`, `takeFrame` and
 * `stop`; the picture, pending changes, keys, stop code and pacing figures are shared under
 * `mutex_`. Frames are not queued: a window that falls behind gets the newest picture, with the
 * changes of the skipped frames merged.
 */
#include "host/live_machine.h"

#include <cstdio>

#include "app/intro.h"
#include "host/signals.h"

namespace host {

LiveMachine::LiveMachine(const Options& options, RunOutputs& outputs, std::function<void()> frameReady)
    : options_(options), outputs_(outputs), frameReady_(std::move(frameReady)), script_(options) {}

LiveMachine::~LiveMachine() {
  // The stop must come before the join, or the join could wait for a machine that is still
  // running. A code set earlier is kept.
  stop(0);
  if (thread_.joinable()) thread_.join();
}

void LiveMachine::start() {
  pacer_ = Pacer();
  thread_ = std::thread([this] { run(); });
}

void LiveMachine::queueKeys(std::span<const uint8_t> codes) {
  std::lock_guard lock(mutex_);
  keys_.insert(keys_.end(), codes.begin(), codes.end());
}

void LiveMachine::stop(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    // The first code wins, so closing the window after a failure does not hide the failure's code.
    if (!stopCode_) stopCode_ = exitCode;
  }
  wake_.notify_all();
}

bool LiveMachine::takeFrame(ShownFrame& frame) {
  std::lock_guard lock(mutex_);
  if (!pendingFrame_) return false;
  pendingFrame_ = false;
  frame.number = newest_.number;
  // A frame buffer of another size, such as a new one, also counts as resized and gets the whole
  // picture, since changed blocks alone could not fill it.
  frame.resized = pendingResize_ || frame.width != newest_.width || frame.height != newest_.height;
  if (frame.resized) {
    frame.width = newest_.width;
    frame.height = newest_.height;
    frame.rgb = newest_.rgb;
    frame.changed.assign(size_t(frame.height), ALL_BLOCKS);
    std::fill(pending_.begin(), pending_.end(), BlockMask(0));
  } else {
    frame.changed.assign(size_t(frame.height), BlockMask(0));
    // `pending_` gathers the blocks of all frames since the last take. Each row is cleared as it
    // is copied, so the next take starts from nothing.
    if (pendingAny_) {
      for (int y = 0; y < frame.height; ++y) {
        const BlockMask mask = pending_[size_t(y)];
        if (mask == 0) continue;
        const size_t row = size_t(y) * frame.width;
        copyBlocks(newest_.rgb.data() + row, frame.rgb.data() + row, frame.width, mask);
        frame.changed[size_t(y)] = mask;
        pending_[size_t(y)] = 0;
      }
    }
  }
  pendingAny_ = false;
  pendingResize_ = false;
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

// Leaves the machine by throwing out of its callback. If `stop` came first, its code is thrown
// instead. The caller must not hold `mutex_`, which is locked here.
void LiveMachine::endRun(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    if (!stopCode_) stopCode_ = exitCode;
    exitCode = *stopCode_;
  }
  throw vpc::RunStopped{exitCode};
}

vpc::Capture LiveMachine::frameBegins(vpc::VirtualPc& pc, uint64_t n) {
  if (!outputs_.error().empty()) endRun(EXIT_OUTPUT_FAILED);
  std::unique_lock lock(mutex_);
  // A frozen picture: the machine waits until the run is ended.
  if (options_.pauseAt && n > *options_.pauseAt) wake_.wait(lock, [this] { return stopCode_.has_value(); });
  const Pacer::Clock::time_point due = pacer_.deadline(pc.now(), Pacer::Clock::now());
  // Waiting on the condition instead of sleeping lets `stop` cut the wait short.
  wake_.wait_until(lock, due, [this] { return stopCode_.has_value(); });
  if (stopCode_) throw vpc::RunStopped{*stopCode_};
  const int64_t late = std::chrono::duration_cast<std::chrono::nanoseconds>(Pacer::Clock::now() - due).count();
  ++stats_.frames;
  stats_.lateSum += late;
  // Squared in microseconds to keep the numbers small: 2,500,000 ns late adds 2,500 x 2,500 =
  // 6,250,000.
  stats_.lateSquares += (late / 1000) * (late / 1000);
  stats_.lateMax = std::max(stats_.lateMax, late);
  std::optional<uint8_t> key;
  // At most one code is taken per frame, so codes queued together reach the keyboard in successive
  // frames.
  if (!keys_.empty()) {
    key = keys_.front();
    keys_.pop_front();
  }
  // Released before the script runs, because `endRun` takes the lock again.
  lock.unlock();

  if (!script_.frameBegins(pc, n)) endRun(programEnded_ ? programCode_.load() : 0);
  if (key) pc.keyboardEvent(*key);
  return outputs_.wanted(n, true);
}

// Only what changed is copied: from one frame to the next little of the
// picture changes, and copying whole frames would cost more than the rest.
void LiveMachine::frameScanned(const vpc::FrameImage& image) {
  outputs_.frameScanned(image);
  if (!image.hasRendered) return;
  const bool resized = image.width != newest_.width || image.height != newest_.height;
  bool changed = false;
  changes_.assign(size_t(image.height), BlockMask(0));
  if (!resized && image.changesKnown) {
    // The scan-out says where this frame may differ from the last one.
    static_assert(vpc::FrameImage::CHANGE_BLOCKS == ROW_BLOCKS);
    for (int y = 0; y < image.height; ++y) {
      changes_[size_t(y)] = image.changedBlocks[size_t(y)];
      changed = changed || changes_[size_t(y)] != 0;
    }
  } else if (!resized) {
    // Only this thread writes newest_, so it may read it without the lock.
    for (int y = 0; y < image.height; ++y) {
      const size_t row = size_t(y) * image.width;
      changes_[size_t(y)] = changedBlocks(image.rgb.data() + row, newest_.rgb.data() + row, image.width);
      changed = changed || changes_[size_t(y)] != 0;
    }
  }
  const bool pauseFrame = options_.pauseAt && image.number == *options_.pauseAt;
  {
    std::lock_guard lock(mutex_);
    newest_.number = image.number;
    if (resized) {
      newest_.width = image.width;
      newest_.height = image.height;
      newest_.rgb = image.rgb;
      pending_.assign(size_t(image.height), BlockMask(0));
      pendingResize_ = true;
    } else if (changed) {
      for (int y = 0; y < image.height; ++y) {
        const BlockMask mask = changes_[size_t(y)];
        if (mask == 0) continue;
        const size_t row = size_t(y) * image.width;
        copyBlocks(image.rgb.data() + row, newest_.rgb.data() + row, image.width, mask);
        pending_[size_t(y)] = BlockMask(pending_[size_t(y)] | mask);
      }
    }
    pendingAny_ = pendingAny_ || changed;
    // The pause frame is announced even when its picture did not change, so the window still
    // learns that it was reached.
    if (!resized && !changed && !pauseFrame) return;  // the same picture: nothing to show
    pendingFrame_ = true;
  }
  // Called after the lock is released, so that the callback may itself call `takeFrame`.
  frameReady_();
}

void LiveMachine::run() {
  vpc::VirtualPc pc(machineConfig(options_));
  pc.setObserver(this);
  int code = pc.run(app::startProgram);
  bool stopped;
  {
    std::lock_guard lock(mutex_);
    stopped = stopCode_.has_value();
  }
  // Without a stop code the program ended by itself. Its code is stored before the flag is raised,
  // since `frameBegins` reads the code once it sees the flag.
  if (!stopped) {
    programCode_ = code;
    programEnded_ = true;
    frameReady_();
    // The DOS prompt shows the program's last screen until the run is ended.
    code = options_.exitAtEnd ? code : pc.run(dosPrompt);
  }
  exitCode_ = code;
  finished_ = true;
  frameReady_();
}

}  // namespace host
