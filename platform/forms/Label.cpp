#include "platform/forms/Label.h"

#include "platform/forms/Paint.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

void Label::SetCaption(std::string c) {
  if (c == caption_) return;
  caption_ = std::move(c);
  if (!fit()) Invalidate();
  Change();
}

void Label::SetFont(FontRef f) {
  Control::SetFont(std::move(f));
  fit();
}

UINT Label::format() const {
  // A tab moves on to the next column (eight average characters).
  UINT f = gdi::DT_WORDBREAK | gdi::DT_EXPANDTABS;
  if (alignment_ == 1) f |= gdi::DT_RIGHT;
  else if (alignment_ == 2) f |= gdi::DT_CENTER;
  if (!useMnemonic_) f |= gdi::DT_NOPREFIX;
  return f;
}

// With AutoSize the label grows to its text: one line per line of the
// caption, or, with WordWrap, wrapped at its width and as high as needed.
// True when the label was fitted (and so repainted).
bool Label::fit() {
  if (!autoSize_ || !font_) return false;
  MeasureDC m(font_);
  const RECT r = PixelRect();
  RECT calc{0, 0, wordWrap_ ? std::max<LONG>(r.width(), 1) : 0x7FFF, 0};
  UINT f = format() | gdi::DT_CALCRECT;
  if (!wordWrap_) f &= ~gdi::DT_WORDBREAK;
  gdi::DrawText(m.dc(), caption_, &calc, f);
  const int w = wordWrap_ ? r.width() : calc.right;
  wrapWidth_ = wordWrap_ ? w : -1;
  const int h = caption_.empty() ? m.LineHeight() : calc.bottom;
  const RECT fitted{r.left, r.top, r.left + w, r.top + h};
  // A text that keeps the label's box (a count going up) repaints the box alone.
  if (fitted != r) SetPixelRect(fitted);
  else Invalidate();
  return true;
}

// A wrapping label that is given another width wraps again at it.
void Label::OnResized() {
  if (autoSize_ && wordWrap_ && PixelRect().width() != wrapWidth_) fit();
}

void Label::PaintWindowless(HDC dc) {
  RECT r = PixelRect();
  if (backStyle_ == 1) FillOle(dc, r, backColor_);
  if (borderStyle_) {
    HBRUSH b = gdi::CreateSolidBrush(0);
    gdi::FrameRect(dc, &r, b);
    gdi::DeleteObject(b);
    gdi::InflateRect(&r, -1, -1);
  }
  const int saved = gdi::SaveDC(dc);
  if (font_) gdi::SelectObject(dc, font_->Handle());
  gdi::SetTextColor(dc, TranslateColor(Enabled() ? foreColor_ : 0x80000011));
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  gdi::DrawText(dc, caption_, &r, format());
  gdi::RestoreDC(dc, saved);
}

void Label::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const Label*>(&from)) {
    caption_ = o->caption_;
    autoSize_ = o->autoSize_;
    wordWrap_ = o->wordWrap_;
    alignment_ = o->alignment_;
    backStyle_ = o->backStyle_;
    useMnemonic_ = o->useMnemonic_;
    backColor_ = o->backColor_;
    foreColor_ = o->foreColor_;
    borderStyle_ = o->borderStyle_;
  }
}

}  // namespace forms
