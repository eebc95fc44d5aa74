// Frames into a Win32 window through GDI: scaled into a device-independent
// bitmap the size of the window's client area, the messages over them, of
// which only the changed rectangles are invalidated and copied to the window
// when it paints.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "host/live/window_controls.h"
#include "host/picture/change_rects.h"
#include "host/picture/frame_changes.h"
#include "host/picture/picture_text.h"
#include "host/picture/scaling.h"

namespace host {

class Win32Presenter {
 public:
  Win32Presenter();
  ~Win32Presenter();
  Win32Presenter(const Win32Presenter&) = delete;
  Win32Presenter& operator=(const Win32Presenter&) = delete;

  void setLook(const Look& look);
  // A new client size: the next update draws everything.
  void resize(int width, int height);
  bool needsEverything() const { return everything_; }
  // The messages over the picture from the next update on; whether they
  // differ from those before.
  bool setText(std::span<const TextBlock> blocks);
  // The 4:3 area the picture is shown in.
  Rect area() const { return area_; }
  // Takes in what changed in the frame (or all of it) and invalidates
  // those parts of `window`.
  void update(const FrameView& frame, HWND window);
  // Copies the invalid part of the bitmap to the window (WM_PAINT).
  void paint(HWND window);

 private:
  void drawAll(const FrameView& frame);
  void drawRow(const FrameView& frame, int dy);
  void redrawText(const FrameView& frame, HWND window, std::span<const RECT> changed);
  void drawText();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int clientW_ = 0, clientH_ = 0;
  int width_ = 0, height_ = 0;  // the picture's
  Rect area_;
  Look look_;
  bool everything_ = true;
  std::vector<Tap> rows_, columns_;
  // For each block's first picture column, the first window column that
  // takes from it or a later one.
  std::vector<int> blockStart_;
  ChangeRects changeRects_;
  std::vector<RECT> changed_;
  TextLayer text_;
  bool textChanged_ = false;
  std::vector<RECT> textRects_;  // where the messages are drawn
};

}  // namespace host
