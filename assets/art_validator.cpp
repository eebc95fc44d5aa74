/*
 * Tests an art sheet and a text font against fixed layout rules and gathers the breaches as
 * ArtViolation records, so that one run can report several. For the sheet, the frame tables are
 * first turned into a list of named rectangles. One pass then tests every pixel's value against
 * the rectangle it belongs to, and further passes look rectangles up by name to test emptiness,
 * blank margins and repeated pictures. The font needs no such list, since its glyphs lie at a
 * fixed stride of 16 bytes. An empty result means that no rule tested here was broken.
 */
#include "assets/art_validator.h"

#include <cstdio>
#include <optional>

namespace assets {

namespace {

constexpr int GLYPH_INK_ROWS = 15;     // rows 0..14 of a letter cell
constexpr int GLYPH_INK_COLUMNS = 14;  // columns 0..13
constexpr uint8_t INK = 0x40;
constexpr uint8_t BANNER_ONLY_COLOUR = 14;
// The banner is copied as one run starting at screen column 13, so sheet column 307 lands at 307 +
// 13 = 320, which is column 0 of the next row.
constexpr int BANNER_BLANK_FROM = 307;  // wraps to the next screen row when copied
constexpr int CLAM_BLANK_EDGE_ROWS = 9;

// Selects the value rule that values() applies to a pixel of the region.
enum class Kind { letter, blank, sprite, banner };

// A named rectangle of the sheet, read with a row step of 320.
struct Region {
  std::string name;
  // Offset of the top left pixel in the sheet. A region may start near column 319 and run on into
  // the next sheet row, so its columns count from here and not from the sheet's left edge.
  uint32_t offset;
  int width;
  int height;
  Kind kind;
};

// Frame widths are in words of two pixels: 16 words give 32 columns, the clam's 15 give 30.
Region spriteRegion(const std::string& name, const SpriteFrame& f) {
  return {name, f.sheetOffset, 2 * f.widthWords, f.height, Kind::sprite};
}

// The string follows the cell order of fontCell, so cell must be 0..39; cell 26 is "0" and cell 39
// is "+".
std::string letterName(int cell) {
  static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!-+";
  return std::string("letter ") + LETTERS[cell];
}

// "clam entry 3": an entry of a creature's animation. Appended rather than
// concatenated: GCC 12 sees an overlapping copy in `"..." + std::to_string(k)`
// on 32-bit targets that is not there, and -Werror stops the build.
std::string entryName(const char* creature, size_t k) {
  std::string name = creature;
  name += " entry ";
  name += std::to_string(k);
  return name;
}

// The order matters where rectangles overlap, because values() judges a shared pixel by the first
// region that holds it. The plant (rows 50..71, columns 288..319) covers goldfish entry 9, so
// breaches there carry the plant's name. The blank glyph likewise precedes the jellyfish entries
// whose last two rows it crosses, which makes the shared pixels subject to its stricter rule.
std::vector<Region> regions() {
  std::vector<Region> out;
  for (int i = 0; i < FONT_CELL_COUNT; ++i)
    out.push_back({letterName(i), fontCell(i), FONT_CELL_SIZE, FONT_CELL_SIZE, Kind::letter});
  out.push_back({"blank glyph", BLANK_GLYPH, FONT_CELL_SIZE, FONT_CELL_SIZE, Kind::blank});
  out.push_back(spriteRegion("plant", PLANT_FRAME));
  out.push_back(spriteRegion("seaweed", SEAWEED_FRAME));
  out.push_back(spriteRegion("pebbles", PEBBLES_FRAME));
  for (size_t k = 0; k < GOLDFISH_FRAMES.size(); ++k)
    out.push_back(spriteRegion(entryName("goldfish", k), GOLDFISH_FRAMES[k]));
  for (size_t k = 0; k < JELLYFISH_FRAMES.size(); ++k)
    out.push_back(spriteRegion(entryName("jellyfish", k), JELLYFISH_FRAMES[k]));
  for (size_t k = 0; k < CLAM_FRAMES.size(); ++k) out.push_back(spriteRegion(entryName("clam", k), CLAM_FRAMES[k]));
  for (size_t k = 0; k < CRAB_FRAMES.size(); ++k) out.push_back(spriteRegion(entryName("crab", k), CRAB_FRAMES[k]));
  out.push_back({"banner", BANNER_SHEET_OFFSET, SHEET_WIDTH, BANNER_ROWS, Kind::banner});
  return out;
}

// Row and column of a sheet offset inside a region, if it lies there.
std::optional<std::pair<int, int>> inside(const Region& region, uint32_t offset) {
  // Must come before the subtraction, which is unsigned and would wrap to a huge distance.
  if (offset < region.offset) return std::nullopt;
  const uint32_t d = offset - region.offset;
  // Dividing the distance from the region's start, not the sheet offset, handles rows that wrap.
  // Jellyfish entry 10 starts at 30078; offset 30080 is sheet column 0, yet d = 2 gives row 0,
  // column 2 of the picture.
  const int r = int(d / SHEET_WIDTH);
  const int c = int(d % SHEET_WIDTH);
  if (r >= region.height || c >= region.width) return std::nullopt;
  return std::pair{r, c};
}

std::string blankColumns(int n) { return std::to_string(n) + (n == 1 ? " blank column" : " blank columns"); }

std::string hex(uint8_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

// Holds one sheet, its regions and the breaches found so far. The sheet is only viewed, so its
// pixels must outlive the object.
class SheetCheck {
 public:
  explicit SheetCheck(std::span<const uint8_t, ART_SHEET_BYTES> sheet) : sheet_(sheet), regions_(regions()) {}

  std::vector<ArtViolation> run() {
    values();
    letters();
    goldfish();
    jellyfish();
    crab();
    clam();
    scenery();
    // Moves the findings out of the member, so an object serves a single run.
    return std::move(found_);
  }

 private:
  // Names must match those built in regions(); an unmatched one yields the first region, letter A.
  // The list does not change after construction, so the returned reference stays valid as long as
  // the object.
  const Region& region(const std::string& name) const {
    for (const Region& r : regions_)
      if (r.name == name) return r;
    return regions_.front();
  }

  uint8_t at(const Region& region, int r, int c) const { return sheet_[region.offset + uint32_t(SHEET_WIDTH * r + c)]; }

  // Row and column count from the picture's own corner, except for pixels outside every picture,
  // where they are sheet coordinates.
  void report(const std::string& picture, int row, int column, const std::string& rule) {
    found_.push_back({picture, row, column, rule});
  }

  // Allowed values per region, wherever the pixel lies on the sheet.
  void values() {
    for (uint32_t o = 0; o < uint32_t(ART_SHEET_BYTES); ++o) {
      const uint8_t v = sheet_[o];
      const Region* home = nullptr;
      std::pair<int, int> rc{};
      bool inBanner = false;
      for (const Region& region : regions_) {
        if (const auto p = inside(region, o)) {
          if (!home) {
            home = &region;
            rc = *p;
          }
          // The search goes on after the home is found, because colour 14 is allowed wherever any
          // region holding the pixel is the banner, even if another one comes first.
          inBanner = inBanner || region.kind == Kind::banner;
        }
      }
      if (!home) {
        if (v != 0)
          report("sheet outside every picture", int(o / SHEET_WIDTH), int(o % SHEET_WIDTH),
                 "holds " + hex(v) + "; unused sheet area must be blank");
        continue;
      }
      const auto [r, c] = rc;
      switch (home->kind) {
        case Kind::letter:
          if (v != 0 && v != INK) {
            report(home->name, r, c, "holds " + hex(v) + "; letter cells hold only 0x00 and 0x40");
          } else if (v == INK && (r >= GLYPH_INK_ROWS || c >= GLYPH_INK_COLUMNS)) {
            report(home->name, r, c, "ink outside rows 0..14 and columns 0..13 of the cell");
          }
          break;
        case Kind::blank:
          if (v != 0) report(home->name, r, c, "holds " + hex(v) + "; the blank glyph must be empty");
          break;
        case Kind::sprite:
        case Kind::banner:
          // The palette defines 32 colours in each block of 64, and 0x40 and 0x80 select the ink
          // and water blocks, so a picture's own values must stay below 0x20. Colour 14 is black
          // in the first block but light grey in the others.
          if (v > 0x1F) {
            report(home->name, r, c, "holds " + hex(v) + "; pictures hold only 0x00 and colours 0x01..0x1F");
          } else if (v == BANNER_ONLY_COLOUR && !inBanner) {
            report(home->name, r, c, "holds colour 14, which only the banner may use");
          } else if (home->kind == Kind::banner && c >= BANNER_BLANK_FROM && v != 0) {
            report(home->name, r, c, "holds " + hex(v) + "; banner columns 307..319 must be blank");
          }
          break;
      }
    }
  }

  bool empty(const Region& region) const {
    for (int r = 0; r < region.height; ++r)
      for (int c = 0; c < region.width; ++c)
        if (at(region, r, c) != 0) return false;
    return true;
  }

  void notEmpty(const std::string& name) {
    if (empty(region(name))) report(name, -1, -1, "is empty");
  }

  // A margin of blank columns on one side; with exact, the next column in
  // must hold part of the picture.
  void margin(const std::string& name, bool left, int count, bool exact) {
    const Region& region = this->region(name);
    const std::string side = left ? "left" : "right";
    for (int i = 0; i < count; ++i) {
      // Counts inwards from the chosen side: with 32 columns and a count of 3, the right margin is
      // columns 31, 30 and 29.
      const int c = left ? i : region.width - 1 - i;
      for (int r = 0; r < region.height; ++r) {
        if (at(region, r, c) != 0) {
          report(name, r, c,
                 "must be blank: " + std::string(exact ? "" : "at least ") + blankColumns(count) + " on the " + side +
                     " side");
          return;
        }
      }
    }
    if (!exact) return;
    // First column inside the margin; for a right margin of 3 in 32 columns it is column 28. One
    // non-zero pixel in it satisfies the rule.
    const int edge = left ? count : region.width - 1 - count;
    for (int r = 0; r < region.height; ++r)
      if (at(region, r, edge) != 0) return;
    report(name, -1, edge,
           "is blank, but the picture must have exactly " + blankColumns(count) + " on the " + side + " side");
  }

  // Compares over a's size, so both regions must be equally large. Only the first difference is
  // reported, under b's name.
  void same(const std::string& a, const std::string& b) {
    const Region& ra = region(a);
    const Region& rb = region(b);
    for (int r = 0; r < ra.height; ++r)
      for (int c = 0; c < ra.width; ++c)
        if (at(ra, r, c) != at(rb, r, c)) {
          report(b, r, c, "differs from " + a + ", which it must repeat");
          return;
        }
  }

  void letters() {
    for (int i = 0; i < 40; ++i) notEmpty(letterName(i));
  }

  void goldfish() {
    const auto name = [](int k) { return entryName("goldfish", size_t(k)); };
    for (int k = 0; k <= 8; k += 2) notEmpty(name(k));
    // The head side needs room for the reversal's two-pixel step.
    margin(name(0), true, 2, true);
    // Entries 0 and 8 mirror each other: 2 blank columns left and 1 right in the first, 1 left and
    // 2 right in the other.
    margin(name(0), false, 1, true);
    margin(name(8), true, 1, true);
    margin(name(8), false, 2, true);
    for (int k : {2, 4, 6}) {
      margin(name(k), true, 3, false);
      margin(name(k), false, 3, false);
    }
  }

  void jellyfish() {
    const auto name = [](int k) { return entryName("jellyfish", size_t(k)); };
    // The entries form two sets of ten. In each, all but the second and fourth must hold a
    // picture, so 1, 3, 11 and 13 may be empty.
    for (int k = 0; k < 20; ++k)
      if (k % 10 >= 5 || k % 2 == 0) notEmpty(name(k));
    // A stroke moves up to 3 pixels after entries 0 and 2 of a set, 1 after entry 4.
    for (int k : {0, 2, 4}) margin(name(k), false, 3, true);
    // In the second set the margin lies on the left and shrinks from 4 to 2 columns, while the
    // first set keeps 3 on the right.
    margin(name(10), true, 4, true);
    margin(name(12), true, 3, true);
    margin(name(14), true, 2, true);
  }

  void crab() {
    for (int k = 0; k < 4; ++k) {
      const std::string name = entryName("crab", size_t(k));
      notEmpty(name);
      margin(name, true, 1, false);
      margin(name, false, 1, false);
    }
    same("crab entry 0", "crab entry 2");
  }

  void clam() {
    for (int k = 0; k <= 10; k += 2) notEmpty(entryName("clam", size_t(k)));
    same("clam entry 0", "clam entry 10");
    // The crab's rectangle meets the clam's last column in these rows.
    for (int k = 0; k <= 10; ++k) {
      const std::string name = entryName("clam", size_t(k));
      const Region& region = this->region(name);
      for (int r = 0; r < CLAM_BLANK_EDGE_ROWS; ++r)
        if (at(region, r, region.width - 1) != 0) {
          report(name, r, region.width - 1, "must be blank: the last column is blank in the top nine rows");
          // Leaves only the row loop, so each entry is reported at most once and the remaining
          // entries are still tested.
          break;
        }
    }
  }

  // Non-zero pixels only inside the given rows and columns.
  void within(const std::string& name, int firstRow, int lastRow, int firstColumn, int lastColumn) {
    const Region& region = this->region(name);
    for (int r = 0; r < region.height; ++r)
      for (int c = 0; c < region.width; ++c)
        if (at(region, r, c) != 0 && (r < firstRow || r > lastRow || c < firstColumn || c > lastColumn)) {
          report(name, r, c,
                 "must be blank: the picture keeps to rows " + std::to_string(firstRow) + ".." +
                     std::to_string(lastRow) + ", columns " + std::to_string(firstColumn) + ".." +
                     std::to_string(lastColumn));
          return;
        }
  }

  void scenery() {
    for (const char* name : {"plant", "seaweed", "pebbles", "banner"}) notEmpty(name);
    within("plant", 5, 20, 2, 29);
    // Columns 0..31 are the full width, so for the seaweed and the pebbles this only demands a
    // blank row 0.
    within("seaweed", 1, 15, 0, 31);
    within("pebbles", 1, 6, 0, 31);
    // Ten strips side by side make one floor: no column without a stone.
    const Region& pebbles = region("pebbles");
    // Each strip is 32 columns wide and ten of them span the 320 of the screen, so one blank
    // column would show ten times. The first gap ends the search.
    for (int c = 0; c < pebbles.width; ++c) {
      bool any = false;
      for (int r = 0; r < pebbles.height; ++r) any = any || at(pebbles, r, c) != 0;
      if (!any) {
        report("pebbles", -1, c, "is blank, which leaves a gap in the floor");
        break;
      }
    }
  }

  std::span<const uint8_t, ART_SHEET_BYTES> sheet_;
  std::vector<Region> regions_;
  std::vector<ArtViolation> found_;
};

std::string glyphName(int code) {
  char buf[32];
  // The character itself is shown only for visible ASCII; control codes and the space get the
  // number alone.
  if (code > 0x20 && code < 0x7F) {
    std::snprintf(buf, sizeof buf, "text glyph 0x%02X '%c'", code, code);
  } else {
    std::snprintf(buf, sizeof buf, "text glyph 0x%02X", code);
  }
  return buf;
}

}  // namespace

std::vector<ArtViolation> validateArtSheet(std::span<const uint8_t, ART_SHEET_BYTES> sheet) {
  return SheetCheck(sheet).run();
}

std::vector<ArtViolation> validateTextFont(std::span<const uint8_t, TEXT_FONT_BYTES> font) {
  constexpr int ROWS = 16;
  std::vector<ArtViolation> found;
  // A glyph is 16 consecutive bytes, one per row, so code 0x41 starts at byte 1040.
  const auto glyphEmpty = [&](int code) {
    for (int r = 0; r < ROWS; ++r)
      if (font[size_t(code) * ROWS + size_t(r)] != 0) return false;
    return true;
  };
  for (int code = 0x21; code <= 0x7E; ++code)
    if (glyphEmpty(code))
      found.push_back({glyphName(code), -1, -1, "is empty; every printable character needs a glyph"});
  if (glyphEmpty(0x04)) found.push_back({glyphName(0x04), -1, -1, "is empty; the credits need the diamond"});
  if (glyphEmpty(0x13))
    found.push_back({glyphName(0x13), -1, -1, "is empty; the credits need the double exclamation mark"});
  for (int r = 0; r < ROWS; ++r) {
    const uint8_t bits = font[size_t(0x20) * ROWS + size_t(r)];
    if (bits != 0) {
      // Bit 7 is the leftmost pixel, so bits = 0x20 gives column 2. The loop ends because bits is
      // not zero here.
      int c = 0;
      while (!(bits & (0x80 >> c))) ++c;
      found.push_back({"text glyph 0x20 (space)", r, c, "must be blank"});
      break;
    }
  }
  return found;
}

std::string describe(const ArtViolation& v) {
  std::string s = v.picture;
  // A row or column of -1 is left out, so a fault of a whole column reads "pebbles, column 5:
  // ...".
  if (v.row >= 0) s += ", row " + std::to_string(v.row);
  if (v.column >= 0) s += ", column " + std::to_string(v.column);
  return s + ": " + v.rule;
}

}  // namespace assets
