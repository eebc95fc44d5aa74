#include "host/window/gpu_probe.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace host {
namespace {

// Whether the machine has a graphics device a GPU renderer could use; making
// a renderer only to find it draws on the CPU costs a noticeable part of a
// second at start-up.
bool mayHaveGpu() {
#ifdef __linux__
  std::error_code e;
  for (const char* device : {"/dev/dri", "/dev/nvidiactl"})
    if (std::filesystem::exists(device, e)) return true;
  return false;
#else
  return true;
#endif
}

// Mesa's software rasterisers draw on the CPU, at a far higher cost than
// scaling into the window's surface directly.
bool drawsOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const std::string name = info.name != nullptr ? info.name : "";
  if (name == "software") return true;
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString != nullptr ? getString(GL_RENDERER_NAME) : nullptr;
  if (text == nullptr) return false;
  const std::string gl = reinterpret_cast<const char*>(text);
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (gl.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

SDL_Renderer* gpuRenderer(SDL_Window* window) {
  const bool named = std::getenv("SDL_RENDER_DRIVER") != nullptr;
  if (!named && !mayHaveGpu()) return nullptr;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer != nullptr && !named && drawsOnCpu(renderer)) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return renderer;
}

}  // namespace host
