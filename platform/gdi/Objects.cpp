// Creation, selection and deletion of drawing objects and device contexts.
#include <array>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

ObjectTable& Table() { return ObjectTable::Instance(); }

template <class T>
HGDIOBJ Swap(Selected<T>& slot, HGDIOBJ handle, std::shared_ptr<T> object) {
  // The slot takes the new handle and its shared object, and the handle it held before is returned
  // as SelectObject's result.
  const HGDIOBJ old = slot.handle;
  slot = Selected<T>{handle, std::move(object)};
  return old;
}

// Bitmaps can only go into memory DCs. A non-stock bitmap already marked as selected into another
// DC is refused. Stock bitmaps are never marked, so the default bitmap can sit in many DCs at
// once.
HGDIOBJ SelectBitmap(HDC dcHandle, DeviceContext& dc, HGDIOBJ handle, std::shared_ptr<BitmapObject> bmp) {
  if (!dc.IsMemory()) return 0;
  if (bmp->selectedInto != 0 && bmp->selectedInto != dcHandle && !Table().IsStock(handle)) return 0;
  auto& slot = dc.State().bitmap;
  // The bitmap leaving the slot is unmarked so another DC may select it. Reselecting the same
  // bitmap keeps its mark.
  if (slot.object && slot.object != bmp) slot.object->selectedInto = 0;
  if (!Table().IsStock(handle)) bmp->selectedInto = dcHandle;
  return Swap(slot, handle, std::move(bmp));
}

}  // namespace

HDC CreateDCForSurface(std::shared_ptr<Surface> surface, int originX, int originY, const RECT& clip) {
  if (!surface) return 0;
  // The handle is a table counter, and the DC holds the surface through shared ownership.
  return Table().Add(std::make_shared<DeviceContext>(std::move(surface), POINT{originX, originY}, clip));
}

std::shared_ptr<Surface> GetDCSurface(HDC dc) {
  auto d = LookupDC(dc);
  return d ? d->TargetShared() : nullptr;
}

HBITMAP CreateBitmapForSurface(std::shared_ptr<Surface> surface) {
  if (!surface) return 0;
  auto b = std::make_shared<BitmapObject>();
  b->surface = std::move(surface);
  return Table().Add(std::move(b));
}

std::shared_ptr<Surface> GetBitmapSurface(HBITMAP bitmap) {
  auto b = Table().Get<BitmapObject>(bitmap);
  return b ? b->surface : nullptr;
}

HDC CreateCompatibleDC(HDC dc) {
  // A zero dc means there is no reference DC, and any other value must name a live DC. The new DC
  // starts with the stock default bitmap, a 1 x 1 surface.
  if (dc != 0 && !LookupDC(dc)) return 0;
  const HGDIOBJ stock = ObjectTable::kDefaultBitmap;
  return Table().Add(std::make_shared<DeviceContext>(Selected<BitmapObject>{stock, Table().Get<BitmapObject>(stock)}));
}

BOOL DeleteDC(HDC dc) {
  auto d = LookupDC(dc);
  if (!d) return FALSE;
  // A bitmap still marked as selected into this DC, in the current state or any saved one, is
  // unmarked so it can be selected elsewhere once the DC is gone.
  auto release = [&](const DcState& st) {
    if (st.bitmap.object && st.bitmap.object->selectedInto == dc) st.bitmap.object->selectedInto = 0;
  };
  release(d->State());
  for (const auto& s : d->Saved()) release(s);
  Table().Remove(dc);
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (!LookupDC(dc) || width < 0 || height < 0) return 0;
  // A zero size still gives a usable bitmap, as callers sizing to an empty
  // window expect.
  auto s = Surface::Create(width == 0 ? 1 : width, height == 0 ? 1 : height);
  return s ? CreateBitmapForSurface(std::move(s)) : 0;
}

HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ handle) {
  auto dc = LookupDC(dcHandle);
  GdiObject obj;
  // An unknown DC or an unknown object gives 0.
  if (!dc || !Table().Find(handle, &obj)) return 0;
  auto& st = dc->State();
  // Pens, brushes and fonts swap straight into the current state, while bitmaps go through
  // SelectBitmap's ownership checks.
  if (auto* p = std::get_if<std::shared_ptr<PenObject>>(&obj)) return Swap(st.pen, handle, *p);
  if (auto* p = std::get_if<std::shared_ptr<BrushObject>>(&obj)) return Swap(st.brush, handle, *p);
  if (auto* p = std::get_if<std::shared_ptr<FontObject>>(&obj)) return Swap(st.font, handle, *p);
  if (auto* p = std::get_if<std::shared_ptr<BitmapObject>>(&obj)) return SelectBitmap(dcHandle, *dc, handle, *p);
  if (std::holds_alternative<std::shared_ptr<RegionObject>>(obj)) {
    // For a region, the result is SelectClipRgn's return value cast to a handle, not a previously
    // selected region.
    return static_cast<HGDIOBJ>(SelectClipRgn(dcHandle, handle));
  }
  // Any other kind, such as a DC handle, cannot be selected.
  return 0;
}

BOOL DeleteObject(HGDIOBJ handle) {
  GdiObject obj;
  if (!Table().Find(handle, &obj)) return FALSE;
  // DCs must be deleted through DeleteDC, which also unmarks their bitmaps, so here they fail.
  if (std::holds_alternative<std::shared_ptr<DeviceContext>>(obj)) return FALSE;
  // Stock handles give TRUE but stay in the table.
  return Table().Remove(handle) ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int which) {
  // Stock objects are made with the table and never removed.
  static const std::array<bool, 0x100> exists = [] {
    std::array<bool, 0x100> e{};
    GdiObject obj;
    for (int i = 0; i < 0x100; ++i) e[static_cast<size_t>(i)] = Table().Find(StockHandle(i), &obj);
    return e;
  }();
  // Negative, out-of-range or empty indexes give 0.
  return which >= 0 && which < 0x100 && exists[static_cast<size_t>(which)] ? StockHandle(which) : 0;
}

HGDIOBJ GetCurrentObject(HDC dcHandle, UINT type) {
  auto dc = LookupDC(dcHandle);
  if (!dc) return 0;
  const auto& st = dc->State();
  switch (type) {
    case OBJ_PEN: return st.pen.handle;
    case OBJ_BRUSH: return st.brush.handle;
    case OBJ_FONT: return st.font.handle;
    case OBJ_BITMAP: return st.bitmap.handle;
    default: return 0;
  }
}

DWORD GetObjectType(HGDIOBJ handle) {
  GdiObject obj;
  if (!Table().Find(handle, &obj)) return 0;
  // The cases follow the order of GdiObject's alternatives, so reordering the variant changes the
  // types reported here.
  switch (obj.index()) {
    case 0: return OBJ_PEN;
    case 1: return OBJ_BRUSH;
    case 2: return OBJ_FONT;
    case 3: return OBJ_BITMAP;
    case 4: return OBJ_REGION;
    // Index 5 is a DeviceContext, and the type reported depends on whether it is a memory DC.
    default: return std::get<std::shared_ptr<DeviceContext>>(obj)->IsMemory() ? OBJ_MEMDC : OBJ_DC;
  }
}

int GetObject(HGDIOBJ handle, BITMAP* out) {
  auto b = Table().Get<BitmapObject>(handle);
  if (!b || !out || !b->surface) return 0;
  Surface& s = *b->surface;
  BITMAP r;
  r.bmWidth = s.Width();
  r.bmHeight = s.Height();
  r.bmWidthBytes = s.Stride();
  r.bmPlanes = 1;
  r.bmBitsPixel = static_cast<WORD>(s.BitsPerPixel());
  // Only a DIB section exposes its pixel pointer.
  r.bmBits = b->dibSection ? s.Bits() : nullptr;
  *out = r;
  return sizeof(BITMAP);
}

int GetObject(HGDIOBJ handle, LOGPEN* out) {
  auto p = Table().Get<PenObject>(handle);
  if (!p || !out) return 0;
  *out = p->log;
  return sizeof(LOGPEN);
}

int GetObject(HGDIOBJ handle, LOGBRUSH* out) {
  auto b = Table().Get<BrushObject>(handle);
  if (!b || !out) return 0;
  *out = b->log;
  return sizeof(LOGBRUSH);
}

int GetObject(HGDIOBJ handle, LOGFONT* out) {
  auto f = Table().Get<FontObject>(handle);
  if (!f || !out) return 0;
  *out = f->log;
  return sizeof(LOGFONT);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN p;
  p.lopnStyle = static_cast<UINT>(style);
  p.lopnWidth = POINT{width, 0};
  p.lopnColor = color;
  return CreatePenIndirect(&p);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // Flag bits outside PS_STYLE_MASK are ignored by this check and dropped from the stored style.
  if (!pen || (pen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) return 0;
  auto p = std::make_shared<PenObject>();
  p->log = *pen;
  p->log.lopnStyle &= PS_STYLE_MASK;
  // A negative width is stored as its magnitude, so -3 becomes 3.
  if (p->log.lopnWidth.x < 0) p->log.lopnWidth.x = -p->log.lopnWidth.x;
  return Table().Add(std::move(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH b{BS_SOLID, color, 0};
  return CreateBrushIndirect(&b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  LOGBRUSH b{BS_HATCHED, color, static_cast<uint32_t>(hatch)};
  return CreateBrushIndirect(&b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  // The bitmap handle travels in lbHatch, which CreateBrushIndirect reads back for BS_PATTERN.
  LOGBRUSH b{BS_PATTERN, 0, bitmap};
  return CreateBrushIndirect(&b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return 0;
  auto b = std::make_shared<BrushObject>();
  b->log = *brush;
  switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      if (brush->lbHatch > HS_DIAGCROSS) return 0;
      break;
    case BS_PATTERN: {
      // This fails when lbHatch names no bitmap or a bitmap without a surface.
      auto src = GetBitmapSurface(brush->lbHatch);
      if (!src) return 0;
      // The brush keeps its own pixels, so the bitmap may be deleted.
      auto copy = Surface::Create(src->Width(), src->Height());
      if (!copy) return 0;
      // The copy goes row by row through a buffer one source row wide.
      std::vector<uint32_t> row(static_cast<size_t>(src->Width()));
      for (int y = 0; y < src->Height(); ++y) {
        src->ReadRun(0, y, src->Width(), row.data());
        copy->WriteRun(0, y, src->Width(), row.data());
      }
      b->pattern = std::move(copy);
      break;
    }
    default:
      // An unknown brush style makes no brush.
      return 0;
  }
  return Table().Add(std::move(b));
}

HFONT CreateFontIndirect(const LOGFONT* font) {
  if (!font) return 0;
  auto f = std::make_shared<FontObject>();
  f->log = *font;
  // Termination is forced even when the caller filled all LF_FACESIZE bytes.
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return Table().Add(std::move(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, std::string_view faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Names longer than LF_FACESIZE - 1 bytes are cut to that length, so faceName needs no
  // terminating NUL.
  const size_t n = std::min(faceName.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::memcpy(lf.lfFaceName, faceName.data(), n);
  lf.lfFaceName[n] = 0;
  return CreateFontIndirect(&lf);
}

}  // namespace gdi
