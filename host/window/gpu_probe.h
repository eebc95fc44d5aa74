// Whether the window can draw on a GPU: a renderer that does, or none.
#pragma once

#include <SDL.h>

namespace host {

// A renderer on the GPU for the window, with vsync; null when there is no
// GPU or the only renderer draws on the CPU (which costs more than scaling
// into the window's surface directly). A renderer asked for by name
// (SDL_RENDER_DRIVER) is taken as it is.
SDL_Renderer* gpuRenderer(SDL_Window* window);

}  // namespace host
