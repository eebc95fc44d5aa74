// Whether a window's pixels are ones the presenters can write: colours
// stored as they are (TrueColor), 15 bits a pixel or more.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

// Empty when the window can be drawn in; else what its display shows,
// for one line ("the X visual of window 0x20 is 8-bit PseudoColor").
std::string undrawableVisual(SDL_Window* window);

}  // namespace host
