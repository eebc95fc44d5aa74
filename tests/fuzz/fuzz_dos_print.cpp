// DOS print with arbitrary bytes: to the text screen through the teletype
// (control codes, line wraps, scrolling at the bottom) and to a redirected
// standard output.
//
// Build and run as tests/fuzz/fuzz_text_page.cpp says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/pc.h"
#include "platform/vga.h"
#include "platform/virtual_pc.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr size_t SCREEN_BYTES = 80 * 25 * 2;

std::vector<uint8_t> redirected;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> text(data, size);
  const auto body = std::span<const uint8_t>(text.begin(), std::find(text.begin(), text.end(), uint8_t('$')));

  // The console: a fresh text screen, printed in two calls so that the
  // second starts wherever the first left the cursor.
  static vpc::VirtualPc console;
  {
    vpc::VirtualPc::Scope scope(console);
    pc::setVideoMode(0x03);
    const size_t half = size / 2;
    pc::printDollarString(text.subspan(0, half));
    pc::printDollarString(text.subspan(half));
    const vpc::Vga& vga = console.vga();
    const uint32_t cursor = uint32_t(vga.crtc(vpc::CRTC_CURSOR_HIGH)) << 8 | vga.crtc(vpc::CRTC_CURSOR_LOW);
    require(cursor < 80 * 25);
    // Characters only, and only on the 25 rows: the attributes and the
    // memory past the screen stay as the mode set left them.
    for (size_t i = 1; i < SCREEN_BYTES; i += 2) require(vga.textMemory()[i] == 0x07);
    for (size_t i = SCREEN_BYTES; i < vga.textMemory().size(); ++i)
      require(vga.textMemory()[i] == (i % 2 == 0 ? 0x20 : 0x07));
  }

  // Redirected: the bytes before the first "$", exactly, in one piece.
  static vpc::VirtualPc piped([] {
    vpc::MachineConfig config;
    config.redirectedStdout = [](std::span<const uint8_t> b) {
      redirected.insert(redirected.end(), b.begin(), b.end());
    };
    return config;
  }());
  {
    vpc::VirtualPc::Scope scope(piped);
    redirected.clear();
    pc::printDollarString(text);
    require(std::equal(redirected.begin(), redirected.end(), body.begin(), body.end()));
  }
  return 0;
}
