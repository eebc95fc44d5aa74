// The VGA's colour table: 256 entries of 6-bit red, green and blue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vpc {

// A 6-bit colour value as 8 bits: the top bits repeat in the low ones.
constexpr uint8_t scaleDacValue(uint8_t sixBit) { return uint8_t((sixBit << 2) | (sixBit >> 4)); }

class Dac {
 public:
  void setWriteIndex(uint8_t index) {
    index_ = index;
    component_ = 0;
  }
  // One value to port 0x3C9. The entry changes when its third value arrives;
  // the index then moves on to the next entry. Returns the entry that changed,
  // or -1.
  // Inline: the raster ticks write six values 45 times a frame.
  int writeData(uint8_t value) {
    latch_[component_] = uint8_t(value & 0x3F);
    if (++component_ < 3) return -1;
    component_ = 0;
    const uint8_t entry = index_++;
    setEntry(entry, latch_[0], latch_[1], latch_[2]);
    return entry;
  }
  // Values to port 0x3C9 one after another, as writeData takes them. True
  // when an entry changed. Whole entries go in at once.
  bool writeValues(std::span<const uint8_t> values) {
    bool changed = false;
    size_t i = 0;
    for (; i < values.size() && component_ != 0; ++i) changed |= writeData(values[i]) >= 0;
    // At the start of an entry nothing in the latch is read again, so whole
    // entries go straight in.
    for (; i + 3 <= values.size(); i += 3) {
      setEntry(index_++, values[i], values[i + 1], values[i + 2]);
      changed = true;
    }
    for (; i < values.size(); ++i) writeData(values[i]);  // fewer than three: no entry completes
    return changed;
  }
  // Port 0x3C8 with `startIndex`, then `values` to port 0x3C9: what
  // setWriteIndex and writeValues do, with whole entries going in at once.
  // True when an entry changed.
  bool writeBlock(uint8_t startIndex, std::span<const uint8_t> values) {
    if (values.size() != 3) return writeEntries(startIndex, values);
    // One entry, as the raster ticks write them: inline.
    setEntry(startIndex, values[0], values[1], values[2]);
    index_ = uint8_t(startIndex + 1);
    component_ = 0;
    return true;
  }
  void setEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    rgb_[index] = SCALED[0][r] | SCALED[1][g] | SCALED[2][b];
  }
  // The next value written completes an entry.
  bool nextValueCompletes() const { return component_ == 2; }

  // The 6-bit values, red, green and blue of each entry, as they stand now:
  // worked out from rgb(), where a scaled value shifted right by two is its
  // six bits again.
  std::array<uint8_t, 768> entries() const {
    std::array<uint8_t, 768> e{};
    for (size_t i = 0; i < 256; ++i)
      for (size_t c = 0; c < 3; ++c) e[3 * i + c] = uint8_t(rgb_[i] >> (18 - 8 * c) & 0x3F);
    return e;
  }
  // 0x00RRGGBB, each 6-bit value scaled to 8 bits.
  const std::array<uint32_t, 256>& rgb() const { return rgb_; }

 private:
  [[gnu::noinline]] bool writeEntries(uint8_t startIndex, std::span<const uint8_t> values) {
    const size_t entries = values.size() / 3;
    const uint8_t* v = values.data();
    for (size_t k = 0; k < entries; ++k, v += 3) setEntry(uint8_t(startIndex + k), v[0], v[1], v[2]);
    index_ = uint8_t(startIndex + entries);
    component_ = uint8_t(values.size() - 3 * entries);
    for (uint8_t c = 0; c < component_; ++c) latch_[c] = uint8_t(v[c] & 0x3F);
    return entries > 0;
  }

  // Any byte written as red, green and blue: the 8-bit value of its low six
  // bits, in its place in 0x00RRGGBB.
  static constexpr std::array<std::array<uint32_t, 256>, 3> SCALED = [] {
    std::array<std::array<uint32_t, 256>, 3> t{};
    for (int v = 0; v < 256; ++v)
      for (int c = 0; c < 3; ++c) t[size_t(c)][size_t(v)] = uint32_t(scaleDacValue(uint8_t(v & 0x3F))) << (16 - 8 * c);
    return t;
  }();

  std::array<uint32_t, 256> rgb_{};
  std::array<uint8_t, 3> latch_{};
  uint8_t index_ = 0;
  uint8_t component_ = 0;
};

}  // namespace vpc
