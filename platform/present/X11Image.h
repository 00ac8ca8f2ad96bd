// A top-level window's picture in memory the X server maps as well: a
// memory file passed over the connection (MIT-SHM 1.2), which the server
// maps with a few faults for the whole picture instead of one for every
// 4 KB page of a SysV segment. The picture is drawn on in place and parts of
// it are put in the window; the server reads them while the program goes on,
// and the next drawing waits until it has. Where the server maps no memory
// of ours, the picture is the program's alone and a part put is sent over
// the connection.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/gdi/Surface.h"

struct _XDisplay;

namespace present {

class X11Image {
 public:
  // A picture for `window` shared with the server where it can map a memory
  // file passed to it (MIT-SHM 1.2, not a remote display), else one sent
  // over the connection. Null where the window's pixels are not 32-bit
  // 0x00RRGGBB words, or the size is beyond the server's 16 bits.
  static std::unique_ptr<X11Image> Create(_XDisplay* display, unsigned long window, int width, int height);
  // Whether the display's default visual takes such pictures.
  static bool DisplayTakesRgb32(_XDisplay* display);
  ~X11Image();
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;

  int width() const { return pixels_->Width(); }
  int height() const { return pixels_->Height(); }
  bool shared() const;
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
