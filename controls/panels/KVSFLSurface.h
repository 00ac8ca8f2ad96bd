// The list's own surface as its user control offers it: outer size in twips,
// the window's own border, colours, font, enabled state and mouse pointer,
// and the drawing verbs in pixels on the persistent image that the window
// shows. Lines and boxes cover both end points; text is written
// transparently with the top-left of its first cell at the current position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/Variant.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"

namespace kevor {

enum class KVSFLBox { None, Outline, Filled };

class KVSFLSurface {
 public:
  static constexpr int kTwipsPerPixel = 15;

  KVSFLSurface();
  ~KVSFLSurface();
  KVSFLSurface(const KVSFLSurface&) = delete;
  KVSFLSurface& operator=(const KVSFLSurface&) = delete;

  // ---- window and size ----
  win32::HWND hWnd() const { return hwnd_; }
  int32_t Width() const { return widthPx_ * kTwipsPerPixel; }   // twips
  int32_t Height() const { return heightPx_ * kTwipsPerPixel; }  // twips
  // Changing the size runs Resize before returning.
  void SetHeight(int32_t twips);
  void SetSizePixels(int width, int height);
  double ScaleWidth() const;  // inner size in pixels
  double ScaleHeight() const;
  bool WindowBorder() const { return border_; }
  void SetWindowBorder(bool on);

  // ---- properties ----
  uint32_t BackColor() const { return backColor_; }
  // False for a value that is no OLE colour; nothing changes then.
  bool SetBackColor(uint32_t oleColor);
  uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(uint32_t oleColor) { foreColor_ = oleColor; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int16_t MousePointer() const { return mousePointer_; }
  void SetMousePointer(int16_t kind) { mousePointer_ = kind; }
  automation::ObjectRef MouseIcon() const { return mouseIcon_; }
  void SetMouseIcon(automation::ObjectRef icon) { mouseIcon_ = std::move(icon); }

  // ---- font ----
  const std::string& FontName() const { return fontName_; }
  double FontSize() const { return fontSize_; }
  bool FontBold() const { return bold_; }
  bool FontItalic() const { return italic_; }
  void SetFont(std::string name, double size);
  void SetFontSize(double size);
  void SetFontBold(bool on);
  void SetFontItalic(bool on);
  // Tests draw every face with the drawing layer's exact test face.
  static void SetFaceOverride(std::string face);

  // ---- drawing on the persistent image (pixels) ----
  void Cls();
  void Line(int x1, int y1, int x2, int y2, uint32_t oleColor, KVSFLBox box = KVSFLBox::None);
  void SetDrawWidth(int w) { drawWidth_ = w < 1 ? 1 : w; }
  double CurrentX = 0;
  double CurrentY = 0;
  void Print(std::string_view text);  // moves CurrentX behind the text
  double TextWidth(std::string_view text);
  // The whole picture stretched onto the box; false when it cannot be drawn.
  bool PaintPicture(const automation::ObjectRef& picture, int x, int y, int width, int height,
                    win32::DWORD rop = 0x00CC0020);
  // The platform's multi-line text drawing with the surface's font and colour.
  int DrawTextA(std::string_view text, win32::RECT* rect, win32::UINT format);
  // Colour at a pixel of the image (COLORREF); -1 outside.
  int32_t Point(int x, int y) const;
  // Shows the image in the window.
  void Refresh();
  // How often the image was shown (tests tell a repaint by it).
  uint64_t RefreshCount() const { return refreshes_; }

  // ---- notices to the owner ----
  std::function<void()> Resize;
  std::function<void(std::string_view)> PropertyChanged;
  std::function<void(int16_t button, int16_t shift, float x, float y)> MouseDown, MouseMove, MouseUp;
  std::function<void()> DblClick;
  std::function<void(int16_t keyCode, int16_t shift)> KeyDown, KeyUp;
  std::function<void(int16_t keyAscii)> KeyPress;

  // OLE colour to COLORREF: system colours resolved, anything else that is no
  // colour gives nothing.
  static std::optional<win32::COLORREF> Resolve(uint32_t oleColor);

 private:
  void ResizeImage();
  void SelectFont();

  win32::HWND hwnd_ = 0;
  int widthPx_ = 100;
  int heightPx_ = 100;
  bool border_ = false;
  uint32_t backColor_ = 0xFFFFFF;
  uint32_t foreColor_ = 0x80000012u;
  bool enabled_ = true;
  int16_t mousePointer_ = 0;
  automation::ObjectRef mouseIcon_;
  std::string fontName_ = "Arial";
  double fontSize_ = 8.25;
  bool bold_ = false, italic_ = false;
  int drawWidth_ = 1;
  uint64_t refreshes_ = 0;
  std::shared_ptr<gdi::Surface> image_;
  win32::HBITMAP bitmap_ = 0;
  win32::HDC dc_ = 0;
  win32::HFONT font_ = 0;
};

}  // namespace kevor
