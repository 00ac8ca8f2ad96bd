// Pixel runs on a DC's surface: clipping, brushes and the ROP2. Shapes reduce
// to runs of device pixels, so every shape is clipped and combined once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/DeviceContext.h"

namespace gdi {

// What a run is painted with: one colour, or a brush whose colour depends on
// the pixel (hatch backgrounds may be left alone).
struct Ink {
  enum class Kind { None, Color, Brush };
  Kind kind = Kind::None;
  uint32_t rgb = 0;
  const BrushObject* brush = nullptr;
  uint32_t bkRgb = 0;
  bool opaqueBk = true;
  POINT brushOrg{};  // surface coordinates of the brush's (0, 0)

  static Ink Color(uint32_t rgb) {
    Ink i;
    i.kind = Kind::Color;
    i.rgb = rgb;
    return i;
  }
};

// The ink of the DC's current brush, or Kind::None for a null brush.
Ink BrushInk(const DeviceContext& dc, const BrushObject* brush);
// The colour of a brush at a surface pixel; false where a transparent hatch
// background leaves the pixel alone.
bool BrushPixel(const Ink& ink, int x, int y, uint32_t* out);

class Painter {
 public:
  // rop2 0 means a plain copy (FillRect and friends).
  Painter(DeviceContext& dc, int rop2);
  ~Painter() { Done(); }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  bool Valid() const { return surface_ != nullptr; }
  Surface* Target() const { return surface_; }
  const Region& Clip() const { return clip_; }
  POINT Origin() const { return origin_; }

  // Paints device pixels [x0, x1) of row y.
  void Run(int y, int x0, int x1, const Ink& ink);
  void Pixel(int x, int y, const Ink& ink) { Run(y, x, x + 1, ink); }
  // Paints the device rectangle r (right and bottom excluded); only the rows
  // that can be clipped in are visited.
  void Box(const RECT& r, const Ink& ink);
  // Blends the colour over n pixels of row y from column x by coverage.
  void Coverage(int y, int x, const uint8_t* coverage, int n, uint32_t rgb);
  // Narrows the clip to a device rectangle.
  void Restrict(const RECT& r);
  // The clip bounds in device coordinates, widened by margin.
  RECT Reach(int margin) const;

  // Marks the surface changed when anything was drawn.
  void Done();

 private:
  Surface* surface_;
  Region clip_;
  POINT origin_;
  int rop2_;
  std::vector<uint32_t> row_;
  bool touched_ = false;
  RECT touchedArea_{};  // surface coordinates
  void Touched(int y, int x0, int x1);
};

}  // namespace gdi
