#include "host/picture/software_presenter.h"

#include <algorithm>

namespace host {
namespace {

// A rectangle sent to the display costs it and us about as much as copying
// a few hundred pixels more: near ones are joined up to that many.
constexpr int JOIN_WASTE_PIXELS = 512;

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool within(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The blocks changed in the picture rows a window row is made of.
BlockMask changedBlocks(const FrameView& frame, const Tap& row) {
  const BlockMask first = frame.changed[size_t(row.first)];
  return row.weight == 0 ? first : first | frame.changed[size_t(row.second)];
}

}  // namespace

void SoftwarePresenter::setLook(const Look& look) {
  lookChanged_ = lookChanged_ || look.scaling != look_.scaling || look.scanlines != look_.scanlines;
  look_ = look;
}

bool SoftwarePresenter::setText(std::span<const TextBlock> blocks) {
  const bool changed = text_.set(blocks);
  textChanged_ = textChanged_ || changed;
  return changed;
}

bool SoftwarePresenter::needsEverything() const {
  const std::optional<PixelRows> out = sink_->pixels();
  return lookChanged_ || !out || out->owner != drawn_ || out->width != drawnW_ || out->height != drawnH_;
}

bool SoftwarePresenter::update(const FrameView& frame, bool everything) {
  const std::optional<PixelRows> out = sink_->pixels();
  if (!out) return false;
  frame_ = &frame;
  sharpColumns_.newPicture();
  if (everything || lookChanged_ || out->owner != drawn_ || out->width != drawnW_ || out->height != drawnH_ ||
      frame.width != width_ || frame.height != height_ || frame.resized) {
    drawAll(*out);
    frame_ = nullptr;
    return true;
  }
  // Each run of changed blocks goes to the display as a rectangle, with the
  // same run in the rows below, and near rectangles as one: the display
  // copies little more than what changed, in few requests.
  const int bw = width_ / CHANGE_BLOCKS;
  all_ = false;
  changeRects_.begin();
  for (int dy = 0; dy < dst_.h; ++dy) {
    const BlockMask mask = changedBlocks(frame, rows_[size_t(dy)]);
    changeRects_.addRow(mask);
    forEachRun(mask, [&](int first, int end) {
      drawRow(*out, dy, spans_.startOf[size_t(first) * size_t(bw)], spans_.endOf[size_t(end) * size_t(bw)]);
    });
  }
  const int blockPixels = std::max(1, dst_.w / CHANGE_BLOCKS);
  for (const BlockRect& r : changeRects_.end(JOIN_WASTE_PIXELS / blockPixels)) {
    const int x0 = spans_.startOf[size_t(r.first) * size_t(bw)], x1 = spans_.endOf[size_t(r.end) * size_t(bw)];
    if (x1 > x0) rects_.push_back({dst_.x + x0, dst_.y + r.top, x1 - x0, r.bottom - r.top});
  }
  redrawText(*out);
  finishRows();
  frame_ = nullptr;
  return true;
}

void SoftwarePresenter::present() {
  if (all_) {
    sink_->send();
  } else if (!rects_.empty()) {
    sink_->send(rects_);
  }
  rects_.clear();
  all_ = true;  // what an expose needs
}

// The messages over the picture, when they changed or the picture under
// them did: where they were is drawn again from the picture, and they over
// it; each of those rectangles is sent.
void SoftwarePresenter::redrawText(const PixelRows& out) {
  bool under = false;
  for (const Rect& t : textRects_)
    for (const Rect& changed : rects_) under = under || overlap(t, changed);
  if (!textChanged_ && !under) return;
  for (const Rect& r : textRects_) {
    for (int y = r.y; y < r.y + r.h; ++y) drawRow(out, y - dst_.y, r.x - dst_.x, r.x + r.w - dst_.x);
    rects_.push_back(r);
  }
  textRects_.clear();
  finishRows();
  drawText(out);
  rects_.insert(rects_.end(), textRects_.begin(), textRects_.end());
}

// The messages blended over what the pixels show.
void SoftwarePresenter::drawText(const PixelRows& out) {
  textChanged_ = false;
  for (const TextImage& image : text_.images(dst_, textScaleForWindow(out.width, out.height))) {
    const Rect& w = image.where;
    if (!within(w, dst_)) continue;
    textRects_.push_back(w);
    for (int y = 0; y < w.h; ++y) {
      const std::span<uint32_t> px = out.row(w.y + y).subspan(size_t(w.x), size_t(w.w));
      const uint32_t* in = image.argb.data() + size_t(y) * size_t(w.w);
      for (int x = 0; x < w.w; ++x) px[size_t(x)] = blendOver(in[x], px[size_t(x)]) | out.alpha;
    }
  }
}

void SoftwarePresenter::drawAll(const PixelRows& out) {
  drawn_ = out.owner;
  drawnW_ = out.width;
  drawnH_ = out.height;
  lookChanged_ = false;
  width_ = frame_->width;
  height_ = frame_->height;
  dst_ = pictureArea(look_.scaling, width_, height_, out.width, out.height);
  all_ = true;
  rects_.clear();
  for (int y = 0; y < out.height; ++y) std::fill(out.row(y).begin(), out.row(y).end(), out.alpha);  // black
  textRects_.clear();
  if (width_ <= 0 || dst_.w <= 0 || dst_.h <= 0) return;
  // The picture rows and columns of each window row and column, and the
  // window columns that take from each picture column.
  rows_ = scaleTaps(look_.scaling, height_, dst_.h);
  columns_ = scaleTaps(look_.scaling, width_, dst_.w);
  spans_ = columnSpans(columns_, width_);
  sharpColumns_ = SharpColumns(columns_, width_);
  columnOf_.resize(columns_.size());
  plainColumns_ = true;
  bool doubled = dst_.w == 2 * width_;
  for (size_t x = 0; x < columns_.size(); ++x) {
    columnOf_[x] = columns_[x].first;
    plainColumns_ = plainColumns_ && columns_[x].weight == 0;
    doubled = doubled && columns_[x].first == int(x / 2);
  }
  // Where each window column is its picture column, or each picture column
  // is two, the rows need no table.
  if (plainColumns_ && dst_.w == width_) {
    columnMap_ = {{}, 1};
  } else if (plainColumns_ && doubled) {
    columnMap_ = {{}, 2};
  } else {
    columnMap_ = {columnOf_, 1};
  }
  for (int dy = 0; dy < dst_.h; ++dy) drawRow(out, dy, 0, dst_.w);
  finishRows();
  drawText(out);
}

// Window columns [x0, x1) of picture row dy.
void SoftwarePresenter::drawRow(const PixelRows& out, int dy, int x0, int x1) {
  const Tap& row = rows_[size_t(dy)];
  const std::span<const uint32_t> a = frame_->rgb.subspan(size_t(row.first) * size_t(width_), size_t(width_));
  const std::span<const uint32_t> b = frame_->rgb.subspan(size_t(row.second) * size_t(width_), size_t(width_));
  const bool dark = look_.scanlines && dy % 2 == 1;
  const std::span<uint32_t> px = out.row(dst_.y + dy).subspan(size_t(dst_.x), size_t(dst_.w));
  if (plainColumns_ && !dark) {
    if (row.weight == 0) {
      copyRow(a, columnMap_, out.alpha, px, x0, x1);
    } else {
      mixRows(a, b, row.weight, columnMap_, out.alpha, px, x0, x1);
    }
    return;
  }
  if (look_.scaling == Scaling::sharp) {
    sharpColumns_.blend(a, b, row.weight, out.alpha, px, x0, x1);
  } else {
    blendRow(a, b, row.weight, columns_, out.alpha, px, x0, x1);
  }
  if (dark) darkenRow(px, out.alpha, x0, x1);
}

}  // namespace host
