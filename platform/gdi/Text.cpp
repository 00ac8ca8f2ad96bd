// Single-line text output, measuring and font metrics.
#include <algorithm>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextRun.h"

namespace gdi {

namespace {

// Device lengths back in logical units.
LONG LogicalX(const DeviceContext& dc, int v) {
  // Dividing by the absolute scale keeps lengths positive under mirrored mappings. A device width
  // of 30 at ScaleX -1.5 gives 20 logical units.
  return dc.IsIdentityMapping() ? v : static_cast<LONG>(std::lround(v / std::fabs(dc.ScaleX())));
}
LONG LogicalY(const DeviceContext& dc, int v) {
  return dc.IsIdentityMapping() ? v : static_cast<LONG>(std::lround(v / std::fabs(dc.ScaleY())));
}

}  // namespace

// Gives the negative, character-height form of lfHeight at 96 pixels per inch: 12 points is 16
// pixels and returns -16. Non-finite input gives 0, and the clamp keeps the cast in range.
LONG FontHeightFromPoints(double points) {
  if (!std::isfinite(points)) return 0;
  const double px = std::nearbyint(std::clamp(points, -1e6, 1e6) * 96.0 / 72.0);
  return -static_cast<LONG>(px);
}

BOOL TextOut(HDC dc, int x, int y, std::string_view text) { return ExtTextOut(dc, x, y, 0, nullptr, text); }

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, std::string_view text, std::span<const int> dx) {
  auto dc = LookupDC(h);
  if (!dc) return FALSE;
  auto font = DcFont(*dc);
  const std::u32string chars = Characters(text);
  auto& st = dc->State();
  // Explicit advances are logical units.
  std::vector<int> ddx;
  // Only the advances that have a character are used. Each one is scaled to device pixels: 10 at
  // ScaleX -2 becomes 20.
  for (size_t i = 0; i < dx.size() && i < chars.size(); ++i) {
    ddx.push_back(static_cast<int>(std::lround(std::clamp(dx[i] * std::fabs(dc->ScaleX()), -1e6, 1e6))));
  }
  const int width = RunWidth(*font, chars, ddx);
  const TEXTMETRIC& tm = font->Metrics();
  const bool updateCp = st.textAlign & TA_UPDATECP;
  POINT p = dc->ToDevice(updateCp ? st.position : POINT{x, y});
  // Masking with TA_CENTER keeps both horizontal bits. A 40-pixel run centred at device x 100
  // starts at 80.
  switch (st.textAlign & TA_CENTER) {
    case TA_CENTER: p.x -= width / 2; break;
    case TA_RIGHT: p.x -= width; break;
    default: break;
  }
  int top = p.y;
  // TA_BASELINE includes the TA_BOTTOM bit, so it has to be tested first. DrawRun takes the cell
  // top, found by going up by the ascent or the full height.
  if ((st.textAlign & TA_BASELINE) == TA_BASELINE) top -= tm.tmAscent;
  else if (st.textAlign & TA_BOTTOM) top -= tm.tmHeight;

  Painter painter(*dc, 0);
  RunStyle style = DcRunStyle(*dc);
  if (rect) {
    const RECT r = dc->RectToDevice(*rect);
    if (options & ETO_OPAQUE) painter.Box(r, Ink::Color(style.background));
    if (options & ETO_CLIPPED) painter.Restrict(r);
    // The opaque rectangle already covers the background, so the run does not fill it a second
    // time.
    if (options & ETO_OPAQUE) style.fillBackground = false;
  }
  DrawRun(painter, *font, p.x, top, chars, style, ddx);
  // The current position moves only for left alignment, by the width turned back into logical
  // units.
  if (updateCp && (st.textAlign & TA_CENTER) == TA_LEFT) {
    st.position.x += LogicalX(*dc, width);
  }
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC h, std::string_view text, SIZE* out) {
  auto dc = LookupDC(h);
  if (!dc || !out) return FALSE;
  auto font = DcFont(*dc);
  const int width = RunWidth(*font, Characters(text));
  *out = SIZE{LogicalX(*dc, width), LogicalY(*dc, font->Metrics().tmHeight)};
  return TRUE;
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* out) {
  auto dc = LookupDC(h);
  if (!dc || !out) return FALSE;
  TEXTMETRIC tm = DcFont(*dc)->Metrics();
  // One realised font serves every style flag that does not change glyphs.
  if (const auto& f = dc->State().font.object) {
    tm.tmItalic = f->log.lfItalic ? 1 : 0;
    tm.tmUnderlined = f->log.lfUnderline ? 1 : 0;
    tm.tmStruckOut = f->log.lfStrikeOut ? 1 : 0;
  }
  if (!dc->IsIdentityMapping()) {
    for (LONG* v : {&tm.tmHeight, &tm.tmAscent, &tm.tmDescent, &tm.tmInternalLeading, &tm.tmExternalLeading}) {
      *v = LogicalY(*dc, *v);
    }
    for (LONG* v : {&tm.tmAveCharWidth, &tm.tmMaxCharWidth}) *v = LogicalX(*dc, *v);
  }
  *out = tm;
  return TRUE;
}

}  // namespace gdi
