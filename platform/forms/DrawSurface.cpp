/*
 * Puts the drawing verbs into practice on one window, or on a persistent off-screen image when
 * AutoRedraw is on. drawDC chooses the target: the image's memory DC, or the window's DC, taken
 * lazily and held until a resize or Detach. Every verb maps scale units to pixels with Px, selects
 * a pen and brush for that single call through Tools, and then calls drawn, which invalidates the
 * window so that PaintWindow blits the image. Resizing rebuilds the image with the background
 * first and then copies over the part of the old image that still fits.
 */
#include "platform/forms/DrawSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Strings.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"

namespace forms {

namespace {

int PenStyleOf(int16_t drawStyle, int16_t width) {
  // GDI draws patterned pens only one pixel wide, so any wider pen becomes solid unless it is the
  // null style. For example, drawStyle 1 with width 3 gives PS_SOLID.
  if (width > 1 && drawStyle != 5) return gdi::PS_SOLID;
  switch (drawStyle) {
    case 1: return gdi::PS_DASH;
    case 2: return gdi::PS_DOT;
    case 3: return gdi::PS_DASHDOT;
    case 4: return gdi::PS_DASHDOTDOT;
    case 5: return gdi::PS_NULL;
    case 6: return gdi::PS_INSIDEFRAME;
    default: return gdi::PS_SOLID;
  }
}

HBRUSH FillBrushOf(int16_t fillStyle, COLORREF color) {
  switch (fillStyle) {
    case 0: return gdi::CreateSolidBrush(color);
    case 2: return gdi::CreateHatchBrush(gdi::HS_HORIZONTAL, color);
    case 3: return gdi::CreateHatchBrush(gdi::HS_VERTICAL, color);
    case 4: return gdi::CreateHatchBrush(gdi::HS_BDIAGONAL, color);
    case 5: return gdi::CreateHatchBrush(gdi::HS_FDIAGONAL, color);
    case 6: return gdi::CreateHatchBrush(gdi::HS_CROSS, color);
    case 7: return gdi::CreateHatchBrush(gdi::HS_DIAGCROSS, color);
    // Style 1, the default fillStyle_, and any unlisted value return no brush, so the DC's null
    // brush leaves boxes unfilled.
    default: return 0;
  }
}

// The pen of the last line this thread drew, kept for the next one in the
// same style (a progress line drawn every row).
struct KeptPen {
  int style = -1, width = 0;
  COLORREF color = 0;
  HPEN pen = 0;
};

// Keeps one pen per thread. A call with a different style, width or colour deletes the old pen and
// creates a new one. Callers pass keptPen to Tools so the pen is not deleted after use.
HPEN PenFor(int style, int width, COLORREF color) {
  thread_local KeptPen kept;
  if (kept.pen && kept.style == style && kept.width == width && kept.color == color) return kept.pen;
  if (kept.pen) gdi::DeleteObject(kept.pen);
  kept = KeptPen{style, width, color, gdi::CreatePen(style, width, color)};
  return kept.pen;
}

// Selects a pen and a brush for one verb and puts the stock ones back after
// (the DC comes with the null brush selected). A kept pen is not deleted.
class Tools {
 public:
  Tools(HDC dc, HPEN pen, HBRUSH brush, bool keptPen = false)
      : dc_(dc), pen_(pen), brush_(brush), keptPen_(keptPen) {
    if (pen_) gdi::SelectObject(dc_, pen_);
    if (brush_) gdi::SelectObject(dc_, brush_);
  }
  ~Tools() {
    // The black stock pen is selected first so the pen is no longer in the DC when it is deleted
    // below.
    gdi::SelectObject(dc_, gdi::GetStockObject(gdi::BLACK_PEN));
    if (brush_) gdi::SelectObject(dc_, gdi::GetStockObject(gdi::NULL_BRUSH));
    if (pen_ && !keptPen_) gdi::DeleteObject(pen_);
    if (brush_) gdi::DeleteObject(brush_);
  }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  bool keptPen_;
};

}  // namespace

DrawSurface::DrawSurface(int16_t scaleMode) : scaleMode_(scaleMode), font_(Font::Create()) {}

DrawSurface::~DrawSurface() {
  Detach();
  // Detach only releases the window DC. The image DC and its bitmap belong to this object.
  if (imageDC_) gdi::DeleteDC(imageDC_);
  if (imageBitmap_) gdi::DeleteObject(imageBitmap_);
}

void DrawSurface::Attach(HWND hwnd) {
  hwnd_ = hwnd;
  ClientResized();
}

void DrawSurface::releaseWindowDC() {
  if (windowDC_) win::ReleaseDC(hwnd_, windowDC_);
  windowDC_ = 0;
}

void DrawSurface::Detach() {
  releaseWindowDC();
  hwnd_ = 0;
}

SIZE DrawSurface::clientSize() const {
  RECT rc;
  if (!hwnd_ || !win::GetClientRect(hwnd_, &rc)) return SIZE{};
  return SIZE{rc.width(), rc.height()};
}

// The window's DC is taken when something is drawn into it: a window's DC
// holds its whole surface, which a window never drawn (a hidden panel)
// does not need.
void DrawSurface::ClientResized() {
  releaseWindowDC();
  if (autoRedraw_) {
    const SIZE s = clientSize();
    resizeImage(s.cx, s.cy);
  }
}

void DrawSurface::fillBackground(HDC dc, int w, int h) {
  HBRUSH b = gdi::CreateSolidBrush(TranslateColor(backColor_));
  RECT rc{0, 0, w, h};
  gdi::FillRect(dc, &rc, b);
  gdi::DeleteObject(b);
  if (picture_ && picture_->Type() != pictures::PICTYPE_NONE)
    picture_->Draw(dc, 0, 0, picture_->PixelWidth(), picture_->PixelHeight());
}

void DrawSurface::resizeImage(int w, int h) {
  // Clamped to 1x1 so that a zero-sized client still gets an image and imageDC_ is never left
  // without a bitmap.
  w = std::max(w, 1);
  h = std::max(h, 1);
  // An unchanged size keeps the current image as it is.
  if (image_ && image_->Width() == w && image_->Height() == h) return;
  auto surface = gdi::Surface::Create(w, h);
  // If the surface cannot be made, the old image stays in use at its old size.
  if (!surface) return;
  HBITMAP bitmap = gdi::CreateBitmapForSurface(surface);
  HDC dc = gdi::CreateCompatibleDC(0);
  gdi::SelectObject(dc, bitmap);
  // The new area starts as background plus picture, and the old drawing is copied over its
  // top-left overlap. Growing from 100x50 to 120x40 copies 100x40.
  fillBackground(dc, w, h);
  if (imageDC_) {
    gdi::BitBlt(dc, 0, 0, std::min(w, image_->Width()), std::min(h, image_->Height()), imageDC_, 0, 0, gdi::SRCCOPY);
    gdi::DeleteDC(imageDC_);
    gdi::DeleteObject(imageBitmap_);
  }
  image_ = std::move(surface);
  imageBitmap_ = bitmap;
  imageDC_ = dc;
}

bool DrawSurface::PaintWindow(HDC dc) {
  const SIZE s = clientSize();
  if (autoRedraw_ && imageDC_) {
    // The background only where the persistent image leaves the window bare.
    if (image_->Width() < s.cx || image_->Height() < s.cy) fillBackground(dc, s.cx, s.cy);
    // Returns true so the owner skips its Paint event: the image already holds the drawing.
    gdi::BitBlt(dc, 0, 0, image_->Width(), image_->Height(), imageDC_, 0, 0, gdi::SRCCOPY);
    return true;
  }
  fillBackground(dc, s.cx, s.cy);
  return false;
}

void DrawSurface::SetScaleMode(int16_t mode) {
  // Accepts 0 to 7 except 4. Any other value leaves the mode unchanged.
  if (mode < 0 || mode > 7 || mode == 4) return;
  scaleMode_ = mode;
}

double DrawSurface::ScaleWidth() const { return PixelsToX(clientSize().cx); }
double DrawSurface::ScaleHeight() const { return PixelsToX(clientSize().cy); }

void DrawSurface::SetBackColor(uint32_t c) {
  backColor_ = c;
  // Cls also resets CurrentX and CurrentY to 0.
  Cls();
}

void DrawSurface::SetFont(FontRef f) {
  if (f) font_ = std::move(f);
}

void DrawSurface::SetAutoRedraw(bool on) {
  if (on == autoRedraw_) return;
  autoRedraw_ = on;
  // Turning AutoRedraw off keeps the image. drawDC switches to the window DC, and PaintWindow no
  // longer uses the image.
  if (on) {
    const SIZE s = clientSize();
    resizeImage(s.cx, s.cy);
  }
}

void DrawSurface::SetPicture(PictureRef p) {
  picture_ = std::move(p);
  // The old drawing in the image is overwritten by the new background.
  if (autoRedraw_ && imageDC_) fillBackground(imageDC_, image_->Width(), image_->Height());
  if (hwnd_) win::InvalidateRect(hwnd_, nullptr, TRUE);
}

PictureRef DrawSurface::Image() const {
  if (!image_) return pictures::Picture::Empty();
  auto copy = gdi::Surface::Create(image_->Width(), image_->Height());
  if (!copy) return pictures::Picture::Empty();
  // Copies Width()*4 bytes from each row, so each pixel is four bytes.
  for (int y = 0; y < image_->Height(); ++y)
    std::copy_n(image_->Row(y), static_cast<size_t>(image_->Width()) * 4, copy->Row(y));
  return pictures::Picture::FromBitmap(gdi::CreateBitmapForSurface(copy));
}

void DrawSurface::prepare(HDC dc) {
  if (!dc) return;
  gdi::SelectObject(dc, font_->Handle());
  gdi::SetTextColor(dc, TranslateColor(foreColor_));
  gdi::SetBkColor(dc, TranslateColor(backColor_));
  gdi::SetBkMode(dc, fontTransparent_ ? gdi::TRANSPARENT : gdi::OPAQUE);
  gdi::SetROP2(dc, drawMode_);
  gdi::SelectObject(dc, gdi::GetStockObject(gdi::NULL_BRUSH));
}

HDC DrawSurface::drawDC() {
  // Without AutoRedraw the window DC is fetched on first use and kept. ClientResized and Detach
  // release it.
  if (!autoRedraw_ && !windowDC_ && hwnd_) windowDC_ = win::GetDC(hwnd_);
  HDC dc = autoRedraw_ ? imageDC_ : windowDC_;
  prepare(dc);
  return dc;
}

HDC DrawSurface::hDC() { return drawDC(); }

void DrawSurface::drawn() {
  // Erase is FALSE because the image covers the window, and PaintWindow fills any bare part
  // itself.
  if (autoRedraw_ && hwnd_) win::InvalidateRect(hwnd_, nullptr, FALSE);
}

void DrawSurface::Cls() {
  currentX_ = currentY_ = 0;
  if (autoRedraw_ && imageDC_) {
    fillBackground(imageDC_, image_->Width(), image_->Height());
    drawn();
  } else if (hwnd_ && !windowDC_ && !win::IsWindowVisible(hwnd_)) {
    win::InvalidateRect(hwnd_, nullptr, TRUE);  // painted whole when it shows
  } else if (hwnd_) {
    if (!windowDC_) windowDC_ = win::GetDC(hwnd_);
    const SIZE s = clientSize();
    if (windowDC_) fillBackground(windowDC_, s.cx, s.cy);
  }
}

void DrawSurface::Line(double x1, double y1, double x2, double y2, std::optional<uint32_t> color, LineBox box) {
  HDC dc = drawDC();
  // The current position moves even when there is no DC to draw on.
  currentX_ = x2;
  currentY_ = y2;
  if (!dc) return;
  const COLORREF c = TranslateColor(color.value_or(foreColor_));
  int ax = Px(x1), ay = Px(y1), bx = Px(x2), by = Px(y2);
  if (box == LineBox::None) {
    Tools t(dc, PenFor(PenStyleOf(drawStyle_, drawWidth_), drawWidth_, c), 0, true);
    gdi::MoveToEx(dc, ax, ay, nullptr);
    gdi::DrawLineTo(dc, bx, by, lineEnd_);
  } else {
    // Boxes cover both corners.
    if (ax > bx) std::swap(ax, bx);
    if (ay > by) std::swap(ay, by);
    if (box == LineBox::BoxFilled) {
      // BF fills with the line colour and ignores FillStyle and FillColor.
      Tools t(dc, gdi::CreatePen(gdi::PS_SOLID, 1, c), gdi::CreateSolidBrush(c));
      // GDI's Rectangle excludes the right and bottom edges, so +1 makes both corners drawn.
      // Corners 2 and 5 cover pixels 2 to 5.
      gdi::Rectangle(dc, ax, ay, bx + 1, by + 1);
    } else {
      Tools t(dc, gdi::CreatePen(PenStyleOf(drawStyle_, drawWidth_), drawWidth_, c),
              FillBrushOf(fillStyle_, TranslateColor(fillColor_)));
      gdi::Rectangle(dc, ax, ay, bx + 1, by + 1);
    }
  }
  drawn();
}

void DrawSurface::LineTo(double x2, double y2, std::optional<uint32_t> color, LineBox box) {
  Line(currentX_, currentY_, x2, y2, color, box);
}

void DrawSurface::PSet(double x, double y, std::optional<uint32_t> color) {
  HDC dc = drawDC();
  currentX_ = x;
  currentY_ = y;
  if (!dc) return;
  const COLORREF c = TranslateColor(color.value_or(foreColor_));
  const int px = Px(x), py = Px(y);
  // Width 1 draws a single pixel by including the end point of a zero-length line.
  if (drawWidth_ <= 1) {
    Tools t(dc, gdi::CreatePen(gdi::PS_SOLID, 1, c), 0);
    gdi::MoveToEx(dc, px, py, nullptr);
    gdi::DrawLineTo(dc, px, py, gdi::EndPoint::Include);
  } else {
    // Wider points are discs DrawWidth across. DrawWidth 5 gives r 2, an ellipse from px-2 to
    // px+3.
    const int r = drawWidth_ / 2;
    Tools t(dc, gdi::CreatePen(gdi::PS_SOLID, 1, c), gdi::CreateSolidBrush(c));
    gdi::Ellipse(dc, px - r, py - r, px - r + drawWidth_, py - r + drawWidth_);
  }
  drawn();
}

int32_t DrawSurface::Point(double x, double y) {
  HDC dc = drawDC();
  if (!dc) return -1;
  const COLORREF c = gdi::GetPixel(dc, Px(x), Px(y));
  // Maps GDI's CLR_INVALID, returned for points outside the clip area, to -1.
  return c == gdi::CLR_INVALID ? -1 : static_cast<int32_t>(c);
}

void DrawSurface::Print(std::string_view textIn, bool newLine) {
  HDC dc = drawDC();
  auto lines = text::SplitLines(textIn);
  // Empty text still counts as one line, so Print with newLine moves down one line.
  if (lines.empty()) lines.emplace_back();
  double x = currentX_, y = currentY_;
  gdi::TEXTMETRIC tm;
  if (dc) gdi::GetTextMetrics(dc, &tm);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (dc) gdi::TextOut(dc, Px(x), Px(y), lines[i]);
    const bool last = i + 1 == lines.size();
    // Every line but the last ends with a line break. The last one breaks only when newLine is
    // set, and otherwise leaves x at the end of its text.
    if (!last || newLine) {
      x = 0;
      y += PixelsToX(tm.tmHeight);
    } else {
      SIZE s{};
      if (dc) gdi::GetTextExtentPoint32(dc, lines[i], &s);
      x += PixelsToX(s.cx);
    }
  }
  currentX_ = x;
  currentY_ = y;
  drawn();
}

double DrawSurface::TextWidth(std::string_view textIn) {
  HDC dc = drawDC();
  if (!dc) return 0;
  LONG widest = 0;
  for (const auto& line : text::SplitLines(textIn)) {
    SIZE s{};
    gdi::GetTextExtentPoint32(dc, line, &s);
    widest = std::max(widest, s.cx);
  }
  return PixelsToX(widest);
}

double DrawSurface::TextHeight(std::string_view textIn) {
  HDC dc = drawDC();
  if (!dc) return 0;
  gdi::TEXTMETRIC tm;
  gdi::GetTextMetrics(dc, &tm);
  // At least one line. For example, "a\nb" measures as twice the font's tmHeight.
  const size_t lines = std::max<size_t>(1, text::SplitLines(textIn).size());
  return PixelsToX(static_cast<double>(tm.tmHeight) * static_cast<double>(lines));
}

void DrawSurface::PaintPicture(const pictures::Picture& pic, double x, double y, std::optional<double> width,
                               std::optional<double> height, std::optional<double> srcX,
                               std::optional<double> srcY, std::optional<double> srcWidth,
                               std::optional<double> srcHeight, DWORD rop) {
  HDC dc = drawDC();
  if (!dc || pic.Type() == pictures::PICTYPE_NONE) return;
  const int pw = pic.PixelWidth(), ph = pic.PixelHeight();
  // An omitted destination or source extent takes the picture's own pixel size, and an omitted
  // source origin starts at 0.
  const int cx = width ? Px(*width) : pw;
  const int cy = height ? Px(*height) : ph;
  const int sx = srcX ? Px(*srcX) : 0;
  const int sy = srcY ? Px(*srcY) : 0;
  const int sw = srcWidth ? Px(*srcWidth) : pw;
  const int sh = srcHeight ? Px(*srcHeight) : ph;
  pic.Draw(dc, Px(x), Px(y), cx, cy, sx, sy, sw, sh, rop);
  drawn();
}

void DrawSurface::Refresh() {
  if (!hwnd_) return;
  win::InvalidateRect(hwnd_, nullptr, TRUE);
  // UpdateWindow paints at once instead of waiting for the message loop.
  win::UpdateWindow(hwnd_);
}

}  // namespace forms
