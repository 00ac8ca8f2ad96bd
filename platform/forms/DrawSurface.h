// The drawing verbs shared by forms, picture boxes and user controls: scale
// mode, current position, colours, pen and fill styles, font, a background
// picture, and the persistent image (AutoRedraw) that receives the drawing
// and is shown on every repaint.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"
#include "platform/forms/Font.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/Picture.h"

namespace forms {

using PictureRef = std::shared_ptr<pictures::Picture>;

enum class LineBox { None, Box, BoxFilled };  // Line ..., B and Line ..., BF

class DrawSurface {
 public:
  explicit DrawSurface(int16_t scaleMode = vbTwips);
  ~DrawSurface();
  DrawSurface(const DrawSurface&) = delete;
  DrawSurface& operator=(const DrawSurface&) = delete;

  // ---- the window drawn on ----
  void Attach(HWND hwnd);
  void Detach();
  // After the window's client size changed: the own device context and the
  // persistent image follow the new size (the image keeps what it holds).
  void ClientResized();
  HWND Window() const { return hwnd_; }
  // Paints the window: the persistent image when AutoRedraw is set, else the
  // background colour and the background picture. Returns false when the
  // owner should raise its Paint event (no persistent image).
  bool PaintWindow(HDC dc);

  // ---- scale ----
  int16_t ScaleMode() const { return scaleMode_; }
  void SetScaleMode(int16_t mode);
  double ScaleWidth() const;
  double ScaleHeight() const;
  double XToPixels(double x) const { return UnitsToPixels(x, scaleMode_); }
  double PixelsToX(double px) const { return PixelsToUnits(px, scaleMode_); }
  int Px(double v) const { return ToPixelInt(v, scaleMode_); }

  // ---- state ----
  uint32_t ForeColor() const { return foreColor_; }
  uint32_t BackColor() const { return backColor_; }
  uint32_t FillColor() const { return fillColor_; }
  int16_t FillStyle() const { return fillStyle_; }
  int16_t DrawMode() const { return drawMode_; }
  int16_t DrawStyle() const { return drawStyle_; }
  int16_t DrawWidth() const { return drawWidth_; }
  bool FontTransparent() const { return fontTransparent_; }
  void SetForeColor(uint32_t c) { foreColor_ = c; }
  // Setting the background clears the drawing, as the framework does.
  void SetBackColor(uint32_t c);
  void SetFillColor(uint32_t c) { fillColor_ = c; }
  void SetFillStyle(int16_t s) { if (s >= 0 && s <= 7) fillStyle_ = s; }
  void SetDrawMode(int16_t m) { if (m >= 1 && m <= 16) drawMode_ = m; }
  void SetDrawStyle(int16_t s) { if (s >= 0 && s <= 6) drawStyle_ = s; }
  void SetDrawWidth(int16_t w) { if (w >= 1) drawWidth_ = w; }
  void SetFontTransparent(bool t) { fontTransparent_ = t; }
  // The last pixel of Line: excluded unless the owner's drawing asks for it.
  void SetLineEndPoint(gdi::EndPoint e) { lineEnd_ = e; }

  const FontRef& Font() const { return font_; }
  void SetFont(FontRef f);

  double CurrentX() const { return currentX_; }
  double CurrentY() const { return currentY_; }
  void SetCurrentX(double v) { currentX_ = v; }
  void SetCurrentY(double v) { currentY_ = v; }

  bool AutoRedraw() const { return autoRedraw_; }
  void SetAutoRedraw(bool on);

  const PictureRef& Picture() const { return picture_; }
  // A new background; with AutoRedraw the persistent image starts again from it.
  void SetPicture(PictureRef p);
  // A copy of the persistent image as a bitmap picture (the empty picture
  // when there is none).
  PictureRef Image() const;

  // The device context that the verbs draw on (the persistent image's with
  // AutoRedraw, else the window's own), set up with the font, the text colour
  // as foreground, transparent text and no fill.
  HDC hDC();

  // ---- verbs; coordinates in scale units, colours as OLE colours ----
  void Cls();
  void Line(double x1, double y1, double x2, double y2, std::optional<uint32_t> color = std::nullopt,
            LineBox box = LineBox::None);
  // Line -(x2, y2): from the current position.
  void LineTo(double x2, double y2, std::optional<uint32_t> color = std::nullopt, LineBox box = LineBox::None);
  void PSet(double x, double y, std::optional<uint32_t> color = std::nullopt);
  // The colour at a point; -1 outside the drawing area.
  int32_t Point(double x, double y);
  // Writes at the current position; a new line returns to x 0 below the text,
  // otherwise the position moves to the end of the text.
  void Print(std::string_view text, bool newLine = true);
  double TextWidth(std::string_view text);
  double TextHeight(std::string_view text);
  // Negative or omitted extents take the picture's own size (source too).
  void PaintPicture(const pictures::Picture& pic, double x, double y, std::optional<double> width = {},
                    std::optional<double> height = {}, std::optional<double> srcX = {},
                    std::optional<double> srcY = {}, std::optional<double> srcWidth = {},
                    std::optional<double> srcHeight = {}, DWORD rop = gdi::SRCCOPY);

  // Asks for a repaint of the whole window (and paints at once).
  void Refresh();

 private:
  void prepare(HDC dc);
  HDC drawDC();
  void drawn();  // after a verb: show persistent drawing
  void resizeImage(int w, int h);
  void fillBackground(HDC dc, int w, int h);
  SIZE clientSize() const;
  void releaseWindowDC();

  HWND hwnd_ = 0;
  HDC windowDC_ = 0;
  int16_t scaleMode_;
  uint32_t foreColor_ = vbButtonText;
  uint32_t backColor_ = vbButtonFace;
  uint32_t fillColor_ = 0;
  int16_t fillStyle_ = 1;
  int16_t drawMode_ = 13;
  int16_t drawStyle_ = 0;
  int16_t drawWidth_ = 1;
  bool fontTransparent_ = true;
  gdi::EndPoint lineEnd_ = gdi::EndPoint::Exclude;
  FontRef font_;
  double currentX_ = 0, currentY_ = 0;
  bool autoRedraw_ = false;
  PictureRef picture_;
  std::shared_ptr<gdi::Surface> image_;
  HBITMAP imageBitmap_ = 0;
  HDC imageDC_ = 0;
};

}  // namespace forms
