/*
 * Keeps a picture in a bitmap that both the program and GDI can reach, and copies it to the window
 * when Windows asks for a repaint. resize makes the bitmap, pixels gives access for writing, send
 * marks window areas as out of date, and paint copies those areas.
 */
#include "host/win32/win32_presenter.h"

#include <algorithm>

namespace host {

DibSink::DibSink() : dc_(CreateCompatibleDC(nullptr)) {}

DibSink::~DibSink() {
  // GDI does not delete a bitmap that is selected into a DC, so the DC gets its first one back
  // before.
  if (previous_ != nullptr) SelectObject(dc_, previous_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void DibSink::resize(int width, int height) {
  // A bitmap that could not be created is tried again even at the same size.
  if (width == width_ && height == height_ && bitmap_ != nullptr) return;
  if (previous_ != nullptr) SelectObject(dc_, previous_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  previous_ = nullptr;
  pixels_ = nullptr;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (width_ == 0 || height_ == 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr) return;
  pixels_ = static_cast<uint32_t*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
}

std::optional<PixelRows> DibSink::pixels() {
  if (pixels_ == nullptr) return std::nullopt;
  GdiFlush();  // GDI is done with the bitmap before it is written
  return PixelRows{pixels_, width_, height_, size_t(width_), 0, bitmap_};
}

void DibSink::send() { InvalidateRect(window_, nullptr, FALSE); }

void DibSink::send(std::span<const Rect> rects) {
  for (const Rect& r : rects) {
    // A RECT excludes its right and bottom edges: x 10 and w 30 cover columns 10 to 39.
    const RECT rect{r.x, r.y, r.x + r.w, r.y + r.h};
    InvalidateRect(window_, &rect, FALSE);
  }
}

void DibSink::paint() {
  PAINTSTRUCT ps;
  // Called even without a bitmap: BeginPaint marks the area as painted, and otherwise WM_PAINT
  // would keep coming.
  HDC target = BeginPaint(window_, &ps);
  const RECT& r = ps.rcPaint;
  if (bitmap_ != nullptr)
    BitBlt(target, r.left, r.top, r.right - r.left, r.bottom - r.top, dc_, r.left, r.top, SRCCOPY);
  EndPaint(window_, &ps);
}

}  // namespace host
