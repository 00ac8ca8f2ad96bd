#include "platform/forms/CaptionControl.h"

#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"

namespace forms {

void CaptionControl::DrawCaption(HDC dc, RECT r, UINT format) const {
  if (font_) gdi::SelectObject(dc, font_->Handle());
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetTextColor(dc, TranslateColor(Enabled() ? foreColor_ : 0x80000011));
  gdi::DrawText(dc, caption_, &r, format);
}

void CaptionControl::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const CaptionControl*>(&from)) {
    caption_ = o->caption_;
    backColor_ = o->backColor_;
    foreColor_ = o->foreColor_;
  }
}

}  // namespace forms
