// Development tool: renders the compiled art sheet, every animation strip,
// both fonts and a mock-up of the aquarium to enlarged PNG files, so the
// artwork can be looked at the way a 4:3 monitor would show it.
//
//   art_preview OUTDIR
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/art_sheet.h"
#include "assets/palette.h"
#include "host/files/png_file.h"
#include "platform/text_font.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

Rgb fromDac(int r, int g, int b) { return {uint8_t(r * 255 / 63), uint8_t(g * 255 / 63), uint8_t(b * 255 / 63)}; }

Rgb paletteColour(uint8_t index) {
  return fromDac(assets::PALETTE[3 * index], assets::PALETTE[3 * index + 1], assets::PALETTE[3 * index + 2]);
}

struct Image {
  int width, height;
  std::vector<Rgb> pixels;
  Image(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  void set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = c;
  }
  // One source pixel as an sx by sy block.
  void block(int x, int y, int sx, int sy, Rgb c) {
    for (int j = 0; j < sy; ++j)
      for (int i = 0; i < sx; ++i) set(x * sx + i, y * sy + j, c);
  }
};

bool writePng(const std::string& path, const Image& image) {
  std::vector<uint32_t> words;
  words.reserve(image.pixels.size());
  for (const Rgb& p : image.pixels) words.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
  const std::string error = host::writePng(path, host::RgbPicture{image.width, image.height, words});
  if (!error.empty()) std::fprintf(stderr, "art_preview: %s\n", error.c_str());
  return error.empty();
}

constexpr Rgb WATER = {0, 0, 150};
constexpr Rgb SEPARATOR = {90, 90, 90};
constexpr int SX = 5, SY = 6;  // 1.2 times taller than wide, as on the 4:3 screen

Rgb shown(uint8_t v, Rgb background) { return v == 0 ? background : paletteColour(v); }

void drawFrame(Image& img, const assets::SpriteFrame& f, int x0, int y0, Rgb background, int sx, int sy) {
  for (int r = 0; r < f.height; ++r)
    for (int c = 0; c < 2 * f.widthWords; ++c)
      img.block(x0 + c, y0 + r, sx, sy,
                shown(assets::sheetPixel(f.sheetOffset + 320u * unsigned(r) + unsigned(c)), background));
}

// Frames side by side, one row of the strip per list, with a one-pixel gap.
template <size_t N>
Image strip(const std::array<assets::SpriteFrame, N>& table, const std::vector<std::vector<int>>& rows, Rgb bg,
            int zoom = 1) {
  const int sx = SX * zoom, sy = SY * zoom;
  const int w = 2 * table[0].widthWords, h = table[0].height;
  size_t most = 0;
  for (const auto& r : rows) most = std::max(most, r.size());
  Image img(int(most) * (w + 1) * sx, int(rows.size()) * (h + 1) * sy, SEPARATOR);
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t i = 0; i < rows[j].size(); ++i)
      drawFrame(img, table[size_t(rows[j][i])], int(i) * (w + 1), int(j) * (h + 1), bg, sx, sy);
  return img;
}

Image sheetImage() {
  Image img(assets::SHEET_WIDTH * SX, assets::SHEET_HEIGHT * SY, WATER);
  for (int y = 0; y < assets::SHEET_HEIGHT; ++y)
    for (int x = 0; x < assets::SHEET_WIDTH; ++x) {
      const uint8_t v = assets::ART_SHEET[size_t(y) * assets::SHEET_WIDTH + size_t(x)];
      img.block(x, y, SX, SY, v == 0 ? Rgb{0, 0, 90} : paletteColour(v));
    }
  return img;
}

// Letter cells first..first+count-1 in one row.
Image lettersImage(int first = 0, int count = 40) {
  const int perRow = std::min(count, 20);
  Image img(perRow * 17 * SX, (count + perRow - 1) / perRow * 17 * SY, SEPARATOR);
  for (int cell = first; cell < first + count; ++cell) {
    const uint32_t o = assets::fontCell(cell);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) {
        const uint8_t v = assets::ART_SHEET[o + 320u * unsigned(r) + unsigned(c)];
        const int slot = cell - first;
        img.block((slot % perRow) * 17 + c, (slot / perRow) * 17 + r, SX, SY, v ? Rgb{255, 0, 0} : Rgb{20, 40, 0});
      }
  }
  return img;
}

// The text-mode font in 9-dot cells, pixels 1.35 times taller than wide.
Image textFontImage() {
  constexpr int TX = 3, TY = 4;
  Image img(16 * 10 * TX, 16 * 17 * TY, SEPARATOR);
  for (int code = 0; code < 256; ++code)
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 9; ++c) {
        const bool on = c < 8 && (vpc::TEXT_FONT[size_t(code) * 16 + size_t(r)] & (0x80 >> c));
        img.block((code % 16) * 10 + c, (code / 16) * 17 + r, TX, TY, on ? Rgb{170, 170, 170} : Rgb{0, 0, 0});
      }
  return img;
}

// A text line as the credits screen would show it.
Image textLineImage(const std::vector<std::string>& lines) {
  constexpr int TX = 3, TY = 4;
  size_t most = 0;
  for (const auto& l : lines) most = std::max(most, l.size());
  Image img(int(most) * 9 * TX, int(lines.size()) * 16 * TY, Rgb{0, 0, 0});
  for (size_t j = 0; j < lines.size(); ++j)
    for (size_t i = 0; i < lines[j].size(); ++i)
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
          if (vpc::TEXT_FONT[size_t(uint8_t(lines[j][i])) * 16 + size_t(r)] & (0x80 >> c))
            img.block(int(i) * 9 + c, int(j) * 16 + r, TX, TY, Rgb{170, 170, 170});
  return img;
}

// A still of the aquarium: gradients, banner, a few letters, scenery, creatures;
// rows first..last of it.
Image sceneImage(int first = 0, int last = 199) {
  std::array<uint8_t, 65536> screen{};
  const auto blit = [&](const assets::SpriteFrame& f, uint16_t dest, bool transparent) {
    for (int r = 0; r < f.height; ++r)
      for (int c = 0; c < 2 * f.widthWords; ++c) {
        const uint8_t v = assets::sheetPixel(f.sheetOffset + 320u * unsigned(r) + unsigned(c));
        const uint16_t o = uint16_t(dest + 320 * r + c);
        if (!transparent || v) screen[o] = uint8_t(v | (screen[o] & 0xC0));
      }
  };
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (y > 74 + (x / 40) % 3) screen[320 * size_t(y) + size_t(x)] = 0x80;
  const std::string words[] = {"DIVE", "INTO", "THE REAL", "CYBER SPACE!"};
  for (int line = 0; line < 4; ++line)
    for (size_t i = 0; i < words[line].size(); ++i) {
      const char ch = words[line][i];
      uint32_t cell = 0;
      if (ch == ' ') continue;
      if (ch >= 'A' && ch <= 'T') cell = uint32_t(16 * (ch - 'A'));
      if (ch >= 'U' && ch <= 'Z') cell = uint32_t(5120 + 16 * (ch - 'U'));
      if (ch == '!') cell = 5392;
      const int x0 = 16 * (int(i) + 1 + (18 - int(words[line].size())) / 2);
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
          if (assets::ART_SHEET[cell + 320u * unsigned(r) + unsigned(c)])
            screen[320 * size_t(36 + 16 * line + r) + size_t(x0 + c)] |= 0x40;
    }
  for (uint32_t i = 0; i < assets::BANNER_BYTES; ++i) {
    const uint8_t v = assets::ART_SHEET[assets::BANNER_SHEET_OFFSET + i];
    screen[(2253 + i) & 0xFFFF] = v;
  }
  for (uint16_t k = 0; k < 10; ++k) blit(assets::PEBBLES_FRAME, uint16_t(61440 + 32 * k), true);
  blit(assets::PLANT_FRAME, 55680, true);
  blit(assets::SEAWEED_FRAME, 57850, true);
  blit(assets::SEAWEED_FRAME, 57882, true);
  blit(assets::GOLDFISH_FRAMES[0], uint16_t(23968 - 43), false);
  blit(assets::GOLDFISH_FRAMES[4], uint16_t(38368 - 150), false);
  blit(assets::GOLDFISH_FRAMES[8], uint16_t(44448 - 230), false);
  blit(assets::CLAM_FRAMES[4], 58940, false);
  blit(assets::CRAB_FRAMES[1], uint16_t(58330 + 60), false);
  blit(assets::JELLYFISH_FRAMES[2], uint16_t(31040 - 330 + 320), false);
  blit(assets::JELLYFISH_FRAMES[14], uint16_t(51290 - 10), false);
  Image img(320 * SX, (last - first + 1) * SY, Rgb{0, 0, 0});
  for (int y = first; y <= last; ++y) {
    const int band = std::min(y / 5, 43);
    const Rgb air = fromDac((14 + band) / 2, 14 + band, 0);
    const Rgb water = fromDac(0, 0, 45 - band);
    for (int x = 0; x < 320; ++x) {
      const uint8_t v = screen[320 * size_t(y) + size_t(x)];
      Rgb c = paletteColour(v);
      if (v == 0) c = air;
      if (v == 0x80) c = water;
      img.block(x, y - first, SX, SY, c);
    }
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: art_preview OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  const auto out = [&](const char* name, const Image& img) { ok = writePng(dir + "/" + name, img) && ok; };
  out("sheet.png", sheetImage());
  out("letters.png", lettersImage());
  out("letters_a.png", lettersImage(0, 10));
  out("letters_b.png", lettersImage(10, 10));
  out("letters_c.png", lettersImage(20, 10));
  out("letters_d.png", lettersImage(30, 10));
  out("text_font.png", textFontImage());
  out("credits.png",
      textLineImage({"[ CREDITS AS FOLLOWS ]", "Performed by \x04 KORVANETH QX \x04 for  THE TALOMIR BBS\x13",
                     "Fishy GFx by Quibbert - Code by Morvath.",
                     "Talk to the Sysop about joining \x04 KORVANETH QX \x04", "", "Dial into THE TALOMIR BBS at -",
                     "10 [HI] Speed lines. (In hunt!) seeya there\x13."}));
  out("glyphs.png",
      textLineImage({"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789 \x04\x13",
                     "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "The quick brown fox jumps over the lazy dog."}));
  out("goldfish.png", strip(assets::GOLDFISH_FRAMES, {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 2, 4, 6, 8}}, WATER));
  out("goldfish_zoom.png", strip(assets::GOLDFISH_FRAMES, {{0, 2, 4}}, WATER, 2));
  out("jellyfish_zoom.png", strip(assets::JELLYFISH_FRAMES, {{0, 2, 4}, {5, 6, 7}}, WATER, 2));
  out("jellyfish.png", strip(assets::JELLYFISH_FRAMES,
                             {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                              {10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
                              {0, 2, 4, 2, 0},
                              {2, 5, 6, 7, 8, 9, 10},
                              {12, 15, 16, 17, 18, 19, 0}},
                             WATER));
  out("crab.png",
      strip(assets::CRAB_FRAMES, {{0, 1, 2, 3}, {0, 1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1, 0, 0, 0}}, Rgb{0, 0, 40}));
  out("crab_zoom.png", strip(assets::CRAB_FRAMES, {{0, 1, 3}}, Rgb{0, 0, 40}, 2));
  out("clam_zoom.png", strip(assets::CLAM_FRAMES, {{0, 2, 4}, {6, 8, 10}}, Rgb{0, 0, 40}, 2));
  out("clam.png", strip(assets::CLAM_FRAMES, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 2, 4, 6, 8, 10}}, Rgb{0, 0, 40}));
  out("scenery.png", strip(std::array{assets::PLANT_FRAME, assets::SEAWEED_FRAME, assets::PEBBLES_FRAME}, {{0, 1, 2}},
                           Rgb{0, 0, 30}, 2));
  out("scene.png", sceneImage());
  out("floor.png", sceneImage(160, 199));
  out("top.png", sceneImage(0, 50));
  if (!ok) std::fprintf(stderr, "art_preview: could not write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
