// A Win32 window's pixels for the presenter: a device-independent bitmap
// the size of the window's client area, of which the rectangles sent are
// invalidated and copied to the window when it paints.
#pragma once

#include <windows.h>

#include <optional>
#include <span>

#include "host/picture/software_presenter.h"

namespace host {

class DibSink : public PixelSink {
 public:
  DibSink();
  ~DibSink() override;
  DibSink(const DibSink&) = delete;
  DibSink& operator=(const DibSink&) = delete;

  // The window the pixels are sent to.
  void setWindow(HWND window) { window_ = window; }
  // A new client size: new pixels, drawn whole by the next update.
  void resize(int width, int height);
  // Copies the invalid part of the bitmap to the window (WM_PAINT).
  void paint();

  std::optional<PixelRows> pixels() override;
  void send() override;
  void send(std::span<const Rect> rects) override;

 private:
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace host
