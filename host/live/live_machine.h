// The virtual PC in real time: each display frame starts when it is due on
// the wall clock, keys from the host reach the keyboard, and the newest frame
// is offered to the presenter until the next one starts. It runs on a thread
// of its own, or on the presenter's, which then shows each frame and handles
// its events while the machine waits for the next.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "host/outputs/run_outputs.h"
#include "host/picture/frame_changes.h"
#include "host/process/exit_codes.h"
#include "host/run/aquarium_start.h"
#include "host/run/final_hold.h"
#include "host/run/key_queue.h"
#include "host/run/pacer.h"
#include "host/run/run_script.h"
#include "platform/virtual_pc.h"

namespace host {

struct Options;

class LiveMachine : private vpc::FrameObserver {
 public:
  // `frameReady` is called on the machine's thread whenever a new frame or a
  // change of state (the program's end, the run's end) is there to see.
  LiveMachine(const Options& options, RunOutputs& outputs, std::function<void()> frameReady);
  ~LiveMachine();
  LiveMachine(const LiveMachine&) = delete;
  LiveMachine& operator=(const LiveMachine&) = delete;

  // How the machine waits on the presenter's thread: `idle` returns by the
  // time given, or sooner when the run is to end.
  using Idle = std::function<void(Pacer::Clock::time_point until)>;

  // Runs the machine on a thread of its own.
  void start();
  // Runs it on this thread until the run has ended.
  void runHere(Idle idle);
  // The scan codes of a key from the host's keyboard, pressed or released;
  // one byte reaches the port per frame (see KeyQueue). Whether they were
  // taken.
  bool queueKey(std::span<const uint8_t> codes, bool release);
  // Ends the run with this exit code (the first request counts).
  void stop(int exitCode);
  // Calls `draw` with the newest picture while the machine waits for the
  // next frame to start, if that picture changed since the last call or
  // `always`; false when it did not call. No copy is made: the picture is
  // the scan-out's own, and the machine does not go on until `draw` returns.
  bool present(const std::function<void(const FrameView&)>& draw, bool always = false);

  // Pauses the show, or resumes it: virtual time stops at the next frame's
  // start and the picture stays.
  void togglePause();
  // While paused: lets one more display frame run.
  void step();
  // The frame on the screen while paused.
  std::optional<uint64_t> pausedAt() const;

  bool programEnded() const { return programEnded_; }
  // Whether the aquarium has begun (host/run/aquarium_start.h).
  bool aquariumBegun() const { return aquariumBegun_; }
  int programCode() const { return programCode_; }
  bool finished() const { return finished_; }
  // Waits for the machine's thread; the run's exit code.
  int join();
  PacingStats stats();

 private:
  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override;
  void frameScanned(const vpc::FrameImage& image) override;
  void run();
  [[noreturn]] void endRun(int exitCode);
  // Waits until `until`, until the run is to end, or until `done` (called
  // with the lock held); the lock is held on return, and not while the
  // presenter's thread idles.
  void waitUntil(std::unique_lock<std::mutex>& lock, Pacer::Clock::time_point until,
                 const std::function<bool()>& done = {});
  // Waits while paused; false when the run is to end.
  bool waitWhilePaused(std::unique_lock<std::mutex>& lock, vpc::VirtualPc& pc, uint64_t n);

  // Set at construction, then only read.
  const Options& options_;
  RunOutputs& outputs_;  // the machine's thread's while it runs
  std::function<void()> frameReady_;
  std::function<bool()> keepWaiting_;

  // The machine's thread only (the presenter's, in runHere).
  RunScript script_;
  Pacer pacer_;
  Idle idle_;
  FinalHold hold_;  // the final screen, for as long as --exit-at-end says
  AquariumStart aquarium_;
  int exitCode_ = 0;  // read by join() once the machine has ended

  // Between the machine's thread and the window's: mutex_ guards these, and
  // wake_ tells the machine that one changed.
  std::mutex mutex_;
  std::condition_variable wake_;
  KeyQueue keys_;
  std::optional<int> stopCode_;
  bool paused_ = false;
  uint64_t steps_ = 0;  // frames to run while paused
  // The scanned picture, between its frame's end and the next frame's start;
  // `changes_` says what changed in it since the presenter last looked.
  const vpc::FrameImage* offered_ = nullptr;
  PendingChanges changes_;
  bool pendingFrame_ = false;
  PacingStats stats_;

  // Written by the machine's thread, read by any without the lock.
  std::atomic<int64_t> pausedFrame_{-1};
  std::atomic<bool> programEnded_{false};
  std::atomic<bool> aquariumBegun_{false};
  std::atomic<int> programCode_{0};
  std::atomic<bool> finished_{false};

  // The owner's: start(), join() and the destructor.
  std::thread thread_;
};

}  // namespace host
