/*
 * Draws window trees into pixel surfaces. A window may own a surface sized to its rectangle, and
 * composing copies those surfaces onto a frame for one top-level window or onto a screen image,
 * parents first and children above them, clipped to client areas and window shapes. Frames and the
 * screen image are kept in one process-wide cache and reused while their size holds.
 * FrameChangesSince and SoleSurface walk the same window order through CollectParts to report
 * which parts of a frame changed since a record, or which single surface shows a given area.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/FrameParts.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct Cache {
  std::map<HWND, std::shared_ptr<gdi::Surface>> frames;
  std::shared_ptr<gdi::Surface> screen;
};

Cache& C() {
  static Cache& c = *new Cache;  // outlives the destructors run at exit
  return c;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r;
  gdi::IntersectRect(&r, &a, &b);
  return r;
}

bool Empty(const RECT& r) { return gdi::IsRectEmpty(&r); }

// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst; the caller
// keeps both rectangles inside their surfaces.
void Copy(const gdi::Surface& src, int sx, int sy, gdi::Surface& dst, int dx, int dy, int w, int h) {
  // When both surfaces are Rgb32, each row is copied as raw bytes at 4 per pixel; otherwise it
  // goes through a run buffer of w pixels with ReadRun and WriteRun.
  if (w <= 0 || h <= 0) return;
  const bool fast = src.PixelFormat() == gdi::Surface::Format::Rgb32 && dst.PixelFormat() == gdi::Surface::Format::Rgb32;
  std::vector<uint32_t> run;
  if (!fast) run.resize(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    if (fast) {
      std::memcpy(dst.Row(dy + y) + static_cast<size_t>(dx) * 4, src.Row(sy + y) + static_cast<size_t>(sx) * 4,
                  static_cast<size_t>(w) * 4);
    } else {
      src.ReadRun(sx, sy + y, w, run.data());
      dst.WriteRun(dx, dy + y, w, run.data());
    }
  }
}

// Copies the rectangle `src` of src to `origin` + src on dst, leaving out
// the parts of `covered` (rectangles on dst).
void CopyUncovered(const gdi::Surface& src, const RECT& area, POINT origin, gdi::Surface& dst,
                   const std::vector<RECT>& covered) {
  if (covered.empty()) {
    Copy(src, area.left, area.top, dst, area.left + origin.x, area.top + origin.y, area.width(), area.height());
    return;
  }
  // Works row by row: the covered spans of the row are turned into source x ranges and sorted, and
  // the gaps between them are copied. For example, area 0..100 with spans (20, 40) and (30, 60)
  // copies 0..20 and 60..100.
  std::vector<std::pair<int, int>> gaps;
  for (int y = area.top; y < area.bottom; ++y) {
    const int dy = y + origin.y;
    gaps.clear();
    for (const RECT& r : covered)
      if (dy >= r.top && dy < r.bottom) gaps.emplace_back(r.left - origin.x, r.right - origin.x);
    std::sort(gaps.begin(), gaps.end());
    int x = area.left;
    for (const auto& [a, b] : gaps) {
      if (a > x) Copy(src, x, y, dst, x + origin.x, dy, std::min(a, area.right) - x, 1);
      // Taking the larger value keeps overlapping spans from moving x back.
      x = std::max(x, b);
      if (x >= area.right) break;
    }
    if (x < area.right) Copy(src, x, y, dst, x + origin.x, dy, area.right - x, 1);
  }
}

void ComposeWhole(gdi::Surface& dst, WndObject* w, POINT origin, RECT clip);

// Draws window h, whose window rectangle starts at `origin` of dst, and its
// visible descendants, nothing outside `clip` nor outside the window's shape.
void ComposeInto(gdi::Surface& dst, HWND h, POINT origin, RECT clip) {
  WndObject* w = Find(h);
  if (!w) return;
  // Without a shape the window is drawn once. With a shape it is drawn once for each shape part,
  // with the clip narrowed to that part in dst coordinates.
  if (!w->shape) return ComposeWhole(dst, w, origin, clip);
  const auto shape = *w->shape;
  for (const RECT& part : shape)
    ComposeWhole(dst, w, origin,
                 Intersect(clip, RECT{origin.x + part.left, origin.y + part.top, origin.x + part.right,
                                      origin.y + part.bottom}));
}

void ComposeWhole(gdi::Surface& dst, WndObject* w, POINT origin, RECT clip) {
  // The window rectangle placed on dst, cut to the clip and to dst's bounds.
  const RECT wr{origin.x, origin.y, origin.x + w->rect.width(), origin.y + w->rect.height()};
  const RECT vis = Intersect(Intersect(wr, clip), RECT{0, 0, dst.Width(), dst.Height()});
  if (Empty(vis)) return;
  const RECT c = ClientRectInWindow(*w);
  const POINT co{origin.x + c.left, origin.y + c.top};
  // Children are drawn only inside the parent's client area.
  const RECT childClip = Intersect(vis, RECT{co.x, co.y, co.x + c.width(), co.y + c.height()});
  const auto kids = w->children;
  if (w->surface) {
    // The visible part in the coordinates of the window's own surface, cut to the surface's size.
    const RECT src = Intersect(RECT{vis.left - origin.x, vis.top - origin.y, vis.right - origin.x, vis.bottom - origin.y},
                               RECT{0, 0, w->surface->Width(), w->surface->Height()});
    // Children with surfaces cover their part of this window whole: that
    // part is not copied first (the 3D view fills most of its form).
    std::vector<RECT> covered;
    // A visible child with a surface covers the part where its surface is drawn, split into its
    // shape parts if it has a shape. Those parts of the parent are not copied, because the child
    // overwrites them.
    if (!Empty(childClip))
      for (HWND kh : kids)
        if (WndObject* k = Find(kh); k && (k->style & WS_VISIBLE) && k->surface) {
          const RECT kr{co.x + k->rect.left, co.y + k->rect.top, co.x + k->rect.right, co.y + k->rect.bottom};
          const RECT drawn = Intersect(Intersect(kr, childClip),
                                       RECT{kr.left, kr.top, kr.left + k->surface->Width(), kr.top + k->surface->Height()});
          if (Empty(drawn)) continue;
          if (!k->shape) {
            covered.push_back(drawn);
            continue;
          }
          for (const RECT& part : *k->shape) {
            const RECT p = Intersect(drawn, RECT{kr.left + part.left, kr.top + part.top, kr.left + part.right,
                                                 kr.top + part.bottom});
            if (!Empty(p)) covered.push_back(p);
          }
        }
    CopyUncovered(*w->surface, src, origin, dst, covered);
  }
  if (Empty(childClip)) return;
  // Children are drawn from last to first, so the first child in the list ends up on top.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    WndObject* k = Find(*it);
    if (!k || !(k->style & WS_VISIBLE)) continue;
    ComposeInto(dst, *it, POINT{co.x + k->rect.left, co.y + k->rect.top}, childClip);
  }
}

// A window that ComposeInto draws, with the part of dst it shows and the
// place of its surface's origin on dst.
struct Drawn {
  WndObject* window;
  RECT shown;
  POINT origin;
};

// The windows that ComposeInto draws, in its order (each above those
// before it).
void CollectParts(HWND h, POINT origin, RECT clip, std::vector<Drawn>& out) {
  WndObject* w = Find(h);
  if (!w) return;
  const RECT vis = Intersect(RECT{origin.x, origin.y, origin.x + w->rect.width(), origin.y + w->rect.height()}, clip);
  if (Empty(vis)) return;
  if (w->surface) out.push_back({w, vis, origin});
  const RECT c = ClientRectInWindow(*w);
  const POINT co{origin.x + c.left, origin.y + c.top};
  const RECT childClip = Intersect(vis, RECT{co.x, co.y, co.x + c.width(), co.y + c.height()});
  if (Empty(childClip)) return;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    WndObject* k = Find(*it);
    if (!k || !(k->style & WS_VISIBLE)) continue;
    CollectParts(*it, POINT{co.x + k->rect.left, co.y + k->rect.top}, childClip, out);
  }
}

uint64_t SubtreeGeneration(HWND h) {
  WndObject* w = Find(h);
  if (!w) return 0;
  // A missing window counts 0, and the generations of all visible descendants are added to the
  // window's own.
  uint64_t g = w->surface ? w->surface->Generation() : 0;
  for (HWND k : w->children)
    if (WndObject* kw = Find(k); kw && (kw->style & WS_VISIBLE)) g += SubtreeGeneration(k);
  return g;
}

std::shared_ptr<gdi::Surface> Sized(std::shared_ptr<gdi::Surface> s, int w, int h) {
  // Sizes are at least 1×1. A surface of the right size is reused; otherwise a new one is made,
  // which may be null if creation fails.
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (s && s->Width() == w && s->Height() == h) return s;
  return gdi::Surface::Create(w, h);
}

}  // namespace

std::shared_ptr<gdi::Surface> EnsureSurface(WndObject& w) {
  // A window of zero width or height still gets a 1×1 surface.
  const int width = std::max<int>(w.rect.width(), 1);
  const int height = std::max<int>(w.rect.height(), 1);
  if (w.surface && w.surface->Width() == width && w.surface->Height() == height) return w.surface;
  auto fresh = gdi::Surface::Create(width, height);
  if (!fresh) fresh = gdi::Surface::Create(1, 1);  // a window too large to hold draws nowhere
  // If even a 1×1 surface cannot be made, the window keeps its old surface, or null if it had
  // none.
  if (!fresh) return w.surface;
  if (w.surface) {
    // Keep what was drawn until the window repaints.
    Copy(*w.surface, 0, 0, *fresh, 0, 0, std::min(width, w.surface->Width()), std::min(height, w.surface->Height()));
  }
  w.surface = fresh;
  return fresh;
}

void ResizeSurface(WndObject& w) {
  // Only windows that already have a surface get a resized one; others get one the first time it
  // is asked for.
  if (w.surface) EnsureSurface(w);
}

void ResetCompositor() { C() = Cache{}; }

}  // namespace detail

using namespace detail;

std::shared_ptr<gdi::Surface> GetWindowSurface(HWND hwnd) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return nullptr;
  return EnsureSurface(*w);
}

std::shared_ptr<gdi::Surface> ComposeFrame(HWND topLevel) {
  // The halves leave room in int: the width, INT32_MAX/2 − INT32_MIN/2, equals INT32_MAX, and the
  // area is cut to the frame later.
  return ComposeFrame(topLevel, RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
}

std::shared_ptr<gdi::Surface> ComposeFrame(HWND topLevel, const RECT& area) {
  WndObject* w = Find(topLevel);
  if (!w || topLevel == Desktop()) return nullptr;
  auto& frames = C().frames;
  // Frames cached for windows that no longer exist are dropped.
  for (auto it = frames.begin(); it != frames.end();) {
    if (!Find(it->first)) it = frames.erase(it);
    else ++it;
  }
  auto& frame = frames[topLevel];
  const auto before = frame;
  frame = Sized(frame, w->rect.width(), w->rect.height());
  if (!frame) return nullptr;
  // A new surface is composed whole.
  ComposeFrameInto(topLevel, frame == before ? area : RECT{0, 0, frame->Width(), frame->Height()}, *frame);
  return frame;
}

bool ComposeFrameInto(HWND topLevel, const RECT& area, gdi::Surface& dst) {
  WndObject* w = Find(topLevel);
  if (!w || topLevel == Desktop()) return false;
  // dst must match the window's size, at least 1×1, exactly.
  if (dst.Width() != std::max(w->rect.width(), 1) || dst.Height() != std::max(w->rect.height(), 1)) return false;
  const RECT clip = Intersect(area, RECT{0, 0, dst.Width(), dst.Height()});
  if (Empty(clip)) return true;
  // A window whose surface covers the frame paints all of it.
  if (!w->surface || w->surface->Width() < dst.Width() || w->surface->Height() < dst.Height())
    for (int y = clip.top; y < clip.bottom; ++y)
      std::memset(dst.Row(y) + static_cast<size_t>(clip.left) * 4, 0, static_cast<size_t>(clip.width()) * 4);
  // The area is cleared to zero first only when the window's surface does not cover the frame.
  ComposeInto(dst, topLevel, POINT{0, 0}, clip);
  return true;
}

std::shared_ptr<gdi::Surface> ComposeScreen() {
  auto& screen = C().screen;
  screen = Sized(screen, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (!screen) return nullptr;
  screen->Clear(gdi::GetSysColor(gdi::COLOR_DESKTOP));
  // Top-level windows are drawn from last to first, so the first in the list is on top, each at
  // its screen position.
  const auto tops = GetChildWindows(0);
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    WndObject* t = Find(*it);
    if (!t || !(t->style & WS_VISIBLE)) continue;
    ComposeInto(*screen, *it, POINT{t->rect.left, t->rect.top}, RECT{0, 0, screen->Width(), screen->Height()});
  }
  screen->Touch();
  return screen;
}

namespace {

int64_t Area(const RECT& r) { return Empty(r) ? 0 : int64_t{r.width()} * r.height(); }

// Joins rectangles whose bounds cover little more than they do, and the
// least wasteful pairs until at most kMaxChanges are left.
constexpr size_t kMaxChanges = 4;
// Each pass finds the pair whose bounding box wastes the least area: the union minus both areas,
// which is negative when they overlap. For example, (0,0,10,10) and (10,0,20,10) waste 200 − 100 −
// 100 = 0 and are joined. Pairs are also joined while there are more than kMaxChanges rectangles.
void JoinChanges(std::vector<RECT>& rects) {
  for (bool joined = true; joined && rects.size() > 1;) {
    joined = false;
    size_t bi = 0, bj = 1;
    int64_t bestWaste = INT64_MAX;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        RECT u;
        gdi::UnionRect(&u, &rects[i], &rects[j]);
        const int64_t waste = Area(u) - Area(rects[i]) - Area(rects[j]);
        if (waste < bestWaste) bestWaste = waste, bi = i, bj = j;
      }
    if (bestWaste <= 0 || rects.size() > kMaxChanges) {
      gdi::UnionRect(&rects[bi], &rects[bi], &rects[bj]);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
      joined = true;
    }
  }
}

}  // namespace

std::vector<RECT> FrameChangesSince(HWND topLevel, FrameRecord& record) {
  WndObject* w = Find(topLevel);
  if (!w || topLevel == Desktop()) {
    record = {};
    return {};
  }
  // The whole frame is returned when the windows drawn, their surfaces or their visible rectangles
  // differ from the record. This always happens on the first call with an empty record, and it
  // also happens when nothing at all is drawn.
  const RECT whole{0, 0, w->rect.width(), w->rect.height()};
  std::vector<Drawn> drawn;
  CollectParts(topLevel, POINT{0, 0}, whole, drawn);
  FrameRecord now;
  for (const Drawn& d : drawn) {
    now.parts.push_back({d.window->hwnd, d.window->surface.get(), d.window->surface->Generation(), d.shown});
    d.window->surface->Taken();
  }
  std::vector<RECT> changed;
  bool same = now.parts.size() == record.parts.size() && !now.parts.empty();
  for (size_t i = 0; same && i < now.parts.size(); ++i) {
    const FrameRecord::Part &a = now.parts[i], &b = record.parts[i];
    same = a.hwnd == b.hwnd && a.surface == b.surface && gdi::EqualRect(&a.rect, &b.rect);
    // A part whose generation has not changed adds nothing; once a difference is found, the loop
    // stops at the next check.
    if (!same || a.generation == b.generation) continue;
    // Only what the window drew since, where the frame shows it.
    const RECT onSurface = drawn[i].window->surface->DrawnSince(b.generation);
    const POINT o = drawn[i].origin;
    const RECT part = Intersect(a.rect, RECT{onSurface.left + o.x, onSurface.top + o.y, onSurface.right + o.x,
                                             onSurface.bottom + o.y});
    if (!Empty(part)) changed.push_back(part);
  }
  // The record always takes the present state, so the next call reports changes from here on.
  record = std::move(now);
  if (!same) return {whole};
  JoinChanges(changed);
  return changed;
}

std::shared_ptr<gdi::Surface> SoleSurface(HWND topLevel, const RECT& area, POINT* at) {
  WndObject* w = Find(topLevel);
  if (!w || topLevel == Desktop() || Empty(area)) return nullptr;
  std::vector<Drawn> drawn;
  CollectParts(topLevel, POINT{0, 0}, RECT{0, 0, w->rect.width(), w->rect.height()}, drawn);
  // Looks from the topmost window down. The first window touching the area must show all of it in
  // Rgb32, and at receives the area's top-left corner in that surface's coordinates.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    const RECT inside = Intersect(it->shown, area);
    if (Empty(inside)) continue;
    // The topmost window in the area: it must show all of it.
    if (!gdi::EqualRect(&inside, &area)) return nullptr;
    const auto& s = it->window->surface;
    if (s->PixelFormat() != gdi::Surface::Format::Rgb32) return nullptr;
    if (at) *at = POINT{area.left - it->origin.x, area.top - it->origin.y};
    return s;
  }
  return nullptr;
}

uint64_t FrameGeneration(HWND topLevel) {
  // Combines the layout generation with the sum of the surface generations, so that a change in
  // either one changes the value.
  return LayoutGeneration() * 0x9E3779B97F4A7C15ull + SubtreeGeneration(topLevel);
}

}  // namespace win
