/*
 * Keeps an image control sized to its picture unless it stretches, and paints it windowless: an
 * optional one-pixel black frame, then the picture clipped inside it, at natural size or
 * stretched.
 */
#include "platform/forms/Image.h"

#include "platform/gdi/Gdi.h"

namespace forms {

void Image::SetPicture(PictureRef p) {
  picture_ = std::move(p);
  fit();
  Invalidate();
}

void Image::SetStretch(bool v) {
  stretch_ = v;
  fit();
  Invalidate();
}

void Image::fit() {
  // A stretched image, or one with no picture, keeps its size; otherwise a 40x30 picture with a
  // border gives a 42x32 box.
  if (stretch_ || !picture_ || picture_->Type() == pictures::PICTYPE_NONE) return;
  const RECT r = PixelRect();
  const int frame = borderStyle_ ? 2 : 0;
  SetPixelRect(RECT{r.left, r.top, r.left + picture_->PixelWidth() + frame, r.top + picture_->PixelHeight() + frame});
}

void Image::PaintWindowless(HDC dc) {
  RECT r = PixelRect();
  if (borderStyle_) {
    HBRUSH b = gdi::CreateSolidBrush(0);
    gdi::FrameRect(dc, &r, b);
    gdi::DeleteObject(b);
    gdi::InflateRect(&r, -1, -1);
  }
  if (!picture_ || picture_->Type() == pictures::PICTYPE_NONE) return;
  const int saved = gdi::SaveDC(dc);
  // Clipping keeps an unstretched picture larger than the box from drawing outside it.
  gdi::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (stretch_) picture_->Draw(dc, r.left, r.top, r.width(), r.height());
  else picture_->Draw(dc, r.left, r.top, picture_->PixelWidth(), picture_->PixelHeight());
  gdi::RestoreDC(dc, saved);
}

void Image::CopyDesign(const Control& from) {
  Control::CopyDesign(from);
  if (auto* o = dynamic_cast<const Image*>(&from)) {
    picture_ = o->picture_;
    stretch_ = o->stretch_;
    borderStyle_ = o->borderStyle_;
  }
}

}  // namespace forms
