// STUB main: replaced by the host work.
#include <cstdio>

#include "app/intro.h"
#include "platform/virtual_pc.h"

namespace {
// Ends the run by throwing from the frame callback: with 1000, frame 999 still passes and frame
// 1000 stops the run with exit code 0.
struct StopAfter : vpc::FrameObserver {
  uint64_t frames;
  explicit StopAfter(uint64_t n) : frames(n) {}
  vpc::Capture frameBegins(vpc::VirtualPc&, uint64_t n) override {
    if (n >= frames) throw vpc::RunStopped{0};
    return vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage&) override {}
};
}  // namespace

int main() {
  vpc::VirtualPc pc;
  StopAfter stop(1000);
  pc.setObserver(&stop);
  return pc.run(app::startProgram);
}
