#include "host/change_rects.h"

namespace host {

void ChangeRects::begin() {
  row_ = 0;
  last_ = 0;
  open_.clear();
  done_.clear();
}

void ChangeRects::close(BlockRect r) {
  r.bottom = row_;
  done_.push_back(r);
}

void ChangeRects::addRow(BlockMask changed) {
  if (changed == last_) {  // each open rectangle goes on, or there are none
    ++row_;
    return;
  }
  last_ = changed;
  // Runs and open rectangles are both in order and apart, so one pass pairs them.
  next_.clear();
  size_t i = 0;
  forEachRun(changed, [&](int first, int end) {
    for (; i < open_.size() && open_[i].first < first; ++i) close(open_[i]);
    if (i < open_.size() && open_[i].first == first) {
      if (open_[i].end == end) {
        next_.push_back(open_[i++]);
        return;
      }
      close(open_[i++]);
    }
    next_.push_back({first, end, row_, row_});
  });
  for (; i < open_.size(); ++i) close(open_[i]);
  open_.swap(next_);
  ++row_;
}

const std::vector<BlockRect>& ChangeRects::end() {
  for (const BlockRect& r : open_) close(r);
  open_.clear();
  return done_;
}

}  // namespace host
