// The raw peer's window: a read-back frame put into an X window through SDL's
// window surface.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace bench {

class RawWindow {
 public:
  RawWindow(int x, int y, int width, int height) : width_(width), height_(height) {
    window_ = SDL_CreateWindow("raw", x, y, width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
  }
  ~RawWindow() {
    if (window_) SDL_DestroyWindow(window_);
  }
  RawWindow(const RawWindow&) = delete;
  RawWindow& operator=(const RawWindow&) = delete;
  bool Valid() const { return window_ != nullptr; }
  // `pixels`: width x height, 32 bits a pixel.
  void Show(std::vector<uint32_t>& pixels) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width_, height_, 32, width_ * 4,
                                                          SDL_PIXELFORMAT_RGB888);
    if (!src || !target) {
      if (src) SDL_FreeSurface(src);
      return;
    }
    SDL_BlitSurface(src, nullptr, target, nullptr);
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurface(window_);
  }

 private:
  int width_, height_;
  SDL_Window* window_ = nullptr;
};

}  // namespace bench
