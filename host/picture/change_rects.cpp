#include "host/picture/change_rects.h"

#include <algorithm>

namespace host {
namespace {

int area(const BlockRect& r) { return (r.end - r.first) * (r.bottom - r.top); }

BlockRect around(const BlockRect& a, const BlockRect& b) {
  return {std::min(a.first, b.first), std::max(a.end, b.end), std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

// How many of the rectangles before one, in order from the top, it may join.
constexpr size_t NEAR = 12;

}  // namespace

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

const std::vector<BlockRect>& ChangeRects::end(int maxWaste) {
  for (const BlockRect& r : open_) close(r);
  open_.clear();
  if (maxWaste > 0) join(maxWaste);
  return done_;
}

void ChangeRects::join(int maxWaste) {
  std::sort(done_.begin(), done_.end(), [](const BlockRect& a, const BlockRect& b) {
    return a.top < b.top || (a.top == b.top && a.first < b.first);
  });
  joined_.clear();
  for (BlockRect r : done_) {
    // Joined with one before, the rectangle may reach another.
    for (bool again = true; again;) {
      again = false;
      for (size_t i = joined_.size(); i-- > (joined_.size() > NEAR ? joined_.size() - NEAR : 0);) {
        const BlockRect both = around(joined_[i], r);
        if (area(both) - area(joined_[i]) - area(r) > maxWaste) continue;
        r = both;
        joined_.erase(joined_.begin() + std::ptrdiff_t(i));
        again = true;
        break;
      }
    }
    joined_.push_back(r);
  }
  done_.swap(joined_);
}

}  // namespace host
