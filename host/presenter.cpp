/*
 * Fits the largest centred 4:3 picture into the output: 1920x1080 gives {240, 0, 1440, 1080}.
 */
#include "host/presenter.h"

namespace host {

SDL_Rect pictureRect(int outputWidth, int outputHeight) {
  int w = outputWidth, h = outputWidth * 3 / 4;
  if (h > outputHeight) {
    h = outputHeight;
    w = outputHeight * 4 / 3;
  }
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

}  // namespace host
