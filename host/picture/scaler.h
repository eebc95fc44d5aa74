// Scales a displayed picture to a 4:3 picture of another size by area
// averaging: each output pixel is the mean of the input area it covers, which
// keeps the pixels sharp at sizes that are no integer multiple.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host {

class Scaler {
 public:
  Scaler(int inWidth, int inHeight, int outWidth, int outHeight);

  int inWidth() const { return inWidth_; }
  int inHeight() const { return inHeight_; }
  int outWidth() const { return outWidth_; }
  int outHeight() const { return outHeight_; }

  // 0x00RRGGBB words in; packed 8-bit RGB out (outWidth * outHeight * 3).
  void scale(std::span<const uint32_t> in, std::span<uint8_t> out);
  // The same, 0x00RRGGBB words out.
  void scale(std::span<const uint32_t> in, std::span<uint32_t> out);

 private:
  // The input pixels an output pixel covers, with their shares.
  struct Taps {
    uint32_t first = 0;  // into taps_
    uint32_t count = 0;
  };
  struct Tap {
    int index;
    uint32_t weight;  // of 256
  };
  std::vector<Taps> taps(int in, int out);
  void scaleRows(std::span<const uint32_t> in);
  void blendRow(int y, uint8_t* out);

  int inWidth_, inHeight_, outWidth_, outHeight_;
  std::vector<Tap> taps_;
  std::vector<Taps> columns_, rows_;
  std::vector<uint8_t> wide_;  // every input row scaled to the output width, RGB
};

}  // namespace host
