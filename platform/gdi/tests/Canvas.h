// A memory DC over a white bitmap, with helpers to read pixels back as
// characters so that expected shapes can be written as small pictures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace gdi::testing {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);

class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = kWhite) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(0);
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Fill(COLORREF c) {
    auto s = GetBitmapSurface(bitmap_);
    s->Clear(c);
  }
  COLORREF At(int x, int y) const { return GetBitmapSurface(bitmap_)->GetPixel(x, y); }

  // Rows of the picture: '#' for ink, '.' for paper, '?' for anything else.
  std::vector<std::string> Picture(COLORREF ink = kBlack, COLORREF paper = kWhite) const {
    std::vector<std::string> rows;
    for (int y = 0; y < height_; ++y) {
      std::string row;
      for (int x = 0; x < width_; ++x) {
        const COLORREF c = At(x, y);
        row.push_back(c == ink ? '#' : c == paper ? '.' : '?');
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  int width_, height_;
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ old_ = 0;
};

// Selects an object for the lifetime of the guard and deletes it afterwards.
class Use {
 public:
  Use(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Use() {
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_, old_;
};

}  // namespace gdi::testing
