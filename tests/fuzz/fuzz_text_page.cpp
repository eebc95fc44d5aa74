// The page walker and the fading page with arbitrary bytes: any length, no
// "$" needed, "^" as the very last byte, offsets that run the lines past the
// end of the screen window.
//
// Build: CXX=clang++ cmake -S . -B build-fuzz -DFISHTANK_FUZZ=ON -DFISHTANK_SANITIZE=ON
//        -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DFISHTANK_TESTS=OFF -DFISHTANK_BENCH=OFF
// Run:   build-fuzz/fuzz_text_page tests/fuzz/corpus/text_page
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/pc.h"
#include "platform/virtual_pc.h"
#include "text/text_page.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

vpc::VirtualPc& machine() {
  static vpc::VirtualPc pc;
  static vpc::VirtualPc::Scope scope(pc);
  static const bool inMode13 = [] {
    pc::setVideoMode(0x13);
    return true;
  }();
  (void)inMode13;
  return pc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vpc::VirtualPc& pc = machine();
  const std::span<const uint8_t> page(data, size);

  // Within a line the cells stand 16 pixels apart; never more cells than
  // bytes.
  size_t cells = 0;
  bool haveLast = false;
  text::PageGlyph last{};
  text::walkPage(page, [&](const text::PageGlyph& g) {
    require(g.character != text::PAGE_END);
    if (haveLast && g.colour == last.colour) require(g.position == uint16_t(last.position + 16));
    last = g;
    haveLast = true;
    ++cells;
  });
  require(cells <= size);

  // The whole page as the intro shows it: drawn, faded up and down, and left
  // with its colours black.
  text::showTextPage(page);
  const auto& dac = pc.vga().dac().entries();
  for (size_t i = 0; i < 3 * 16; ++i) require(dac[i] == 0);
  for (uint8_t p : text::lineFadePhase.phase) require(p == 0);
  return 0;
}
