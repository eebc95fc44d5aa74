// The look at a GIF's colours before the run: the colours of every frame the
// GIF takes, in the order a look at each of their pixels meets them, over
// every phase of the show.
#include "host/headless/colour_survey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "host/headless/headless_course.h"
#include "host/options/options.h"
#include "host/picture/colour_index.h"
#include "host/picture/record_encoding.h"

namespace {

// Every pixel of every frame the GIF takes, rendered on its own.
class EveryPixel : public host::FrameSink {
 public:
  vpc::Capture wanted(uint64_t n, vpc::Ticks) override {
    return host::recordsFrame("gif", n) ? vpc::Capture::rendered : vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage& image) override {
    if (!image.hasRendered) return;
    for (const uint32_t c : image.rgb)
      if (index_.find(c) < 0) index_.add(c);
  }
  bool stops() override { return false; }
  const std::vector<uint32_t>& colours() const { return index_.colours(); }

 private:
  host::ColourIndex index_;
};

TEST(HostHeadlessColourSurvey, FindsTheColoursOfEveryPixelInTheirOrder) {
  // The opening page, the aquarium, Esc on an even and an odd frame, the
  // closing page, the credits and the DOS prompt; and the aquarium alone.
  struct Case {
    uint64_t frames, escAt;
  };
  for (const Case c : {Case{1900, 1500}, Case{1901, 1501}, Case{700, 0}}) {
    host::Options options;
    options.headless = true;
    options.record = "show.gif";
    options.frames = c.frames;
    if (c.escAt != 0) options.keys.push_back({"esc", 0x01, c.escAt});
    vpc::MachineConfig config = host::machineConfig(options);
    if (config.redirectedStdout) config.redirectedStdout = [](std::span<const uint8_t>) {};
    EveryPixel reference;
    host::runCourse(options, config, reference);
    ASSERT_GT(reference.colours().size(), 20u);
    EXPECT_EQ(host::surveyGifColours(options, config), reference.colours()) << c.frames << " frames";
  }
}

}  // namespace
