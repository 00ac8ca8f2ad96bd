// Attributes of a device context: modes, colours, mapping, saved states,
// clipping, and the region objects the clip is made of.
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

// Runs f on the DC behind h, or returns fail for an unknown handle.
template <class R, class F>
R WithDC(HDC h, R fail, F&& f) {
  // The shared pointer held here keeps the DC alive until f returns.
  auto dc = LookupDC(h);
  if (!dc) return fail;
  return f(*dc);
}

template <class T>
int SetMode(HDC h, T DcState::*field, T value, T lo, T hi) {
  // The range is checked before the lookup, so a value outside [lo, hi] returns 0 even for a valid
  // handle; any value inside the span is accepted.
  if (value < lo || value > hi) return 0;
  return WithDC(h, 0, [&](DeviceContext& dc) {
    const T old = dc.State().*field;
    dc.State().*field = value;
    return static_cast<int>(old);
  });
}

template <class T>
int GetMode(HDC h, T DcState::*field) {
  return WithDC(h, 0, [&](DeviceContext& dc) { return static_cast<int>(dc.State().*field); });
}

COLORREF SetColor(HDC h, COLORREF DcState::*field, COLORREF value) {
  return WithDC(h, CLR_INVALID, [&](DeviceContext& dc) {
    const COLORREF old = dc.State().*field;
    // Only the low 24 bits are kept: 0x01FF0000 is stored as 0x00FF0000, and the old value
    // returned was stored the same way.
    dc.State().*field = value & 0xFFFFFF;
    return old;
  });
}

BOOL SetPointField(HDC h, POINT DcState::*field, POINT value, POINT* old) {
  return WithDC(h, FALSE, [&](DeviceContext& dc) {
    // old receives the value before it is overwritten and may be null.
    if (old) *old = dc.State().*field;
    dc.State().*field = value;
    return TRUE;
  });
}

BOOL OffsetPointField(HDC h, POINT DcState::*field, int dx, int dy, POINT* old) {
  return WithDC(h, FALSE, [&](DeviceContext& dc) {
    POINT& p = dc.State().*field;
    if (old) *old = p;
    // The offset adds to the current value; old gets the value from before the move.
    p = POINT{p.x + dx, p.y + dy};
    return TRUE;
  });
}

BOOL GetPointField(HDC h, POINT DcState::*field, POINT* out) {
  return WithDC(h, FALSE, [&](DeviceContext& dc) {
    // A null out fails even for a known DC.
    if (!out) return FALSE;
    *out = dc.State().*field;
    return TRUE;
  });
}

bool ExtentsAdjustable(const DeviceContext& dc) {
  return dc.State().mapMode == MM_ISOTROPIC || dc.State().mapMode == MM_ANISOTROPIC;
}

BOOL SetExtent(HDC h, SIZE DcState::*field, SIZE value, SIZE* old) {
  return WithDC(h, FALSE, [&](DeviceContext& dc) {
    if (old) *old = dc.State().*field;
    if (!ExtentsAdjustable(dc)) return TRUE;  // fixed by the mapping mode
    // old has already been filled at this point; a zero extent is refused and leaves the field as
    // it was.
    if (value.cx == 0 || value.cy == 0) return FALSE;
    dc.State().*field = value;
    // This runs after the store so that in MM_ISOTROPIC the viewport extent is trimmed to equal
    // scales on both axes.
    dc.FixExtents();
    return TRUE;
  });
}

BOOL ScaleExtent(HDC h, SIZE DcState::*field, int xNum, int xDenom, int yNum, int yDenom, SIZE* old) {
  // Zero denominators are refused before the lookup.
  if (xDenom == 0 || yDenom == 0) return FALSE;
  return WithDC(h, FALSE, [&](DeviceContext& dc) {
    const SIZE cur = dc.State().*field;
    if (old) *old = cur;
    if (!ExtentsAdjustable(dc)) return TRUE;
    // The product is taken in 64 bits and divided with truncation toward zero: cx = 3 scaled by
    // 1/2 gives 1, while cx = 1 scaled by 1/2 gives 0 and fails below.
    const SIZE next{static_cast<LONG>(int64_t{cur.cx} * xNum / xDenom),
                    static_cast<LONG>(int64_t{cur.cy} * yNum / yDenom)};
    if (next.cx == 0 || next.cy == 0) return FALSE;
    dc.State().*field = next;
    dc.FixExtents();
    return TRUE;
  });
}

BOOL GetExtent(HDC h, SIZE DcState::*field, SIZE* out) {
  return WithDC(h, FALSE, [&](DeviceContext& dc) {
    if (!out) return FALSE;
    *out = dc.State().*field;
    return TRUE;
  });
}

RECT Normalised(int l, int t, int r, int b) {
  // Reorders the corners: (10, 0, 2, 5) becomes {2, 0, 10, 5}.
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The clip the DC has now, as a region in its device coordinates.
Region CurrentClip(const DeviceContext& dc) {
  // Without a selected clip the base area alone is the clip.
  return dc.State().clip ? dc.BaseClip().Intersect(*dc.State().clip) : dc.BaseClip();
}

// The region kind of the clip after a change, which each clipping call returns.
int ClipKind(const DeviceContext& dc) { return CurrentClip(dc).Kind(); }

void RebindBitmap(HDC h, const DcState& from, const DcState& to) {
  // The outgoing bitmap loses its selected mark only when it differs from the incoming one and is
  // still marked as selected into this DC.
  if (from.bitmap.object && from.bitmap.object != to.bitmap.object && from.bitmap.object->selectedInto == h) {
    from.bitmap.object->selectedInto = 0;
  }
  // Stock bitmaps are never marked as selected.
  if (to.bitmap.object && !ObjectTable::Instance().IsStock(to.bitmap.handle)) to.bitmap.object->selectedInto = h;
}

}  // namespace

// Each mode setter accepts every value between its two bound constants, so the valid modes must be
// numbered contiguously.
int SetBkMode(HDC dc, int mode) { return SetMode(dc, &DcState::bkMode, mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC dc) { return GetMode(dc, &DcState::bkMode); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return SetColor(dc, &DcState::bkColor, c); }
COLORREF GetBkColor(HDC dc) {
  // An unknown handle reads as CLR_INVALID.
  return WithDC(dc, CLR_INVALID, [](DeviceContext& d) { return d.State().bkColor; });
}
COLORREF SetTextColor(HDC dc, COLORREF c) { return SetColor(dc, &DcState::textColor, c); }
COLORREF GetTextColor(HDC dc) {
  return WithDC(dc, CLR_INVALID, [](DeviceContext& d) { return d.State().textColor; });
}
int SetROP2(HDC dc, int rop2) { return SetMode(dc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE); }
int GetROP2(HDC dc) { return GetMode(dc, &DcState::rop2); }
int SetStretchBltMode(HDC dc, int mode) { return SetMode(dc, &DcState::stretchMode, mode, BLACKONWHITE, HALFTONE); }
int GetStretchBltMode(HDC dc) { return GetMode(dc, &DcState::stretchMode); }
int SetPolyFillMode(HDC dc, int mode) { return SetMode(dc, &DcState::polyFillMode, mode, ALTERNATE, WINDING); }
int GetPolyFillMode(HDC dc) { return GetMode(dc, &DcState::polyFillMode); }

UINT SetTextAlign(HDC dc, UINT align) {
  // Any alignment value is stored unchecked; 0xFFFFFFFF marks an unknown handle.
  return WithDC(dc, 0xFFFFFFFFu, [&](DeviceContext& d) {
    const UINT old = d.State().textAlign;
    d.State().textAlign = align;
    return old;
  });
}
UINT GetTextAlign(HDC dc) {
  return WithDC(dc, 0xFFFFFFFFu, [](DeviceContext& d) { return d.State().textAlign; });
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) { return SetPointField(dc, &DcState::brushOrg, {x, y}, old); }

int GetDeviceCaps(HDC dc, int index) {
  return WithDC(dc, 0, [&](DeviceContext& d) {
    const Surface* s = d.Target();
    // Without a target the sizes read 0 and the depth 32; the fixed 96 dots per inch matches the
    // viewport extents of the metric modes in FixExtents, and unknown indices give 0.
    switch (index) {
      case HORZRES: return s ? s->Width() : 0;
      case VERTRES: return s ? s->Height() : 0;
      case BITSPIXEL: return s ? s->BitsPerPixel() : 32;
      case PLANES: return 1;
      case LOGPIXELSX:
      case LOGPIXELSY: return 96;
      default: return 0;
    }
  });
}

int SetMapMode(HDC dc, int mode) {
  // Modes outside MM_TEXT..MM_ANISOTROPIC return 0 and change nothing.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  return WithDC(dc, 0, [&](DeviceContext& d) {
    const int old = d.State().mapMode;
    d.State().mapMode = mode;
    // Isotropic and anisotropic start from the extents of the previous mode.
    d.FixExtents();
    return old;
  });
}
int GetMapMode(HDC dc) { return GetMode(dc, &DcState::mapMode); }

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return SetPointField(dc, &DcState::windowOrg, {x, y}, old); }
BOOL GetWindowOrgEx(HDC dc, POINT* out) { return GetPointField(dc, &DcState::windowOrg, out); }
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return OffsetPointField(dc, &DcState::windowOrg, dx, dy, old);
}
// Window and viewport extents only change in MM_ISOTROPIC and MM_ANISOTROPIC; other modes keep
// theirs and still report success.
BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE* old) { return SetExtent(dc, &DcState::windowExt, {cx, cy}, old); }
BOOL GetWindowExtEx(HDC dc, SIZE* out) { return GetExtent(dc, &DcState::windowExt, out); }
BOOL ScaleWindowExtEx(HDC dc, int xn, int xd, int yn, int yd, SIZE* old) {
  return ScaleExtent(dc, &DcState::windowExt, xn, xd, yn, yd, old);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return SetPointField(dc, &DcState::viewportOrg, {x, y}, old);
}
BOOL GetViewportOrgEx(HDC dc, POINT* out) { return GetPointField(dc, &DcState::viewportOrg, out); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return OffsetPointField(dc, &DcState::viewportOrg, dx, dy, old);
}
BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE* old) {
  return SetExtent(dc, &DcState::viewportExt, {cx, cy}, old);
}
BOOL GetViewportExtEx(HDC dc, SIZE* out) { return GetExtent(dc, &DcState::viewportExt, out); }
BOOL ScaleViewportExtEx(HDC dc, int xn, int xd, int yn, int yd, SIZE* old) {
  return ScaleExtent(dc, &DcState::viewportExt, xn, xd, yn, yd, old);
}

BOOL LPtoDP(HDC dc, POINT* points, int count) {
  // A null array or a negative count fails before the lookup; a count of zero succeeds and does
  // nothing.
  if (!points || count < 0) return FALSE;
  return WithDC(dc, FALSE, [&](DeviceContext& d) {
    // Results are the DC's device coordinates, without the window's origin on the surface.
    for (int i = 0; i < count; ++i) points[i] = d.ToDevice(points[i]);
    return TRUE;
  });
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
  if (!points || count < 0) return FALSE;
  return WithDC(dc, FALSE, [&](DeviceContext& d) {
    // Rounding can make a round trip lossy: with window extent 3 and viewport extent 1, logical 1
    // maps to device 0 and back to logical 0.
    for (int i = 0; i < count; ++i) points[i] = d.ToLogical(points[i]);
    return TRUE;
  });
}

int SaveDC(HDC dc) {
  return WithDC(dc, 0, [](DeviceContext& d) {
    // The whole state is pushed, including its selected objects and clip, and the new depth is
    // returned, so the first save gives 1.
    d.Saved().push_back(d.State());
    return static_cast<int>(d.Saved().size());
  });
}

BOOL RestoreDC(HDC h, int saved) {
  return WithDC(h, FALSE, [&](DeviceContext& d) {
    const int depth = static_cast<int>(d.Saved().size());
    // A negative index counts back from the top: with three states saved, -1 means 3 and -3 means
    // 1; 0 and anything beyond the depth fail.
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth) return FALSE;
    // The state is copied out because the resize below discards that entry and every one above it.
    DcState next = d.Saved()[static_cast<size_t>(target - 1)];
    // Bitmap marks are moved while both the current state and the incoming one are still at hand.
    RebindBitmap(h, d.State(), next);
    d.State() = std::move(next);
    d.Saved().resize(static_cast<size_t>(target - 1));
    return TRUE;
  });
}

// ---- regions ----

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<RegionObject>();
  // Reversed corners give the same region.
  r->region = Region(Normalised(left, top, right, bottom));
  return ObjectTable::Instance().Add(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  // A null rectangle gives handle 0.
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto& t = ObjectTable::Instance();
  auto d = t.Get<RegionObject>(dest);
  auto ra = t.Get<RegionObject>(a);
  if (!d || !ra) return ERROR;
  // RGN_COPY needs no second region, so b is not looked up.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return d->region.Kind();
  }
  auto rb = t.Get<RegionObject>(b);
  if (!rb) return ERROR;
  switch (mode) {
    // Each result is built before it is assigned, so dest may also be a or b.
    case RGN_AND: d->region = ra->region.Intersect(rb->region); break;
    case RGN_OR: d->region = ra->region.Union(rb->region); break;
    case RGN_XOR: d->region = ra->region.Xor(rb->region); break;
    case RGN_DIFF: d->region = ra->region.Subtract(rb->region); break;
    // An unknown mode fails and leaves dest unchanged.
    default: return ERROR;
  }
  return d->region.Kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = ObjectTable::Instance().Get<RegionObject>(region);
  if (!r) return ERROR;
  // Moves the region in place.
  r->region.Offset(dx, dy);
  return r->region.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = ObjectTable::Instance().Get<RegionObject>(region);
  return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* out) {
  auto r = ObjectTable::Instance().Get<RegionObject>(region);
  if (!r || !out) return ERROR;
  *out = r->region.Bounds();
  return r->region.Kind();
}

std::vector<RECT> GetRgnRects(HRGN region) {
  auto r = ObjectTable::Instance().Get<RegionObject>(region);
  // An unknown handle gives an empty list.
  return r ? r->region.Rects() : std::vector<RECT>{};
}

// ---- clipping ----

int SelectClipRgn(HDC dc, HRGN region) {
  return WithDC(dc, ERROR, [&](DeviceContext& d) {
    if (region == 0) {
      // Handle 0 removes the selected clip, which leaves the base area.
      d.State().clip.reset();
      return ClipKind(d);
    }
    auto r = ObjectTable::Instance().Get<RegionObject>(region);
    if (!r) return ERROR;
    // The region is taken as DC device coordinates, without the logical mapping that
    // IntersectClipRect and ExcludeClipRect apply.
    d.State().clip = r->region;
    return ClipKind(d);
  });
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return WithDC(dc, ERROR, [&](DeviceContext& d) {
    const RECT r = d.RectToDevice(Normalised(left, top, right, bottom));
    // The mapped rectangle is cut from the current clip, and the result becomes the selected clip
    // even when none was selected before.
    d.State().clip = CurrentClip(d).Intersect(r);
    return ClipKind(d);
  });
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return WithDC(dc, ERROR, [&](DeviceContext& d) {
    const RECT r = d.RectToDevice(Normalised(left, top, right, bottom));
    // The rectangle is subtracted from the current clip (the base area when none is selected), and
    // the result is stored as the selected clip.
    d.State().clip = CurrentClip(d).Subtract(Region(r));
    return ClipKind(d);
  });
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  return WithDC(dc, ERROR, [&](DeviceContext& d) {
    if (d.State().clip) {
      // The logical offset is scaled to device units and rounded: in MM_LOMETRIC dx = 10 moves 10
      // * 96 / 254 ≈ 3.78, so 4 pixels, and a positive dy moves up; without a selected clip
      // nothing moves.
      d.State().clip->Offset(static_cast<int>(std::lround(dx * d.ScaleX())),
                             static_cast<int>(std::lround(dy * d.ScaleY())));
    }
    return ClipKind(d);
  });
}

int GetClipBox(HDC dc, RECT* out) {
  return WithDC(dc, ERROR, [&](DeviceContext& d) {
    if (!out) return ERROR;
    const Region c = CurrentClip(d);
    const RECT b = c.Bounds();
    const POINT a = d.ToLogical(POINT{b.left, b.top});
    const POINT z = d.ToLogical(POINT{b.right, b.bottom});
    *out = Normalised(a.x, a.y, z.x, z.y);
    return c.Kind();
  });
}

}  // namespace gdi
