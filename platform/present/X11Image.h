// A top-level window's picture in memory the X server maps as well: a
// memory file passed over the connection (MIT-SHM 1.2), which the server
// maps with a few faults for the whole picture instead of one for every
// 4 KB page of a SysV segment. The picture is drawn on in place and parts of
// it are put in the window; the server reads them while the program goes on,
// and the next drawing waits until it has.
#pragma once

#include <SDL2/SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gdi/Surface.h"

namespace present {

class X11Image {
 public:
  // Null where the window is not shown through X, the server cannot map a
  // memory file passed to it (no MIT-SHM 1.2, a remote display) or its
  // pixels are not 32-bit 0x00RRGGBB words: SDL's window surface serves then.
  static std::unique_ptr<X11Image> Create(SDL_Window* window, int width, int height);
  ~X11Image();
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  int width() const { return pixels_->Width(); }
  int height() const { return pixels_->Height(); }
  // The picture to draw on, once the server has read what was last put.
  gdi::Surface& pixels();
  // Puts `area` of the picture, or each of `areas`, in the window.
  void put(const win32::RECT& area) { put(std::vector<win32::RECT>{area}); }
  void put(const std::vector<win32::RECT>& areas);
  // Waits until the server has read what was last put.
  void finish();

  struct Parts;

 private:
  explicit X11Image(std::unique_ptr<Parts> parts, std::shared_ptr<gdi::Surface> pixels);
  std::unique_ptr<Parts> parts_;
  std::shared_ptr<gdi::Surface> pixels_;
};

}  // namespace present
