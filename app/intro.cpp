#include "app/intro.h"

#include <algorithm>
#include <array>

#include "app/creatures.h"
#include "app/farewell.h"
#include "assets/art_sheet.h"
#include "assets/messages.h"
#include "assets/palette.h"
#include "assets/texts.h"
#include "gfx/layers.h"
#include "gfx/raster_timer.h"
#include "gfx/scenery.h"
#include "platform/pc.h"
#include "scene/water.h"
#include "text/scroller.h"
#include "text/text_page.h"

namespace app {
namespace {

void waitRetraces(int count) {
  for (int i = 0; i < count; ++i) pc::waitVerticalRetrace();
}

[[noreturn]] void shutDown() {
  gfx::removeRasterTimer();
  text::showTextPage(assets::CLOSING_PAGE);
  waitRetraces(PAGE_PAUSE_RETRACES);
  pc::unmaskKeyboardIrq();
  showFarewell();
}

}  // namespace

void checkDisplay() {
  const uint8_t code = pc::queryDisplayCombination();
  if (!displayAccepted(code)) {
    pc::printDollarString(assets::VGA_REQUIRED_MESSAGE);
    // A refusal is a failure: scripts must be able to tell it from a show.
    pc::exitProgram(1);
  }
}

void runIntro() {
  if (!pc::resizeProgramMemory(PROGRAM_PARAGRAPHS)) {
    pc::printDollarString(assets::NOT_ENOUGH_MEMORY_MESSAGE);
    pc::exitProgram(1);
  }
  checkDisplay();
  const std::span<uint8_t> block = pc::allocateMemory(BACK_BUFFER_PARAGRAPHS);
  if (block.empty()) {
    pc::printDollarString(assets::NOT_ENOUGH_MEMORY_MESSAGE);
    pc::exitProgram(1);
  }
  // The whole allocation, not only the visible 64,000 bytes: no blit can
  // ever read stale memory.
  std::fill_n(block.begin(), BACK_BUFFER_PARAGRAPHS * 16, uint8_t(0));
  gfx::bindSurfaces(pc::screen(), block);
  pc::setVideoMode(0x13);
  text::showTextPage(assets::OPENING_PAGE);
  waitRetraces(PAGE_PAUSE_RETRACES);
  setUpScene();
  runFrameLoop();
  shutDown();
}

void setUpScene() {
  std::fill_n(gfx::screen.base, 0x10000, uint8_t(0));
  pc::writeDac(0, assets::PALETTE);
  constexpr std::array<uint8_t, 3> black = {0, 0, 0};
  pc::writeDac(BORDER_COLOUR, black);
  pc::setOverscanColour(BORDER_COLOUR);
  gfx::installRasterTimer();
  pc::maskKeyboardIrq();
  // One forward block: each banner row's last 13 bytes land at the start of
  // the next screen row, which is why the banner keeps them blank.
  for (uint16_t i = 0; i < assets::BANNER_BYTES; ++i)
    gfx::screen[uint16_t(BANNER_SCREEN_OFFSET + i)] = assets::ART_SHEET[assets::BANNER_SHEET_OFFSET + i];
  scene::fillWater(gfx::screen);
  scene::fillWater(gfx::backBuffer);
  gfx::drawScenery();
}

void runFrameLoop() {
  for (;;) {
    pc::waitVerticalRetrace();
    text::updateScroller();
    scene::updateWater();
    updateCreatures();
    if (pc::readKeyboardPort() == ESC_SCAN_CODE) return;
  }
}

void startProgram() {
  loadProgramImage();
  runIntro();
}

}  // namespace app
