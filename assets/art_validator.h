// Checks that an art sheet and a text-mode font keep every rule the show
// relies on: allowed pixel values per region, blank cells and columns, the
// blank margins that let moving sprites wipe their own trails.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "assets/art_sheet.h"

namespace assets {

inline constexpr int TEXT_FONT_BYTES = 256 * 16;

// One broken rule. row and column are the pixel inside the named picture; -1
// where the rule concerns a whole column, a whole row or the whole picture.
struct ArtViolation {
  std::string picture;
  int row = -1;
  int column = -1;
  std::string rule;
};

std::vector<ArtViolation> validateArtSheet(std::span<const uint8_t, ART_SHEET_BYTES> sheet);
std::vector<ArtViolation> validateTextFont(std::span<const uint8_t, TEXT_FONT_BYTES> font);

// "goldfish entry 0, row 5, column 1: ..." for messages.
std::string describe(const ArtViolation& violation);

}  // namespace assets
