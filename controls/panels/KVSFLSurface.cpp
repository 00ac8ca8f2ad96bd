/*
 * Backs the list's surface with a memory device context that holds one bitmap made over a
 * persistent pixel image, and one selected font. Size and border changes rebuild the image,
 * keeping the pixels where the old and new sizes overlap, and then raise Resize. Font setters
 * rebuild the font. Drawing verbs first resolve their OLE colour and draw nothing in colour when
 * it resolves to nothing. The constructor creates the DC before ResizeImage and SelectFont because
 * both select objects into it.
 */
#include "controls/panels/KVSFLSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/pictures/Picture.h"
#include "platform/text/Numbers.h"

namespace kevor {

namespace {

// A function-local static shared by every surface, so one override reaches all of them; while it
// is empty each surface uses its own font name.
std::string& FaceOverride() {
  static std::string face;
  return face;
}

// When the checked conversion gives no value, 0 is used instead.
int RoundPx(double v) { return text::CheckedToI4(v).value_or(0); }

}  // namespace

void KVSFLSurface::SetFaceOverride(std::string face) { FaceOverride() = std::move(face); }

std::optional<win32::COLORREF> KVSFLSurface::Resolve(uint32_t oleColor) {
  // High byte 0 is a plain RGB value and passes through unchanged, e.g. 0xC0C0C0 stays 0xC0C0C0.
  if ((oleColor & 0xFF000000u) == 0) return oleColor;
  // High byte 0x80, bytes 1 and 2 zero and an index below COLOR_COUNT give a system colour looked
  // up by that index; any other pattern gives nothing.
  if ((oleColor & 0xFFFFFF00u) == 0x80000000u && (oleColor & 0xFF) < gdi::COLOR_COUNT)
    return gdi::GetSysColor(static_cast<int>(oleColor & 0xFF));
  return std::nullopt;
}

KVSFLSurface::KVSFLSurface() {
  dc_ = gdi::CreateCompatibleDC(0);
  gdi::SetBkMode(dc_, gdi::TRANSPARENT);
  ResizeImage();
  SelectFont();
}

KVSFLSurface::~KVSFLSurface() {
  gdi::DeleteDC(dc_);
  if (bitmap_) gdi::DeleteObject(bitmap_);
  if (font_) gdi::DeleteObject(font_);
}

// The border takes one pixel on each side, hence 2; e.g. 100 px with a border gives 98, and the
// result never drops below 0.
double KVSFLSurface::ScaleWidth() const { return std::max(0, widthPx_ - (border_ ? 2 : 0)); }
double KVSFLSurface::ScaleHeight() const { return std::max(0, heightPx_ - (border_ ? 2 : 0)); }

void KVSFLSurface::SetHeight(int32_t twips) {
  // At 15 twips per pixel, 300 twips gives 20 px; the width is kept.
  SetSizePixels(widthPx_, RoundPx(static_cast<double>(twips) / kTwipsPerPixel));
}

void KVSFLSurface::SetSizePixels(int width, int height) {
  width = std::clamp(width, 0, gdi::Surface::kMaxSide);
  height = std::clamp(height, 0, gdi::Surface::kMaxSide);
  // Equal sizes return here, so Resize is raised only on a real change.
  if (width == widthPx_ && height == heightPx_) return;
  widthPx_ = width;
  heightPx_ = height;
  ResizeImage();
  if (Resize) Resize();
}

void KVSFLSurface::SetWindowBorder(bool on) {
  if (on == border_) return;
  border_ = on;
  ResizeImage();
  if (Resize) Resize();
}

void KVSFLSurface::ResizeImage() {
  // An inner size of 0 still asks for a 1×1 image.
  const int w = std::max(1, static_cast<int>(ScaleWidth()));
  const int h = std::max(1, static_cast<int>(ScaleHeight()));
  if (image_ && image_->Width() == w && image_->Height() == h) return;
  auto next = gdi::Surface::Create(w, h);
  // If the new image cannot be made, the old image and bitmap stay selected and in use.
  if (!next) return;
  // The image keeps what it holds where the sizes overlap.
  if (image_) {
    const int cw = std::min(w, image_->Width());
    std::vector<uint32_t> run(static_cast<size_t>(cw));
    for (int y = 0; y < std::min(h, image_->Height()); ++y) {
      image_->ReadRun(0, y, cw, run.data());
      next->WriteRun(0, y, cw, run.data());
    }
  }
  // The new bitmap is selected before the old one is deleted, so the old one is no longer in the
  // DC when it goes.
  const win32::HBITMAP bitmap = gdi::CreateBitmapForSurface(next);
  gdi::SelectObject(dc_, bitmap);
  if (bitmap_) gdi::DeleteObject(bitmap_);
  bitmap_ = bitmap;
  image_ = std::move(next);
}

bool KVSFLSurface::SetBackColor(uint32_t oleColor) {
  // Only values that Resolve accepts are stored, and they are kept in OLE form and resolved again
  // at each Cls.
  if (!Resolve(oleColor)) return false;
  backColor_ = oleColor;
  return true;
}

void KVSFLSurface::SetEnabled(bool on) { enabled_ = on; }

void KVSFLSurface::SetFont(std::string name, double size) {
  fontName_ = std::move(name);
  fontSize_ = size;
  SelectFont();
}

void KVSFLSurface::SetFontSize(double size) {
  // Sizes not above 0 (NaN included) or above 2048 are ignored; SetFont does not check its size
  // this way.
  if (!(size > 0) || size > 2048) return;
  fontSize_ = size;
  SelectFont();
}

void KVSFLSurface::SetFontBold(bool on) {
  bold_ = on;
  SelectFont();
}

void KVSFLSurface::SetFontItalic(bool on) {
  italic_ = on;
  SelectFont();
}

void KVSFLSurface::SelectFont() {
  const std::string& face = FaceOverride().empty() ? fontName_ : FaceOverride();
  const win32::HFONT font = gdi::CreateFont(gdi::FontHeightFromPoints(fontSize_), 0, 0, 0,
                                            bold_ ? gdi::FW_BOLD : gdi::FW_NORMAL, italic_ ? 1 : 0, 0, 0, 0, 0,
                                            0, 0, 0, face);
  // If creation fails, the previous font stays selected and owned.
  if (!font) return;
  gdi::SelectObject(dc_, font);
  if (font_) gdi::DeleteObject(font_);
  font_ = font;
}

void KVSFLSurface::Cls() {
  // A back colour that no longer resolves skips the clear, but the image is still touched and the
  // position reset.
  if (auto c = Resolve(backColor_)) image_->Clear(*c);
  image_->Touch();
  CurrentX = CurrentY = 0;
}

void KVSFLSurface::Line(int x1, int y1, int x2, int y2, uint32_t oleColor, KVSFLBox box) {
  const auto color = Resolve(oleColor);
  if (!color) return;
  if (box != KVSFLBox::None) {
    // Right and bottom get +1 because the rectangle excludes those edges; e.g. corners (2,3) and
    // (5,7) cover columns 2..5 and rows 3..7.
    const win32::RECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
    const win32::HBRUSH brush = gdi::CreateSolidBrush(*color);
    if (box == KVSFLBox::Filled)
      gdi::FillRect(dc_, &r, brush);
    else
      gdi::FrameRect(dc_, &r, brush);
    gdi::DeleteObject(brush);
  } else {
    const win32::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, drawWidth_, *color);
    // The previous pen is put back before the new one is deleted.
    const win32::HGDIOBJ old = gdi::SelectObject(dc_, pen);
    gdi::MoveToEx(dc_, x1, y1, nullptr);
    gdi::DrawLineTo(dc_, x2, y2, gdi::EndPoint::Include);
    gdi::SelectObject(dc_, old);
    gdi::DeleteObject(pen);
  }
  CurrentX = x2;
  CurrentY = y2;
}

void KVSFLSurface::Print(std::string_view text) {
  // The width is measured first, so CurrentX advances even when the fore colour resolves to
  // nothing and no text is drawn.
  const double width = TextWidth(text);
  if (auto c = Resolve(foreColor_)) {
    gdi::SetTextColor(dc_, *c);
    gdi::TextOut(dc_, RoundPx(CurrentX), RoundPx(CurrentY), text);
  }
  CurrentX += width;
}

double KVSFLSurface::TextWidth(std::string_view text) {
  win32::SIZE size{};
  // A failed measurement counts as width 0.
  if (!gdi::GetTextExtentPoint32(dc_, text, &size)) return 0;
  return size.cx;
}

bool KVSFLSurface::PaintPicture(const automation::ObjectRef& picture, int x, int y, int width, int height,
                                win32::DWORD rop) {
  const auto* pic = dynamic_cast<const pictures::Picture*>(picture.get());
  if (!pic || pic->Type() == pictures::PICTYPE_NONE) return false;
  // The picture's full pixel size is the source, stretched onto width×height.
  return pic->Draw(dc_, x, y, width, height, 0, 0, pic->PixelWidth(), pic->PixelHeight(), rop);
}

int KVSFLSurface::DrawTextA(std::string_view text, win32::RECT* rect, win32::UINT format) {
  if (auto c = Resolve(foreColor_)) gdi::SetTextColor(dc_, *c);
  return gdi::DrawText(dc_, text, rect, format);
}

int32_t KVSFLSurface::Point(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_->Width() || y >= image_->Height()) return -1;
  return static_cast<int32_t>(image_->GetPixel(x, y));
}

void KVSFLSurface::Refresh() {
  image_->Touch();
  ++refreshes_;
}

}  // namespace kevor
