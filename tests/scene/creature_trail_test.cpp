// No creature leaves a trail: with the real pictures, over the scene's first
// frames, every sprite pixel on the screen lies inside a rectangle that a
// creature occupies now, the screen edges included.
#include <gtest/gtest.h>

#include <vector>

#include "app/creatures.h"
#include "app/intro.h"
#include "assets/art_sheet.h"
#include "gfx/layers.h"
#include "gfx/scenery.h"
#include "scene/clam.h"
#include "scene/crab.h"
#include "scene/water.h"

namespace {

// Walks the picture's rectangle on the sheet, whose rows lie 320 bytes apart, and stops at the
// first pixel with an artwork colour bit. The width is held in words, hence two pixels per unit. A
// picture with zero height or width counts as blank.
bool hasArt(const assets::SpriteFrame& f) {
  for (uint32_t r = 0; r < f.height; ++r)
    for (uint32_t c = 0; c < 2u * f.widthWords; ++c)
      if (assets::sheetPixel(f.sheetOffset + 320 * r + c) & gfx::ART_COLOURS) return true;
  return false;
}

// Every picture that is ever shown holds some artwork.
bool creaturesHaveArt() {
  // Steps by two, so the odd goldfish frames below 8 are not looked at; a blank one there does not
  // fail the check.
  for (int k = 0; k <= 8; k += 2)
    if (!hasArt(assets::GOLDFISH_FRAMES[k])) return false;
  for (int k : {0, 2, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 19})
    if (!hasArt(assets::JELLYFISH_FRAMES[k])) return false;
  for (const auto& f : assets::CRAB_FRAMES)
    if (!hasArt(f)) return false;
  return hasArt(assets::CLAM_FRAMES[0]);
}

struct SceneCreatureTrail : ::testing::Test {
  std::vector<uint8_t> screen = std::vector<uint8_t>(0x10000, 0);
  std::vector<uint8_t> back = std::vector<uint8_t>(0x10000, 0);
  // Copied after drawScenery(), so that artwork belonging to the background is not mistaken for a
  // trail.
  std::vector<uint8_t> scenery;  // the scene as set up, without creatures
  std::vector<uint8_t> occupied = std::vector<uint8_t>(0x10000, 0);
  gfx::Surface savedScreen = gfx::screen, savedBack = gfx::backBuffer;

  void SetUp() override {
    app::loadProgramImage();
    gfx::bindSurfaces(screen, back);
    scene::fillWater(gfx::screen);
    scene::fillWater(gfx::backBuffer);
    gfx::drawScenery();
    scenery = screen;
  }
  // The bound surfaces refer to this fixture's vectors, so the earlier ones must be back before
  // those are destroyed.
  void TearDown() override {
    gfx::screen = savedScreen;
    gfx::backBuffer = savedBack;
  }

  void occupy(uint16_t topLeft, const assets::SpriteFrame& f) {
    for (int r = 0; r < f.height; ++r)
      for (int c = 0; c < 2 * f.widthWords; ++c) occupied[uint16_t(topLeft + 320 * r + c)] = 1;
  }
};

TEST_F(SceneCreatureTrail, NoSpritePixelOutsideTheCreaturesRectangles) {
  ASSERT_TRUE(creaturesHaveArt()) << "a creature picture is blank: no trail could show";
  using app::goldfishA, app::goldfishB, app::goldfishC, app::jellyfishA, app::jellyfishB;
  for (int frame = 1; frame <= 4000; ++frame) {
    // Must be read before updateCreatures(), because afterwards the offset is already that of the
    // next drawing. The goldfish offsets below are read after the call instead.
    const uint16_t jellyA = uint16_t(jellyfishA.baseOffset - jellyfishA.x);  // a jellyfish draws, then moves
    const uint16_t jellyB = uint16_t(jellyfishB.baseOffset - jellyfishB.x);
    app::updateCreatures();

    std::fill(occupied.begin(), occupied.end(), 0);
    for (const scene::Goldfish* f : {&goldfishA, &goldfishB, &goldfishC})
      occupy(uint16_t(f->baseOffset - f->x), assets::GOLDFISH_FRAMES[0]);
    occupy(jellyA, assets::JELLYFISH_FRAMES[0]);
    occupy(jellyB, assets::JELLYFISH_FRAMES[0]);
    // Until frame 5 the crab's rectangle gives no cover, so artwork there counts as a trail; the
    // clam's is held back the same way until frame 12.
    if (frame >= 5) occupy(uint16_t(scene::CRAB_BASE_OFFSET + scene::crab.x), assets::CRAB_FRAMES[0]);
    if (frame >= 12) occupy(scene::CLAM_SCREEN_OFFSET, assets::CLAM_FRAMES[0]);

    for (uint32_t o = 0; o < 0x10000; ++o) {
      if (occupied[o] || !(screen[o] & gfx::ART_COLOURS) || screen[o] == scenery[o]) continue;
      FAIL() << "frame " << frame << ": a sprite pixel " << int(screen[o]) << " at row " << o / 320 << ", column "
             << o % 320 << ", outside every creature";
    }
  }
}

}  // namespace
