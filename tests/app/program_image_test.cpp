// Every run starts from the program's static state at load time, whatever
// ran before it in the same process: a piece of state left out of
// loadProgramImage shows as a run that differs from the one before.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/intro.h"
#include "platform/virtual_pc.h"

namespace {

// What a run showed, frame by frame.
struct Course {
  int exitCode = -1;
  std::vector<uint64_t> frames;  // a hash of each frame's picture
};

struct Watch : vpc::FrameObserver {
  uint64_t escAt;
  uint64_t stopAt;
  Course course;
  Watch(uint64_t esc, uint64_t stop) : escAt(esc), stopAt(stop) {}
  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    if (n == stopAt) throw vpc::RunStopped{-2};
    if (n == escAt) pc.keyboardEvent(0x01);
    return stopAt == UINT64_MAX ? vpc::Capture::rendered : vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage& f) override {
    // FNV-1a in four lanes, over the picture as the monitor showed it.
    constexpr uint64_t PRIME = 1099511628211u;
    uint64_t a = 14695981039346656037u, b = a, c = a, d = a;
    for (size_t i = 0; i + 4 <= f.rgb.size(); i += 4) {
      a = (a ^ f.rgb[i]) * PRIME;
      b = (b ^ f.rgb[i + 1]) * PRIME;
      c = (c ^ f.rgb[i + 2]) * PRIME;
      d = (d ^ f.rgb[i + 3]) * PRIME;
    }
    course.frames.push_back(a ^ b << 1 ^ c << 2 ^ d << 3 ^ f.mode);
  }
};

// A run of the whole course, or one stopped at frame `stopAt` and not
// watched.
Course run(uint64_t escAt, uint64_t stopAt = UINT64_MAX) {
  Watch watch(escAt, stopAt);
  vpc::VirtualPc pc;  // the credits go to the text screen
  pc.setObserver(&watch);
  watch.course.exitCode = pc.run(app::startProgram);
  return watch.course;
}

TEST(AppProgramImage, TheCourseRunsTheSameAfterAnotherRunInTheSameProcess) {
  constexpr uint64_t ESC_AT = 460;
  const Course first = run(ESC_AT);
  ASSERT_EQ(first.exitCode, 0) << "the course should reach its end";
  ASSERT_GT(first.frames.size(), ESC_AT + 100) << "the closing page and the credits should follow Esc";
  // A run that ends elsewhere leaves every piece of state somewhere else:
  // the aquarium at another moment, the closing page half faded.
  EXPECT_EQ(run(ESC_AT + 37, ESC_AT + 37 + 60).exitCode, -2);
  const Course again = run(ESC_AT);
  EXPECT_EQ(again.exitCode, first.exitCode);
  ASSERT_EQ(again.frames.size(), first.frames.size());
  for (size_t n = 0; n < first.frames.size(); ++n) ASSERT_EQ(again.frames[n], first.frames[n]) << "frame " << n;
}

}  // namespace
