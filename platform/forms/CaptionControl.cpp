/*
 * Draws the caption, and the focus mark around it, for caption controls, and copies their caption
 * and colours when a design is copied.
 */
#include "platform/forms/CaptionControl.h"

#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

void CaptionControl::DrawCaption(HDC dc, RECT r, UINT format) const {
  if (font_) gdi::SelectObject(dc, font_->Handle());
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetTextColor(dc, TranslateColor(Enabled() ? foreColor_ : 0x80000011));
  gdi::DrawText(dc, caption_, &r, format);
  // Buttons put their mark inside the raised edge; check and option boxes
  // around the caption.
  if (!DrawsFocusMark() || !ShowsFocusMark() || (format & gdi::DT_CENTER)) return;
  RECT text = r;
  // DT_CALCRECT only measures the text into text. Vertical centring is left out of the measuring
  // and done by hand below, so the mark sits where the centred text was drawn.
  gdi::DrawText(dc, caption_, &text, (format & ~static_cast<UINT>(gdi::DT_VCENTER)) | gdi::DT_CALCRECT);
  const int h = text.height();
  // For example, r 20 high with text 13 high moves the mark down 3 pixels; integer division drops
  // the half pixel.
  if (format & gdi::DT_VCENTER) gdi::OffsetRect(&text, 0, (r.height() - h) / 2);
  // The mark reaches one pixel left of and below the text, and is clipped at r's right edge.
  RECT mark{text.left - 1, text.top, std::min(static_cast<int>(r.right), static_cast<int>(text.right) + 1),
            text.bottom + 1};
  gdi::DrawFocusRect(dc, &mark);
}

void CaptionControl::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  // When from is not a caption control, only the base design is copied.
  if (auto* o = dynamic_cast<const CaptionControl*>(&from)) {
    caption_ = o->caption_;
    backColor_ = o->backColor_;
    foreColor_ = o->foreColor_;
  }
}

}  // namespace forms
