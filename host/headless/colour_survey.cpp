#include "host/headless/colour_survey.h"

#include "host/headless/headless_course.h"
#include "host/options/options.h"
#include "host/picture/colour_index.h"
#include "host/picture/record_encoding.h"
#include "host/process/signals.h"

namespace host {
namespace {

class ColourSurvey : public FrameSink {
 public:
  vpc::Capture wanted(uint64_t n, vpc::Ticks) override {
    // The recording is given every frame, so its count is the frame's number.
    return recordsFrame("gif", n) ? vpc::Capture::rendered : vpc::Capture::none;
  }

  void frameScanned(const vpc::FrameImage& image) override {
    if (!image.hasRendered || tooMany_) return;
    uint32_t last = 0xFFFFFFFF;
    for (const uint32_t c : image.rgb) {
      if (c == last) continue;
      last = c;
      if (index_.find(c) < 0 && !index_.add(c)) {
        tooMany_ = true;
        return;
      }
    }
  }

  bool stops() override { return tooMany_; }

  std::vector<uint32_t> colours() const { return tooMany_ ? std::vector<uint32_t>{} : index_.colours(); }

 private:
  ColourIndex index_;
  bool tooMany_ = false;
};

}  // namespace

std::vector<uint32_t> surveyGifColours(const Options& options, vpc::MachineConfig config,
                                       const std::function<void(uint64_t)>& frameBegins) {
  if (config.redirectedStdout) config.redirectedStdout = [](std::span<const uint8_t>) {};
  ColourSurvey survey;
  runCourse(options, config, survey, frameBegins);
  if (stopSignal() != 0) return {};
  return survey.colours();
}

}  // namespace host
