// The text-mode farewell: the credits and the growth of the character rows.
#include "app/farewell.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "assets/texts.h"
#include "machine_access.h"
#include "platform/virtual_pc.h"

namespace {

using vpc::VirtualPc;

std::string messageText() { return std::string(assets::FAREWELL_MESSAGE.begin(), assets::FAREWELL_MESSAGE.end() - 1); }

// Register 9 at the start of every frame; the frame of the mode set may
// leave a different value for the farewell to save.
struct RegisterNine : vpc::FrameObserver {
  std::optional<uint8_t> modeSetLeaves;
  std::vector<uint8_t> atFrame;  // by frame number
  bool textScreenBlank = true;
  vpc::Capture frameBegins(VirtualPc& pc, uint64_t n) override {
    if (n == 1 && modeSetLeaves) vpc::TestAccess::vga(pc).setCrtc(vpc::CRTC_MAX_SCAN_LINE, *modeSetLeaves);
    atFrame.resize(n + 1);
    atFrame[n] = pc.vga().crtc(vpc::CRTC_MAX_SCAN_LINE);
    for (size_t i = 0; i < pc.vga().textMemory().size(); i += 2)
      textScreenBlank = textScreenBlank && pc.vga().textMemory()[i] == ' ';
    return vpc::Capture::none;
  }
  void frameScanned(const vpc::FrameImage&) override {}
};

TEST(AppFarewellMessage, ElevenLinesOf318BytesWithLineFeedBeforeReturn) {
  const std::string text = messageText();
  ASSERT_EQ(text.size(), 318u);
  EXPECT_EQ(assets::FAREWELL_MESSAGE.back(), '$');
  std::vector<size_t> lengths;
  size_t start = 0;
  for (size_t end; (end = text.find("\n\r", start)) != std::string::npos; start = end + 2)
    lengths.push_back(end - start);
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(lengths, (std::vector<size_t>{22, 51, 40, 48, 0, 30, 20, 20, 20, 0, 45}));
  EXPECT_EQ(text.find('\r'), text.find('\n') + 1);
  // The board's numbers, as the scroller shows them.
  for (int n = 0; n < 3; ++n) {
    const std::string_view number = assets::DIAL_IN_NUMBERS[n];
    EXPECT_NE(text.find(std::string(number) + "   "), std::string::npos);
    const uint8_t* scrollLine = &assets::SCROLL_TEXT[152 * 3 + 19 * (3 + n) + 1];
    EXPECT_EQ(std::string(scrollLine, scrollLine + 12), number);
  }
}

TEST(AppFarewellGrowth, RegisterNineStepsBackToItsSavedValue) {
  struct Case {
    std::optional<uint8_t> saved;  // unset: what the mode set leaves, 0x4F
    uint8_t upper;
    int steps;
  };
  const Case cases[] = {
      {std::nullopt, 0x40, 15},                                    // 0x41 .. 0x4F over 45 retraces
      {0xFF, 0xE0, 31},                                            // height field 31: 0xE1 .. 0xFF over 93
      {0x9F, 0x80, 31},         {0x21, 0x20, 1}, {0x40, 0x40, 1},  // height field 0: a single step to 0x41
  };
  for (const Case& c : cases) {
    VirtualPc pc;
    RegisterNine observer;
    observer.modeSetLeaves = c.saved;
    pc.setObserver(&observer);
    EXPECT_EQ(pc.run(app::showFarewell), 0);
    const uint8_t saved = c.saved.value_or(0x4F);
    // Frame 1 shows the mode set; step n lands at the start of frame 1 + 3n.
    const uint64_t end = 1 + uint64_t(app::FAREWELL_STEP_RETRACES) * c.steps;
    EXPECT_EQ(pc.vga().frameNumber(), end) << int(saved);
    ASSERT_EQ(observer.atFrame.size(), end + 1);
    EXPECT_EQ(observer.atFrame[1], saved);
    for (uint64_t f = 2; f <= end; ++f) {
      const uint8_t height = uint8_t((f - 2) / 3);
      EXPECT_EQ(observer.atFrame[f], height == 0 ? 0 : (height | c.upper)) << int(saved) << " frame " << f;
    }
    EXPECT_EQ(pc.vga().crtc(vpc::CRTC_MAX_SCAN_LINE), uint8_t(c.steps | c.upper)) << int(saved);
  }
}

TEST(AppFarewellConsole, CreditsStandAtTheLeftOfRowsZeroToTen) {
  VirtualPc pc;
  RegisterNine observer;
  pc.setObserver(&observer);
  EXPECT_EQ(pc.run(app::showFarewell), 0);
  const std::string text = messageText();
  const auto& memory = pc.vga().textMemory();
  std::vector<std::string> rows(25);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) rows[row] += char(memory[2 * (80 * row + column)]);
  size_t start = 0;
  for (int row = 0; row < 11; ++row) {
    const size_t end = text.find("\n\r", start);
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(rows[row], line + std::string(80 - line.size(), ' ')) << "row " << row;
    start = end + 2;
  }
  for (int row = 11; row < 25; ++row) EXPECT_EQ(rows[row], std::string(80, ' '));
  // The cursor at the start of row 11, untouched by the register 9 writes.
  EXPECT_EQ(pc.vga().crtc(vpc::CRTC_CURSOR_HIGH) << 8 | pc.vga().crtc(vpc::CRTC_CURSOR_LOW), 11 * 80);
}

TEST(AppFarewellConsole, RedirectedOutputGetsTheTextAndTheScreenStaysEmpty) {
  std::string out;
  vpc::MachineConfig config;
  config.redirectedStdout = [&out](std::span<const uint8_t> b) { out.append(b.begin(), b.end()); };
  VirtualPc pc(config);
  RegisterNine observer;
  pc.setObserver(&observer);
  EXPECT_EQ(pc.run(app::showFarewell), 0);
  EXPECT_EQ(out, messageText());
  EXPECT_TRUE(observer.textScreenBlank);
  for (size_t i = 0; i < pc.vga().textMemory().size(); i += 2) ASSERT_EQ(pc.vga().textMemory()[i], ' ');
  EXPECT_EQ(observer.atFrame.size(), 47u);  // the growth runs all the same
}

}  // namespace
