/*
 * Helpers that draw one line of text on a device context. DcFont realises the selected font at
 * device size, Characters decodes UTF-8, and RunWidth measures the line. DcRunStyle turns the DC's
 * colours and font flags into a RunStyle. DrawRun then paints the background, glyph coverage,
 * mnemonic, underline and strikeout through a Painter. Callers that measure with the same dx they
 * draw with get a width that matches the drawn run.
 */
#include "platform/gdi/TextRun.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Ansi.h"

namespace gdi {

std::shared_ptr<FontInstance> DcFont(const DeviceContext& dc) {
  const auto& obj = dc.State().font.object;
  // With no font selected, a default LOGFONT is realised, and a zero height is passed on unscaled.
  LOGFONT lf = obj ? obj->log : LOGFONT{};
  if (lf.lfHeight != 0 && !dc.IsIdentityMapping()) {
    // Mapped modes scale the font with the drawing.
    const double h = std::fabs(lf.lfHeight * dc.ScaleY());
    const LONG px = std::max<LONG>(1, static_cast<LONG>(std::lround(std::min(h, 1e6))));
    lf.lfHeight = lf.lfHeight < 0 ? -px : px;
  }
  return FontInstance::Realize(lf);
}

std::u32string Characters(std::string_view utf8) { return text::ToU32(utf8); }

int RunWidth(FontInstance& font, std::u32string_view text, std::span<const int> dx) {
  int64_t w = 0;
  // The 64-bit sum, clamped to ±0x3FFFFFFF, keeps a long run from overflowing int, and leaves room
  // for callers to add an x position.
  for (size_t i = 0; i < text.size(); ++i) w += i < dx.size() ? dx[i] : font.Advance(text[i]);
  return static_cast<int>(std::clamp<int64_t>(w, -0x3FFFFFFF, 0x3FFFFFFF));
}

RunStyle DcRunStyle(const DeviceContext& dc) {
  const auto& st = dc.State();
  RunStyle s;
  const auto& f = st.font.object;
  s.underline = f && f->log.lfUnderline;
  s.strikeout = f && f->log.lfStrikeOut;
  s.color = RgbFromColorRef(st.textColor);
  s.fillBackground = st.bkMode == OPAQUE;
  s.background = RgbFromColorRef(st.bkColor);
  return s;
}

void DrawRun(Painter& painter, FontInstance& font, int x, int top, std::u32string_view text, const RunStyle& style,
             std::span<const int> dx) {
  const TEXTMETRIC& tm = font.Metrics();
  const int width = RunWidth(font, text, dx);
  const int baseline = top + tm.tmAscent;
  const Ink ink = Ink::Color(style.color);
  if (style.fillBackground) painter.Box(RECT{x, top, x + width, top + tm.tmHeight}, Ink::Color(style.background));
  // The painter's clip bounds, used below to skip glyph work that would be clipped anyway.
  const RECT reach = painter.Reach(0);
  int64_t penX = x;
  for (size_t i = 0; i < text.size(); ++i) {
    auto g = font.GlyphOf(text[i]);
    const int advance = i < dx.size() ? dx[i] : g->advance;
    // This check must come before the cast to int.
    if (penX > 0x3FFFFFFF || penX < -0x3FFFFFFF) break;  // far outside any surface
    const int px = static_cast<int>(penX);
    const int gx = px + g->left, gy = baseline - g->top;
    // Glyphs wholly outside the clip cost nothing more.
    if (gx < reach.right && gx + g->width > reach.left && gy < reach.bottom && gy + g->height > reach.top) {
      for (int row = 0; row < g->height; ++row) {
        painter.Coverage(gy + row, gx, g->coverage.data() + static_cast<size_t>(row) * g->width, g->width,
                         style.color);
      }
    }
    // The mnemonic line spans just that character's advance, explicit or from the glyph.
    if (static_cast<int>(i) == style.mnemonic) {
      const int uy = baseline + font.UnderlineOffset();
      painter.Box(RECT{px, uy, px + advance, uy + font.UnderlineThickness()}, ink);
    }
    penX += advance;
    // Without dx the pen only moves forward, so once it passes the clip by more than the widest
    // character, no later glyph can land inside. Explicit advances may move it back, so the loop
    // keeps going in that case.
    if (dx.empty() && penX - tm.tmMaxCharWidth > reach.right) break;  // the rest is clipped away
  }
  // Underline and strikeout run the full measured width, including characters skipped above.
  if (style.underline) {
    const int uy = baseline + font.UnderlineOffset();
    painter.Box(RECT{x, uy, x + width, uy + font.UnderlineThickness()}, ink);
  }
  if (style.strikeout) {
    const int sy = baseline - font.StrikeoutOffset();
    painter.Box(RECT{x, sy, x + width, sy + font.StrikeoutThickness()}, ink);
  }
}

}  // namespace gdi
