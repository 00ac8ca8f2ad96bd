/*
 * Draws a windowless shape and copies its design. shape_ picks the outline: 2 and 3 draw an
 * ellipse, 4 and 5 a polygon with cut corners, and any other value a rectangle. 1, 3 and 5 are
 * first fitted to a centred square. An opaque back is painted first with no pen; then the border
 * pen and the fill brush, mapped from the style numbers, draw the same outline over it. The DC's
 * state is saved around the drawing and restored before the GDI objects made here are deleted.
 */
#include "platform/forms/Shape.h"

#include <algorithm>

#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

namespace {

int PenStyle(int16_t borderStyle) {
  switch (borderStyle) {
    case 0: return gdi::PS_NULL;
    case 2: return gdi::PS_DASH;
    case 3: return gdi::PS_DOT;
    case 4: return gdi::PS_DASHDOT;
    case 5: return gdi::PS_DASHDOTDOT;
    case 6: return gdi::PS_INSIDEFRAME;
    default: return gdi::PS_SOLID;
  }
}

HBRUSH Brush(int16_t fillStyle, COLORREF c) {
  static constexpr int kHatch[] = {gdi::HS_HORIZONTAL, gdi::HS_VERTICAL, gdi::HS_BDIAGONAL,
                                   gdi::HS_FDIAGONAL,  gdi::HS_CROSS,    gdi::HS_DIAGCROSS};
  // Fill style 0 is solid and 2 to 7 pick a hatch. Any other value gives no brush, so draw() uses
  // the null brush and leaves the inside unpainted.
  if (fillStyle == 0) return gdi::CreateSolidBrush(c);
  if (fillStyle >= 2 && fillStyle <= 7) return gdi::CreateHatchBrush(kHatch[fillStyle - 2], c);
  return 0;
}

}  // namespace

void Shape::PaintWindowless(HDC dc) {
  RECT r = PixelRect();
  // Squares and circles take the smaller side, centred.
  if (shape_ == 1 || shape_ == 3 || shape_ == 5) {
    // Example: a 100x60 rectangle at the origin becomes the square (20, 0, 80, 60).
    const int side = std::min(r.width(), r.height());
    const int x = r.left + (r.width() - side) / 2, y = r.top + (r.height() - side) / 2;
    r = RECT{x, y, x + side, y + side};
  }
  const int saved = gdi::SaveDC(dc);
  auto draw = [&](HPEN pen, HBRUSH brush) {
    gdi::SelectObject(dc, pen ? pen : gdi::GetStockObject(gdi::NULL_PEN));
    gdi::SelectObject(dc, brush ? brush : gdi::GetStockObject(gdi::NULL_BRUSH));
    if (shape_ == 2 || shape_ == 3) {
      gdi::Ellipse(dc, r.left, r.top, r.right, r.bottom);
    } else if (shape_ == 4 || shape_ == 5) {
      // Rounded corners as a polygon with cut corners of a sixth of the side.
      const int k = std::max<int>(1, std::min(r.width(), r.height()) / 6);
      // Example: with a smaller side of 60, k is 10, so each corner is cut 10 pixels along both
      // edges.
      const POINT pts[] = {{r.left + k, r.top},          {r.right - 1 - k, r.top},    {r.right - 1, r.top + k},
                           {r.right - 1, r.bottom - 1 - k}, {r.right - 1 - k, r.bottom - 1}, {r.left + k, r.bottom - 1},
                           {r.left, r.bottom - 1 - k},   {r.left, r.top + k}};
      gdi::Polygon(dc, pts, 8);
    } else {
      gdi::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
  };
  // Back style 1 fills the outline in the back colour before the border and fill are drawn over
  // it.
  if (backStyle_ == 1) {
    HBRUSH b = gdi::CreateSolidBrush(TranslateColor(backColor_));
    draw(0, b);
    // The back brush is deselected before it is deleted, so the DC never holds a deleted brush.
    gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
    gdi::DeleteObject(b);
  }
  // Border style 0 makes no pen, and draw() then uses the null pen.
  HPEN pen = borderStyle_ ? gdi::CreatePen(PenStyle(borderStyle_), borderWidth_, TranslateColor(borderColor_)) : 0;
  HBRUSH fill = Brush(fillStyle_, TranslateColor(fillColor_));
  draw(pen, fill);
  // RestoreDC puts back the objects selected before SaveDC, which frees the pen and the fill for
  // deletion.
  gdi::RestoreDC(dc, saved);
  if (pen) gdi::DeleteObject(pen);
  if (fill) gdi::DeleteObject(fill);
}

void Shape::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const Shape*>(&from)) {
    shape_ = o->shape_;
    backStyle_ = o->backStyle_;
    backColor_ = o->backColor_;
    borderColor_ = o->borderColor_;
    borderStyle_ = o->borderStyle_;
    borderWidth_ = o->borderWidth_;
    fillColor_ = o->fillColor_;
    fillStyle_ = o->fillStyle_;
  }
}

}  // namespace forms
