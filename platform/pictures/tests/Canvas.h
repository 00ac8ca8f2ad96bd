// A memory DC on a bitmap of its own, filled with one colour: the drawing
// target of the picture tests and the playback fuzz target.
#pragma once

#include "platform/gdi/Gdi.h"

namespace fixtures {

class Canvas {
 public:
  Canvas(int w, int h, win32::COLORREF fill = win32::RGB(255, 255, 255))
      : dc_(gdi::CreateCompatibleDC(0)), bmp_(gdi::CreateCompatibleBitmap(dc_, w, h)) {
    old_ = gdi::SelectObject(dc_, bmp_);
    win32::RECT r{0, 0, w, h};
    win32::HBRUSH b = gdi::CreateSolidBrush(fill);
    gdi::FillRect(dc_, &r, b);
    gdi::DeleteObject(b);
  }
  ~Canvas() {
    gdi::SelectObject(dc_, old_);
    gdi::DeleteObject(bmp_);
    gdi::DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  win32::HDC dc() const { return dc_; }
  win32::COLORREF at(int x, int y) const { return gdi::GetPixel(dc_, x, y); }

 private:
  win32::HDC dc_;
  win32::HBITMAP bmp_;
  win32::HGDIOBJ old_;
};

}  // namespace fixtures
