#include "platform/gdi/Blit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/gdi/DirectArea.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Painter.h"
#include "platform/gdi/Raster.h"

namespace gdi {

namespace {

// Source column or row of each destination pixel in [first, first + n): the
// sample point, and the block [lo, hi) of source pixels that shrinking folds
// into it. Only the pixels that can be drawn are mapped.
struct Axis {
  int64_t first = 0;
  std::vector<int> sample, lo, hi;
};

Axis MapAxis(int64_t destLen, int64_t first, int64_t n, int srcStart, int64_t srcLen, bool mirror) {
  Axis a;
  a.first = first;
  a.sample.resize(static_cast<size_t>(n));
  a.lo.resize(static_cast<size_t>(n));
  a.hi.resize(static_cast<size_t>(n));
  if (srcLen == destLen && !mirror) {  // 1:1, without a division a pixel
    for (int64_t k = 0; k < n; ++k) {
      const size_t u = static_cast<size_t>(k);
      a.sample[u] = a.lo[u] = static_cast<int>(srcStart + first + k);
      a.hi[u] = a.lo[u] + 1;
    }
    return a;
  }
  for (int64_t k = 0; k < n; ++k) {
    const int64_t i = first + k;
    const int64_t j = mirror ? destLen - 1 - i : i;
    const size_t u = static_cast<size_t>(k);
    a.sample[u] = static_cast<int>(srcStart + (2 * j + 1) * srcLen / (2 * destLen));
    a.lo[u] = static_cast<int>(srcStart + j * srcLen / destLen);
    a.hi[u] = std::max(a.lo[u] + 1, static_cast<int>(srcStart + (j + 1) * srcLen / destLen));
  }
  return a;
}

// Source pixels, read from a snapshot when the source is also the target.
class SourceView {
 public:
  SourceView(const Surface* s, const RECT& area, bool snapshot) : s_(s), area_(area) {
    const int w = area.right - area.left;
    if (snapshot && w > 0) {
      copy_.resize(static_cast<size_t>(w) * static_cast<size_t>(area.bottom - area.top));
      for (int y = area.top; y < area.bottom; ++y) {
        s->ReadRun(area.left, y, w, copy_.data() + static_cast<size_t>(y - area.top) * w);
      }
    }
  }
  bool Has(int x, int y) const { return x >= area_.left && x < area_.right && y >= area_.top && y < area_.bottom; }
  const uint32_t* Row(int y) {
    const int w = area_.right - area_.left;
    if (!copy_.empty()) return copy_.data() + static_cast<size_t>(y - area_.top) * w;
    if (y != cachedRow_) {
      row_.resize(static_cast<size_t>(w));
      s_->ReadRun(area_.left, y, w, row_.data());
      cachedRow_ = y;
    }
    return row_.data();
  }
  uint32_t Get(int x, int y) { return Row(y)[x - area_.left]; }

 private:
  const Surface* s_;
  RECT area_;
  std::vector<uint32_t> copy_;
  std::vector<uint32_t> row_;
  int cachedRow_ = -1;
};

// A shrinking blit folds each block of source pixels as the stretch mode says.
uint32_t FoldBlock(SourceView& src, int x0, int x1, int y0, int y1, int mode) {
  uint32_t acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
  uint64_t sum[3] = {0, 0, 0};
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!src.Has(x, y)) continue;
      const uint32_t v = src.Get(x, y);
      if (mode == BLACKONWHITE) acc &= v;
      else if (mode == WHITEONBLACK) acc |= v;
      sum[0] += v & 0xFF;
      sum[1] += (v >> 8) & 0xFF;
      sum[2] += (v >> 16) & 0xFF;
      ++n;
    }
  }
  if (mode != HALFTONE || n == 0) return acc;
  return static_cast<uint32_t>((sum[0] + n / 2) / n) | static_cast<uint32_t>((sum[1] + n / 2) / n) << 8 |
         static_cast<uint32_t>((sum[2] + n / 2) / n) << 16;
}

// What a blit works out once before its rows: the destination pixels to
// visit, where each samples the source, and which path a run takes.
struct BlitPlan {
  Surface* dst = nullptr;
  uint8_t table = 0;
  bool useSrc = false, usePat = false;
  Region clip;
  RECT todo{};  // destination pixels inside the clip bounds, device coordinates
  Axis ax, ay;
  std::optional<SourceView> src;
  RECT srcArea{};  // the source rectangle inside the source surface
  bool fold = false;
  Ink pattern;
  int mode = 0;
  // A plain 1:1 copy onto another surface (a 3D frame shown on its window
  // every frame, the rows of a photo every row) moves whole runs, converted
  // between the surfaces' formats, without mapping an axis: the pixels of
  // `copied` (inside todo) take their source `shift` away; the rest of
  // todo has none and stays as it was.
  bool plainCopy = false;
  RECT copied{};
  POINT shift{};
};

enum class Planned { Fail, Nothing, Draw };

// Maps the source onto the destination pixels inside the clip bounds.
Planned PlanSource(DeviceContext& dc, const BlitRequest& rq, int64_t dw, int64_t dh, BlitPlan& p) {
  const int64_t sw = int64_t{rq.srcRect.right} - rq.srcRect.left, sh = int64_t{rq.srcRect.bottom} - rq.srcRect.top;
  if (sw <= 0 || sh <= 0) return Planned::Nothing;
  const POINT o = dc.Origin();
  const RECT& t = p.todo;
  p.srcArea = IntersectRects(rq.srcRect, RECT{0, 0, rq.src->Width(), rq.src->Height()});
  if (RectIsEmpty(p.srcArea)) return Planned::Nothing;
  p.plainCopy = !p.usePat && p.table == 0xCC && sw == dw && sh == dh && !rq.mirrorX && !rq.mirrorY && rq.src != p.dst;
  if (p.plainCopy) {
    const int64_t sx = int64_t{rq.srcRect.left} - rq.dest.left - o.x, sy = int64_t{rq.srcRect.top} - rq.dest.top - o.y;
    const RECT& a = p.srcArea;  // within the source surface, so the shifts fit where it meets todo
    p.copied = RECT{static_cast<LONG>(std::clamp<int64_t>(a.left - sx, t.left, t.right)),
                    static_cast<LONG>(std::clamp<int64_t>(a.top - sy, t.top, t.bottom)),
                    static_cast<LONG>(std::clamp<int64_t>(a.right - sx, t.left, t.right)),
                    static_cast<LONG>(std::clamp<int64_t>(a.bottom - sy, t.top, t.bottom))};
    if (!RectIsEmpty(p.copied)) p.shift = POINT{static_cast<LONG>(sx), static_cast<LONG>(sy)};
    return Planned::Draw;
  }
  p.ax = MapAxis(dw, int64_t{t.left} - o.x - rq.dest.left, t.right - t.left, rq.srcRect.left, sw, rq.mirrorX);
  p.ay = MapAxis(dh, int64_t{t.top} - o.y - rq.dest.top, t.bottom - t.top, rq.srcRect.top, sh, rq.mirrorY);
  p.src.emplace(rq.src, p.srcArea, rq.src == p.dst);
  p.fold = dc.State().stretchMode != COLORONCOLOR && (sw > dw || sh > dh);
  return Planned::Draw;
}

Planned PlanBlit(DeviceContext& dc, const BlitRequest& rq, BlitPlan& p) {
  p.dst = dc.Target();
  if (!p.dst) return Planned::Fail;
  p.table = Rop3Table(rq.rop);
  p.useSrc = Rop3UsesSource(p.table);
  p.usePat = Rop3UsesPattern(p.table);
  if (p.useSrc && !rq.src) return Planned::Fail;
  const int64_t dw = int64_t{rq.dest.right} - rq.dest.left, dh = int64_t{rq.dest.bottom} - rq.dest.top;
  if (dw <= 0 || dh <= 0) return Planned::Nothing;
  const POINT o = dc.Origin();
  p.clip = dc.EffectiveClip();
  // Rows and columns outside the clip bounds need no mapping.
  p.todo = IntersectRects(RECT{rq.dest.left + o.x, rq.dest.top + o.y, rq.dest.right + o.x, rq.dest.bottom + o.y},
                          p.clip.Bounds());
  if (RectIsEmpty(p.todo)) return Planned::Nothing;
  if (p.useSrc) {
    const Planned planned = PlanSource(dc, rq, dw, dh, p);
    if (planned != Planned::Draw) return planned;
  }
  if (p.usePat) p.pattern = BrushInk(dc, dc.State().brush.object.get());
  p.mode = dc.State().stretchMode;
  return Planned::Draw;
}

// The run [a, a + n) of row y through the ternary raster operation.
void RopRun(BlitPlan& p, int y, int a, int n, std::vector<uint32_t>& row) {
  const size_t iy = static_cast<size_t>(y - p.todo.top);
  row.resize(static_cast<size_t>(n));
  p.dst->ReadRun(a, y, n, row.data());
  for (int i = 0; i < n; ++i) {
    const int x = a + i;
    uint32_t s = 0, pat = 0;
    if (p.useSrc) {
      const size_t ix = static_cast<size_t>(x - p.todo.left);
      const int sx = p.ax.sample[ix], sy = p.ay.sample[iy];
      if (!p.src->Has(sx, sy)) continue;
      const bool block = p.fold && (p.ax.hi[ix] - p.ax.lo[ix] > 1 || p.ay.hi[iy] - p.ay.lo[iy] > 1);
      s = block ? FoldBlock(*p.src, p.ax.lo[ix], p.ax.hi[ix], p.ay.lo[iy], p.ay.hi[iy], p.mode) : p.src->Get(sx, sy);
    }
    if (p.usePat && !BrushPixel(p.pattern, x, y, &pat)) pat = 0;
    uint32_t& d = row[static_cast<size_t>(i)];
    d = ApplyRop3(p.table, pat, s, d);
  }
  p.dst->WriteRun(a, y, n, row.data());
}

}  // namespace

bool Blit(DeviceContext& dc, const BlitRequest& rq) {
  BlitPlan p;
  const Planned planned = PlanBlit(dc, rq, p);
  if (planned != Planned::Draw) return planned == Planned::Nothing;
  if (p.plainCopy) {
    const RECT& c = p.copied;
    for (int y = c.top; y < c.bottom; ++y)
      p.clip.ClipRun(y, c.left, c.right,
                     [&](int a, int b) { p.dst->CopyRun(a, y, b - a, *rq.src, a + p.shift.x, y + p.shift.y); });
    p.dst->Touch(p.todo);
    return true;
  }
  std::vector<uint32_t> row;
  for (int y = p.todo.top; y < p.todo.bottom; ++y)
    p.clip.ClipRun(y, p.todo.left, p.todo.right, [&](int a, int b) { RopRun(p, y, a, b - a, row); });
  p.dst->Touch(p.todo);
  return true;
}

namespace {

LONG Clamp32(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

DeviceSpan SpanToDevice(const DeviceContext& dc, int x, int y, int w, int h) {
  const POINT a = dc.ToDevice(POINT{x, y});
  const POINT b = dc.ToDevice(POINT{Clamp32(int64_t{x} + w), Clamp32(int64_t{y} + h)});
  return DeviceSpan{SignedRect(a.x, a.y, b.x, b.y), b.x < a.x, b.y < a.y};
}

RECT SignedRect(int x0, int y0, int x1, int y1) {
  // A negative extent reaches back from the start pixel, which it includes.
  const RECT r{x1 < x0 ? x1 + 1 : x0, y1 < y0 ? y1 + 1 : y0, x1 < x0 ? x0 + 1 : x1, y1 < y0 ? y0 + 1 : y1};
  return r;
}

namespace {

}  // namespace

DirectArea GetDirectArea(HDC handle, int x, int y, int width, int height) {
  auto dc = LookupDC(handle);
  if (!dc || width <= 0 || height <= 0) return {};
  const DeviceSpan d = SpanToDevice(*dc, x, y, width, height);
  if (d.negX || d.negY || d.rect.right - d.rect.left != width || d.rect.bottom - d.rect.top != height) return {};
  std::shared_ptr<Surface> target = dc->TargetShared();
  if (!target || target->PixelFormat() != Surface::Format::Rgb32 || target->BottomUp()) return {};
  const POINT o = dc->Origin();
  const RECT on{d.rect.left + o.x, d.rect.top + o.y, d.rect.right + o.x, d.rect.bottom + o.y};
  if (on.left < 0 || on.top < 0 || on.right > target->Width() || on.bottom > target->Height()) return {};
  const Region inside = dc->EffectiveClip().Intersect(on);
  if (inside.Rects().size() != 1 || !EqualRect(&inside.Rects()[0], &on)) return {};
  return {std::move(target), on};
}

BOOL StretchBlt(HDC destHandle, int x, int y, int width, int height, HDC srcHandle, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  auto dc = LookupDC(destHandle);
  if (!dc) return FALSE;
  const DeviceSpan d = SpanToDevice(*dc, x, y, width, height);
  BlitRequest rq;
  rq.dest = d.rect;
  rq.rop = rop;
  std::shared_ptr<DeviceContext> sdc;
  if (Rop3UsesSource(Rop3Table(rop))) {
    sdc = LookupDC(srcHandle);
    if (!sdc || !sdc->Target()) return FALSE;
    const DeviceSpan s = SpanToDevice(*sdc, srcX, srcY, srcWidth, srcHeight);
    const POINT so = sdc->Origin();
    rq.src = sdc->Target();
    rq.srcRect = RECT{s.rect.left + so.x, s.rect.top + so.y, s.rect.right + so.x, s.rect.bottom + so.y};
    rq.mirrorX = d.negX != s.negX;
    rq.mirrorY = d.negY != s.negY;
  }
  return Blit(*dc, rq) ? TRUE : FALSE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop) {
  if (Rop3UsesSource(Rop3Table(rop))) return FALSE;
  return StretchBlt(h, x, y, width, height, 0, 0, 0, 0, 0, rop);
}

}  // namespace gdi
