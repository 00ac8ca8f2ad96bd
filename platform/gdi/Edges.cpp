// Three-dimensional edges in the system's 3D colours.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Painter.h"

namespace gdi {

namespace {

struct EdgeColors {
  int topLeft = -1, bottomRight = -1;  // system colour indices, -1 none
};

// Colours of the outer or inner layer. Soft edges swap which of the two
// light (raised) or dark (sunken) shades the top-left takes.
EdgeColors LayerColors(UINT layer, bool outer, UINT flags) {
  EdgeColors c;
  if (!layer) return c;
  const bool soft = flags & BF_SOFT;
  const bool raised = layer & (outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER);
  if (flags & BF_MONO) {
    c.topLeft = c.bottomRight = outer ? COLOR_WINDOWFRAME : COLOR_WINDOW;
  } else if (flags & BF_FLAT) {
    c.topLeft = c.bottomRight = outer ? COLOR_BTNSHADOW : COLOR_BTNFACE;
  } else if (outer && raised) {
    c.topLeft = soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT;
    c.bottomRight = COLOR_3DDKSHADOW;
  } else if (outer) {
    c.topLeft = soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW;
    c.bottomRight = COLOR_3DHILIGHT;
  } else if (raised) {
    c.topLeft = soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT;
    c.bottomRight = COLOR_3DSHADOW;
  } else {
    c.topLeft = soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW;
    c.bottomRight = COLOR_3DLIGHT;
  }
  return c;
}

Ink SysInk(int index) { return Ink::Color(RgbFromColorRef(GetSysColor(index))); }

// One ring of single-pixel lines inside r: top and left first, then bottom
// and right over them, so those own the top-right and bottom-left corners.
void DrawLayer(Painter& p, const RECT& r, const EdgeColors& c, UINT flags) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const Ink tl = SysInk(c.topLeft), br = SysInk(c.bottomRight);
  if (flags & BF_TOP) p.Box(RECT{r.left, r.top, r.right - 1, r.top + 1}, tl);
  if (flags & BF_LEFT) p.Box(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  if (flags & BF_BOTTOM) p.Box(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  if (flags & BF_RIGHT) p.Box(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

RECT Shrink(RECT r, UINT flags) {
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
  return r;
}

}  // namespace

BOOL DrawEdge(HDC h, RECT* rect, UINT edge, UINT flags) {
  auto dc = LookupDC(h);
  if (!dc || !rect) return FALSE;
  RECT r = dc->RectToDevice(*rect);
  Painter painter(*dc, 0);
  for (bool outer : {true, false}) {
    const UINT layer = edge & (outer ? BDR_OUTER : BDR_INNER);
    if (!layer) continue;
    DrawLayer(painter, r, LayerColors(layer, outer, flags), flags);
    r = Shrink(r, flags);
  }
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top) {
    painter.Box(r, SysInk(flags & BF_MONO ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  if (flags & BF_ADJUST) {
    const POINT a = dc->ToLogical(POINT{r.left, r.top});
    const POINT b = dc->ToLogical(POINT{r.right, r.bottom});
    *rect = RECT{a.x, a.y, b.x, b.y};
  }
  return TRUE;
}

}  // namespace gdi
