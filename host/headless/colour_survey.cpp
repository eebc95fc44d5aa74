#include "host/headless/colour_survey.h"

#include <array>
#include <bit>

#include "host/headless/headless_course.h"
#include "host/options/options.h"
#include "host/picture/colour_index.h"
#include "host/picture/record_encoding.h"
#include "host/process/signals.h"

namespace host {
namespace {

// Every frame is rendered, so that each is drawn from the one before and
// says which blocks of its lines changed. A recorded frame's pixels outside
// the blocks that changed in it or in the frames since the last recorded
// one are the last recorded frame's, whose colours are known already: only
// the changed blocks are looked at, in the order of a look at every pixel,
// so the colours come in the same order.
class ColourSurvey : public FrameSink {
 public:
  vpc::Capture wanted(uint64_t, vpc::Ticks) override { return vpc::Capture::rendered; }

  void frameScanned(const vpc::FrameImage& image) override {
    if (tooMany_) return;
    noteChanges(image);
    // The recording is given every frame, so its count is the frame's number.
    if (!recordsFrame("gif", image.number)) return;
    lookAt(image);
    everything_ = false;
    changed_.fill(0);
  }

  bool stops() override { return tooMany_; }

  std::vector<uint32_t> colours() const { return tooMany_ ? std::vector<uint32_t>{} : index_.colours(); }

 private:
  void noteChanges(const vpc::FrameImage& image) {
    if (!image.hasRendered || !image.changesKnown || size_t(image.height) > changed_.size()) {
      everything_ = true;
      return;
    }
    for (size_t y = 0; y < size_t(image.height); ++y) changed_[y] |= image.changedBlocks[y];
  }

  void lookAt(const vpc::FrameImage& image) {
    if (!image.hasRendered) return;
    const size_t width = size_t(image.width), block = width / vpc::CHANGE_BLOCKS;
    for (size_t y = 0; y < size_t(image.height); ++y) {
      const uint32_t* row = image.rgb.data() + y * width;
      if (everything_ || block * vpc::CHANGE_BLOCKS != width) {
        look(row, row + width);
        continue;
      }
      // Each run of changed blocks at once.
      for (vpc::BlockMask m = changed_[y]; m != 0;) {
        const int first = std::countr_zero(m);
        const int end = first + std::countr_one(m >> first);
        look(row + size_t(first) * block, row + size_t(end) * block);
        m &= ~((vpc::BlockMask(1) << end) - 1);
      }
    }
  }

  void look(const uint32_t* from, const uint32_t* to) {
    for (uint32_t last = 0xFFFFFFFF; from != to; ++from) {
      const uint32_t c = *from;
      if (c == last) continue;
      last = c;
      if (index_.find(c) < 0 && !index_.add(c)) {
        tooMany_ = true;
        return;
      }
    }
  }

  ColourIndex index_;
  bool tooMany_ = false;
  // The blocks changed since the last recorded frame, or everything.
  bool everything_ = true;
  std::array<vpc::BlockMask, 400> changed_{};
};

}  // namespace

std::vector<uint32_t> surveyGifColours(const Options& options, vpc::MachineConfig config,
                                       const std::function<void(uint64_t)>& frameBegins) {
  // A set handler is replaced by an empty one rather than removed, so whether output is redirected
  // stays as in the real run. The config is a copy, so the caller's handler is untouched.
  if (config.redirectedStdout) config.redirectedStdout = [](std::span<const uint8_t>) {};
  ColourSurvey survey;
  runCourse(options, config, survey, frameBegins);
  // A run cut short has not seen the later frames, so its colours would be an incomplete table.
  if (stopSignal() != 0) return {};
  return survey.colours();
}

}  // namespace host
