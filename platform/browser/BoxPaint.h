// What the layout engine hands the view to paint, painted pixel by pixel
// where the drawing layer has no call for it: colours blended over what lies
// below by their alpha, boxes with rounded (elliptic) corners, and borders
// with their styles (dotted, dashed, inset, outset). Edges of curves are
// smoothed by sampling each pixel they cross.
#pragma once

#include <litehtml/litehtml.h>

#include <functional>

#include "platform/gdi/Gdi.h"

namespace browser {

// A box with the radii of its corners, in logical units of the DC.
struct RoundBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  // x and y radius of the corners: top left, top right, bottom right, bottom left.
  double rx[4] = {}, ry[4] = {};

  // The box of `pos` with the radii as given, scaled down together where
  // two corners would overlap along a side.
  static RoundBox Of(const litehtml::position& pos, const litehtml::border_radiuses& r);
  bool Rounded() const;
  // The box inset by the given widths, its radii shrunk by them.
  RoundBox Inset(double l, double t, double r, double b) const;
  // The share (0..1) of the pixel at (x, y) that lies inside.
  double Cover(int x, int y) const;
  bool Contains(double x, double y) const;
  // The pixel lies wholly inside or wholly outside (no curve crosses it).
  bool Plain(int x, int y) const;
};

// A colour the drawing layer cannot draw as it stands (see-through).
inline bool SeeThrough(const litehtml::web_color& c) { return c.alpha < 255; }

// Fills the part of `box` within `clip` with a colour blended by its alpha.
void FillBox(win32::HDC dc, const RoundBox& box, const win32::RECT& clip, const litehtml::web_color& color);

// Runs `draw`, then keeps in `area` only the share `keep(x, y)` (0..1) of
// what it drew over what was there before. Outside `area` the drawing stands.
void Masked(win32::HDC dc, const win32::RECT& area, const std::function<void()>& draw,
            const std::function<double(int x, int y)>& keep);

// Draws `draw` clipped to the rounded corners of `box` (nothing more when it has none).
void InsideCorners(win32::HDC dc, const RoundBox& box, const std::function<void()>& draw);

// The four borders of a box: each side in its width, style and colour.
void DrawBorders(win32::HDC dc, const litehtml::borders& borders, const litehtml::position& pos);

}  // namespace browser
