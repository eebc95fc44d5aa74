// A table of at most 256 colours and the index of each, found by open
// addressing: for indexing whole frames quickly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class ColourIndex {
 public:
  static constexpr size_t MAX_COLOURS = 256;

  ColourIndex() { clear(); }

  // The colour's index, or -1.
  int find(uint32_t colour) const {
    for (size_t i = slot(colour);; i = (i + 1) % SLOTS) {
      if (keys_[i] == colour) return values_[i];
      if (keys_[i] == EMPTY) return -1;
    }
  }
  // Gives a colour not yet in the table the next index; false when the
  // table is full.
  bool add(uint32_t colour) {
    if (colours_.size() == MAX_COLOURS) return false;
    size_t i = slot(colour);
    while (keys_[i] != EMPTY) i = (i + 1) % SLOTS;
    keys_[i] = colour;
    values_[i] = uint8_t(colours_.size());
    colours_.push_back(colour);
    return true;
  }
  // The colours by index.
  const std::vector<uint32_t>& colours() const { return colours_; }
  void clear() {
    keys_.fill(EMPTY);
    colours_.clear();
  }

 private:
  static constexpr uint32_t EMPTY = 0xFFFFFFFF;  // no colour: colours are 0x00RRGGBB
  static constexpr size_t SLOTS = 1024;          // a quarter full at most
  static size_t slot(uint32_t colour) { return (colour * 2654435761u) >> 22; }

  std::array<uint32_t, SLOTS> keys_;
  std::array<uint8_t, SLOTS> values_{};
  std::vector<uint32_t> colours_;
};

}  // namespace host
