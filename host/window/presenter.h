// How frames reach the window, whichever way they are drawn.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>

#include "host/picture/frame_changes.h"
#include "host/picture/picture_text.h"
#include "host/picture/scaling.h"
#include "host/window/window_pixels.h"

namespace host {

// Draws frames into the window, in two steps: `update` takes in the
// picture while the machine waits, so it must be quick; `present` then shows
// it, however long the display takes.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual const char* name() const = 0;
  // Takes in what changed in the frame, or all of it; false on failure.
  virtual bool update(const FrameView& frame, bool everything) = 0;
  // Whether the next update must take in everything (a new window size).
  virtual bool needsEverything() const = 0;
  // Shows the picture taken in last, again after an expose.
  virtual void present() = 0;
  // Whether present waits for the display's refresh.
  virtual bool waitsForDisplay() const = 0;
  // Draws from now on this way; the next update may need everything.
  virtual void setLook(const Look& look) = 0;
  // The host's messages over the picture from now on (never in the frame
  // itself); whether they differ from those before, so that the next
  // update must take the picture in to draw them.
  virtual bool setText(std::span<const TextBlock> blocks) = 0;
};

// On a GPU, through this renderer (which it then owns): the frame is a
// texture, enlarged by whole pixels and then smoothed down to the window,
// which keeps the pixels sharp at any size.
std::unique_ptr<Presenter> gpuPresenter(SDL_Renderer* renderer);

// Without a GPU: the frame is scaled (as the look's scaling says) straight
// into the window's own pixels, and only the rows that changed are scaled
// and sent to the display.
std::unique_ptr<Presenter> surfacePresenter(SDL_Window* window);
// The same into these pixels.
std::unique_ptr<Presenter> surfacePresenter(std::unique_ptr<WindowPixels> pixels);

}  // namespace host
