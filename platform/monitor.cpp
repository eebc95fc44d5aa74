#include "platform/monitor.h"

#include <algorithm>
#include <cstring>

#include "platform/scan_timing.h"

namespace vpc {

void Monitor::beginFrame(uint64_t number, uint8_t mode, bool rendered, bool raw, const Dac& dac) {
  mode_ = mode;
  wantRendered_ = rendered;
  wantRaw_ = raw && mode == 0x13;
  image_.number = number;
  image_.mode = mode;
  image_.hasRendered = wantRendered_;
  image_.hasRaw = wantRaw_;
  image_.width = int(timingOf(mode).activeDots);
  image_.height = int(ScanTiming::ACTIVE_LINES);
  if (wantRaw_) image_.rawPalette = dac.entries();
  if (!wantRendered_) return;

  const size_t size = size_t(image_.width) * image_.height;
  incremental_ = lastRenderedFrame_ + 1 == int64_t(number) && lastRenderedMode_ == mode && image_.rgb.size() == size;
  lastRenderedFrame_ = int64_t(number);
  lastRenderedMode_ = mode;
  // No clearing: the scan writes every active dot that may differ before the
  // frame is handed on, and the others still hold the last frame's colours.
  image_.rgb.resize(size);
  image_.changesKnown = incremental_;
  image_.changedBlocks.fill(incremental_ ? 0 : ALL_CHANGED);

  if (mode == 0x13) {
    previousStartRgb_ = startRgb_;
    startRgb_ = dac.rgb();
    previousEvents_.swap(events_);
    events_.clear();
    previousEventNext_ = 0;
    shownRows_.resize(200 * 320);
    previousLineUncertain_ = lineUncertain_;
    lineUncertain_.fill(false);
    if (incremental_) {
      shadowRgb_ = previousStartRgb_;
      for (int i = 0; i < 256; ++i) differs_.set(size_t(i), startRgb_[i] != shadowRgb_[i]);
    }
  } else {
    const bool drawAll = !incremental_ || textChangedFrames_ > 0;
    if (textChangedFrames_ > 0) --textChangedFrames_;
    textSkipping_ = !drawAll;
  }
}

void Monitor::registersChanged() {
  textChanged();
  if (mode_ != 0x13) return;
  incremental_ = false;     // the rest of this frame
  lastRenderedFrame_ = -2;  // and the next
}

void Monitor::keepColourChange(uint64_t dot, uint8_t index, uint32_t rgb) {
  events_.push_back({dot, index, rgb});
  if (incremental_) differs_.set(index, rgb != shadowRgb_[index]);
}

void Monitor::markChanged(uint32_t y, uint32_t fromDot, uint32_t toDot) {
  if (fromDot >= toDot) return;
  const uint32_t blockDots = uint32_t(image_.width) / CHANGE_BLOCKS;
  const uint32_t first = fromDot / blockDots, last = (toDot - 1) / blockDots;
  image_.changedBlocks[y] |= ((uint64_t(2) << last) - 1) & ~((uint64_t(1) << first) - 1);
}

void Monitor::scanned(uint32_t y, uint32_t fromDot, uint32_t toDot, const uint8_t* row,
                      const std::array<uint32_t, 256>& rgb) {
  if (wantRendered_) {
    const uint64_t lineStart = uint64_t(ScanTiming::FIRST_ACTIVE_LINE + y) * MODE13_TIMING.dotsPerLine;
    uint32_t d = fromDot;
    while (d < toDot) {
      uint32_t end = toDot;
      if (incremental_) {
        // The last frame's colour changes up to this dot, beside the present ones.
        while (previousEventNext_ < previousEvents_.size() &&
               previousEvents_[previousEventNext_].dot <= lineStart + d) {
          const DacEvent& e = previousEvents_[previousEventNext_++];
          shadowRgb_[e.index] = e.rgb;
          differs_.set(e.index, rgb[e.index] != e.rgb);
        }
        if (previousEventNext_ < previousEvents_.size() && previousEvents_[previousEventNext_].dot < lineStart + toDot)
          end = uint32_t(previousEvents_[previousEventNext_].dot - lineStart);
      }
      scannedSpan(y, d, end, row, rgb.data());
      d = end;
    }
  }
  if (wantRaw_ && (y & 1) == 0) {
    // A pixel is taken as its first dot (the even one) shows it.
    const uint32_t first = (fromDot + 1) / 2, end = (toDot + 1) / 2;
    if (first < end) std::memcpy(image_.raw.data() + (y / 2) * 320 + first, row + first, end - first);
  }
}

void Monitor::scannedSpan(uint32_t y, uint32_t fromDot, uint32_t toDot, const uint8_t* row, const uint32_t* rgb) {
  const uint32_t k = y / 2;
  uint8_t* shown = shownRows_.data() + k * 320;
  uint8_t* first = firstLine_.data();
  uint32_t* out = image_.rgb.data() + size_t(y) * 640;
  const uint32_t firstPixel = fromDot / 2, endPixel = (toDot + 1) / 2, count = endPixel - firstPixel;
  if ((fromDot & 1) != 0 && row[firstPixel] != splitIndex_) lineUncertain_[y] = true;
  if ((toDot & 1) != 0) splitIndex_ = row[toDot / 2];
  PixelBits changed;
  const bool same = !rowDifferences(k, row, firstPixel, endPixel, changed);

  constexpr uint32_t BLOCK_DOTS = 640 / CHANGE_BLOCKS;  // even: a pixel's dots share a block
  if (!incremental_ || previousLineUncertain_[y]) {
    for (uint32_t d = fromDot; d < toDot; ++d) out[d] = rgb[row[d >> 1]];
    markChanged(y, fromDot, toDot);
  } else if (differs_.any()) {
    // Some colours are not the last frame's: a pixel differs if its index
    // does, or its index names such a colour.
    uint64_t blocks = 0;
    for (uint32_t d = fromDot; d < toDot; ++d) {
      const uint32_t p = d >> 1;
      if (row[p] == shown[p] && !differs_[row[p]]) continue;
      out[d] = rgb[row[p]];
      blocks |= uint64_t(1) << (d / BLOCK_DOTS);
    }
    image_.changedBlocks[y] |= blocks;
  } else if (!same) {
    // The colours are those of the last frame: only pixels with another
    // index differ.
    uint64_t blocks = 0;
    forEachPixel(changed, [&](uint32_t p) {
      const uint32_t colour = rgb[row[p]];
      if (2 * p >= fromDot && 2 * p + 2 <= toDot) {
        const uint64_t both = colour * 0x1'0000'0001u;  // the pixel's two dots in one store
        std::memcpy(out + 2 * p, &both, sizeof both);
      } else {
        out[std::max(2 * p, fromDot)] = colour;  // the span holds one of its dots
      }
      blocks |= uint64_t(1) << (2 * p / BLOCK_DOTS);
    });
    image_.changedBlocks[y] |= blocks;
  }

  if ((y & 1) == 0) {
    // The first line: kept aside only once it differs from the last frame.
    if (fromDot == 0) firstLineDiffers_ = false;
    if (!same && !firstLineDiffers_) {
      std::memcpy(first, shown, firstPixel);
      firstLineDiffers_ = true;
    }
    if (firstLineDiffers_) std::memcpy(first + firstPixel, row + firstPixel, count);
    return;
  }
  // The second line: did the first show the same?
  const bool likeFirst = firstLineDiffers_ ? !anyPixel(differingPixels(row, first, firstPixel, endPixel)) : same;
  if (!likeFirst) lineUncertain_[y - 1] = true;
  // A pixel is kept once both its dots are scanned.
  const uint32_t done = toDot / 2;
  if (!same && done > firstPixel) {
    std::memcpy(shown + firstPixel, row + firstPixel, done - firstPixel);
    rowEpoch_[k] = 0;
  }
}

bool Monitor::rowDifferences(uint32_t k, const uint8_t* row, uint32_t first, uint32_t end, PixelBits& bits) {
  if (rowEpoch_[k] != scanEpoch_) {
    if (end - first < ROW_PIXELS) {
      // Part of a row, as the beam scans it after a pause: compared alone.
      bits = differingPixels(row, shownRows_.data() + k * 320, first, end);
      return anyPixel(bits);
    }
    rowDifferences_[k] = differingPixels(row, shownRows_.data() + k * 320);
    rowDiffers_[k] = anyPixel(rowDifferences_[k]);
    rowEpoch_[k] = scanEpoch_;
  }
  if (!rowDiffers_[k]) return false;
  bits = within(rowDifferences_[k], first, end);
  return anyPixel(bits);
}

uint32_t* Monitor::textLine(uint32_t y, uint32_t fromDot, uint32_t toDot) {
  if (!wantRendered_) return nullptr;
  if (textSkipping_) {
    if (textChangedFrames_ == 0) return nullptr;  // nothing differs from the last frame
    textSkipping_ = false;
  }
  markChanged(y, fromDot, toDot);
  return image_.rgb.data() + size_t(y) * 720;
}

}  // namespace vpc
