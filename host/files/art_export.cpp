/*
 * Passes each palette component through vpc::scaleDacValue into 768 bytes, 256 colours of three,
 * then returns writePng's error text for the sheet drawn with them.
 */
#include "host/files/art_export.h"

#include <algorithm>
#include <array>

#include "assets/art_sheet.h"
#include "assets/palette.h"
#include "host/files/png_file.h"
#include "platform/dac.h"

namespace host {

std::string exportArtSheet(const std::string& path) {
  std::array<uint8_t, 768> palette{};
  std::transform(assets::PALETTE.begin(), assets::PALETTE.end(), palette.begin(), vpc::scaleDacValue);
  return writePng(path, IndexedPicture{assets::SHEET_WIDTH, assets::SHEET_HEIGHT, assets::ART_SHEET, palette});
}

}  // namespace host
