// The art sheet: one 320x158 picture from which every sprite, scenery piece,
// letter and the banner are cut, and the frame tables that cut it.
#pragma once

#include <array>
#include <cstdint>

namespace assets {

inline constexpr int SHEET_WIDTH = 320;
inline constexpr int SHEET_HEIGHT = 158;
inline constexpr int ART_SHEET_BYTES = SHEET_WIDTH * SHEET_HEIGHT;  // 50560

// Built from the art sources in assets/art by the art compiler.
extern const std::array<uint8_t, ART_SHEET_BYTES> ART_SHEET;

// The sheet pixel at a sheet offset; a rectangle that runs past column 319
// continues on the next sheet row, as every reader steps 320 bytes a row.
inline uint8_t sheetPixel(uint32_t offset) { return ART_SHEET[offset % ART_SHEET_BYTES]; }

struct SpriteFrame {
  uint16_t sheetOffset;
  uint16_t widthWords;
  uint16_t height;
};

constexpr uint16_t sheetAt(int row, int column) { return uint16_t(SHEET_WIDTH * row + column); }

// Letter cells: "A".."T" on row 0, "U".."Z", "0".."9", ".", "!", "-", "+" on row 16.
inline constexpr int FONT_CELL_SIZE = 16;
inline constexpr int FONT_CELLS_PER_ROW = 20;
inline constexpr int FONT_CELL_COUNT = 40;
inline constexpr uint16_t FONT_SECOND_ROW = sheetAt(16, 0);  // 5120

// Sheet offset of letter cell n (0..39), in the order above.
constexpr uint16_t fontCell(int n) {
  return uint16_t(FONT_SECOND_ROW * (n / FONT_CELLS_PER_ROW) + FONT_CELL_SIZE * (n % FONT_CELLS_PER_ROW));
}

constexpr bool isCapitalLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// Sheet offset of a capital letter's cell.
constexpr uint16_t letterCell(uint8_t letter) { return fontCell(letter - 'A'); }
static_assert(letterCell('T') == 304 && letterCell('U') == FONT_SECOND_ROW && letterCell('Z') == 5200);
inline constexpr uint16_t BLANK_GLYPH = sheetAt(112, 250);  // 0x8CFA
static_assert(BLANK_GLYPH == 0x8CFA);

inline constexpr int BANNER_FIRST_ROW = 131;
inline constexpr int BANNER_ROWS = 27;
inline constexpr uint16_t BANNER_SHEET_OFFSET = sheetAt(BANNER_FIRST_ROW, 0);
inline constexpr uint16_t BANNER_BYTES = BANNER_ROWS * SHEET_WIDTH;  // 8640

inline constexpr std::array<SpriteFrame, 10> GOLDFISH_FRAMES = [] {
  std::array<SpriteFrame, 10> t{};
  for (int k = 0; k < 10; ++k) t[k] = {sheetAt(52, 32 * k), 16, 19};
  return t;
}();

inline constexpr std::array<SpriteFrame, 20> JELLYFISH_FRAMES = [] {
  std::array<SpriteFrame, 20> t{};
  for (int k = 0; k < 4; ++k) t[k] = {sheetAt(72, 2 + 32 * k), 16, 20};
  for (int k = 4; k < 10; ++k) t[k] = {sheetAt(72, 128 + 32 * (k - 4)), 16, 20};
  t[10] = {30078, 16, 20};  // row 93, column 318: its rows run on into the next
  for (int k = 11; k < 20; ++k) t[k] = {sheetAt(94, 32 + 32 * (k - 11)), 16, 20};
  return t;
}();

inline constexpr std::array<SpriteFrame, 11> CLAM_FRAMES = [] {
  std::array<SpriteFrame, 11> t{};
  for (int k = 0; k < 10; ++k) t[k] = {sheetAt(33, 3 + 32 * k), 15, 16};
  t[10] = t[0];
  return t;
}();

inline constexpr std::array<SpriteFrame, 4> CRAB_FRAMES = [] {
  std::array<SpriteFrame, 4> t{};
  for (int k = 0; k < 4; ++k) t[k] = {sheetAt(120, 32 * k), 16, 11};
  return t;
}();

inline constexpr SpriteFrame PLANT_FRAME{sheetAt(50, 288), 16, 22};
inline constexpr SpriteFrame SEAWEED_FRAME{sheetAt(115, 130), 16, 16};
inline constexpr SpriteFrame PEBBLES_FRAME{sheetAt(124, 161), 16, 7};

}  // namespace assets
