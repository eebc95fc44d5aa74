// The aquarium's start as the hosts see it: one frame of the whole show,
// the first whose picture is the aquarium, after the black pause that
// follows the opening page; not again after Esc, the closing page and the
// credits.
#include "host/run/aquarium_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "app/intro.h"
#include "platform/virtual_pc.h"

namespace {

struct Watch : vpc::FrameObserver {
  host::AquariumStart start;
  std::vector<uint64_t> begun;
  std::map<uint64_t, bool> uniform;  // each frame's picture, of one colour
  size_t firstColours = 0;           // the aquarium's first frame's distinct colours
  vpc::Capture frameBegins(vpc::VirtualPc& pc, uint64_t n) override {
    if (start.frameBegins(pc)) begun.push_back(n);
    if (n == 600) pc.keyboardEvent(0x01);  // Esc
    if (n == 3000) throw vpc::RunStopped{99};
    return vpc::Capture::rendered;
  }
  void frameScanned(const vpc::FrameImage& image) override {
    const auto different = [&image](uint32_t p) { return p != image.rgb.front(); };
    uniform[image.number] = std::none_of(image.rgb.begin(), image.rgb.end(), different);
    if (!begun.empty() && image.number == begun[0])
      firstColours = std::set<uint32_t>(image.rgb.begin(), image.rgb.end()).size();
  }
};

TEST(HostRunAquariumStart, IsTheFirstFrameOfTheAquariumAndComesOnce) {
  Watch watch;
  vpc::VirtualPc pc;
  pc.setObserver(&watch);
  EXPECT_EQ(pc.run(app::startProgram), 0) << "the show ran to the end of its credits";
  ASSERT_EQ(watch.begun.size(), 1u) << "the aquarium begins once in a show";
  const uint64_t first = watch.begun[0];
  EXPECT_GT(first, 100u) << "after the opening page";
  EXPECT_TRUE(watch.uniform[first - 1]) << "the black pause before it";
  EXPECT_FALSE(watch.uniform[first]);
  EXPECT_GT(watch.firstColours, 16u) << "the banner, the scenery and the water";
}

}  // namespace
