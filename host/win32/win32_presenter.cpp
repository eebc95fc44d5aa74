#include "host/win32/win32_presenter.h"

#include <algorithm>
#include <span>

#include "host/picture/surface_rows.h"

namespace host {
namespace {

// A rectangle invalidated costs GDI about as much as copying a few hundred
// pixels more: near ones are joined up to that many.
constexpr int JOIN_WASTE_PIXELS = 512;

}  // namespace

Win32Presenter::Win32Presenter() : dc_(CreateCompatibleDC(nullptr)) {}

Win32Presenter::~Win32Presenter() {
  if (previous_ != nullptr) SelectObject(dc_, previous_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void Win32Presenter::setLook(const Look& look) {
  everything_ = everything_ || look.scaling != look_.scaling || look.scanlines != look_.scanlines;
  look_ = look;
}

void Win32Presenter::resize(int width, int height) {
  if (width == clientW_ && height == clientH_ && bitmap_ != nullptr) return;
  everything_ = true;
  if (previous_ != nullptr) SelectObject(dc_, previous_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  previous_ = nullptr;
  pixels_ = nullptr;
  clientW_ = std::max(width, 0);
  clientH_ = std::max(height, 0);
  if (clientW_ == 0 || clientH_ == 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = clientW_;
  info.bmiHeader.biHeight = -clientH_;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr) return;
  pixels_ = static_cast<uint32_t*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
}

bool Win32Presenter::setText(std::span<const TextBlock> blocks) {
  const bool changed = text_.set(blocks);
  textChanged_ = textChanged_ || changed;
  return changed;
}

void Win32Presenter::update(const FrameView& frame, HWND window) {
  if (pixels_ == nullptr) return;
  GdiFlush();  // GDI is done with the bitmap before it is written
  if (everything_ || frame.resized || frame.width != width_ || frame.height != height_) {
    drawAll(frame);
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  changed_.clear();
  changeRects_.begin();
  for (int dy = 0; dy < area_.h; ++dy) {
    const Tap& row = rows_[size_t(dy)];
    const BlockMask mask = frame.changed[size_t(row.first)] | (row.weight == 0 ? 0 : frame.changed[size_t(row.second)]);
    changeRects_.addRow(mask);
    if (mask != 0) drawRow(frame, dy);
  }
  const int blockPixels = std::max(1, area_.w / CHANGE_BLOCKS);
  for (const BlockRect& r : changeRects_.end(JOIN_WASTE_PIXELS / blockPixels)) {
    // A window column blends at most two picture columns: one either side
    // of the blocks' own columns covers them.
    const int x0 = std::max(blockStart_[size_t(r.first)] - 1, 0);
    const int x1 = std::min(blockStart_[size_t(r.end)] + 1, area_.w);
    const RECT rect{area_.x + x0, area_.y + r.top, area_.x + x1, area_.y + r.bottom};
    InvalidateRect(window, &rect, FALSE);
    changed_.push_back(rect);
  }
  redrawText(frame, window, changed_);
}

// The messages, when they changed or the picture under them did: where they
// were is drawn again from the picture, and they over it; each of those
// rectangles is invalidated.
void Win32Presenter::redrawText(const FrameView& frame, HWND window, std::span<const RECT> changed) {
  bool under = false;
  RECT common;
  for (const RECT& t : textRects_)
    for (const RECT& c : changed) under = under || IntersectRect(&common, &t, &c) != 0;
  if (!textChanged_ && !under) return;
  for (const RECT& t : textRects_) {
    for (int y = t.top; y < t.bottom; ++y) drawRow(frame, y - area_.y);
    InvalidateRect(window, &t, FALSE);
  }
  drawText();
  for (const RECT& t : textRects_) InvalidateRect(window, &t, FALSE);
}

// The messages blended over the picture in the bitmap.
void Win32Presenter::drawText() {
  textChanged_ = false;
  textRects_.clear();
  for (const TextImage& image : text_.images(area_, textScaleForWindow(clientW_, clientH_))) {
    const Rect& w = image.where;
    if (w.x < area_.x || w.y < area_.y || w.x + w.w > area_.x + area_.w || w.y + w.h > area_.y + area_.h) continue;
    textRects_.push_back({w.x, w.y, w.x + w.w, w.y + w.h});
    for (int y = 0; y < w.h; ++y) {
      uint32_t* out = pixels_ + size_t(w.y + y) * size_t(clientW_) + size_t(w.x);
      const uint32_t* in = image.argb.data() + size_t(y) * size_t(w.w);
      for (int x = 0; x < w.w; ++x) out[x] = blendOver(in[x], out[x]);
    }
  }
}

void Win32Presenter::drawAll(const FrameView& frame) {
  everything_ = false;
  width_ = frame.width;
  height_ = frame.height;
  std::fill(pixels_, pixels_ + size_t(clientW_) * size_t(clientH_), 0u);
  textRects_.clear();
  area_ = pictureArea(look_.scaling, width_, height_, clientW_, clientH_);
  if (width_ <= 0 || area_.w <= 0 || area_.h <= 0) return;
  rows_ = scaleTaps(look_.scaling, height_, area_.h);
  columns_ = scaleTaps(look_.scaling, width_, area_.w);
  const int blockWidth = width_ / CHANGE_BLOCKS;
  blockStart_.assign(CHANGE_BLOCKS + 1, area_.w);
  for (int b = 0, dx = 0; b < CHANGE_BLOCKS; ++b) {
    while (dx < area_.w && columns_[size_t(dx)].first < b * blockWidth) ++dx;
    blockStart_[size_t(b)] = dx;
  }
  for (int dy = 0; dy < area_.h; ++dy) drawRow(frame, dy);
  drawText();
}

void Win32Presenter::drawRow(const FrameView& frame, int dy) {
  const Tap& row = rows_[size_t(dy)];
  const std::span<const uint32_t> a = frame.rgb.subspan(size_t(row.first) * size_t(width_), size_t(width_));
  const std::span<const uint32_t> b = frame.rgb.subspan(size_t(row.second) * size_t(width_), size_t(width_));
  const std::span<uint32_t> out(pixels_ + size_t(area_.y + dy) * size_t(clientW_) + size_t(area_.x), size_t(area_.w));
  blendRow(a, b, row.weight, columns_, 0, out, 0, area_.w);
  if (look_.scanlines && dy % 2 == 1) darkenRow(out, 0, 0, area_.w);
}

void Win32Presenter::paint(HWND window) {
  PAINTSTRUCT ps;
  HDC target = BeginPaint(window, &ps);
  const RECT& r = ps.rcPaint;
  if (bitmap_ != nullptr)
    BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, dc_, r.left, r.top, SRCCOPY);
  EndPaint(window, &ps);
}

}  // namespace host
