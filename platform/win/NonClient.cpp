/*
 * Lays out a window's non-client area: the caption bar and close box, in coordinates relative to
 * the window's top-left corner. Hit testing and frame drawing both use this layout, so that
 * CaptionRect and CloseBox give the same click targets that PaintFrame draws. Frame thickness
 * comes from FrameInsets. PaintFrame draws onto a DC from GetWindowDC: the frame first, then the
 * caption, then the sunken client edge.
 */
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

bool Holds(const RECT& r, POINT p) { return gdi::PtInRect(&r, p); }

// Every bit of WS_CAPTION must be set; a style with only part of it has no caption.
bool HasCaption(const WndObject& w) { return (w.style & WS_CAPTION) == WS_CAPTION; }

// The caption bar in window coordinates.
RECT CaptionRect(const WndObject& w) {
  const RECT in = FrameInsets(w.style, w.exStyle);
  // The caption is inset by the left frame width, less the client-edge width. FrameInsets counts
  // that client edge in in.left, but it is drawn only around the client area.
  const int edge = in.left - ((w.exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0);
  return RECT{edge, edge, w.rect.width() - edge, edge + GetSystemMetrics(SM_CYCAPTION)};
}

// The close box at the right end of the caption bar.
RECT CloseBox(const WndObject& w) {
  const RECT cap = CaptionRect(w);
  // Example: a caption 18 high gives size 14, so the box is 16 wide and 14 high, starts 2 pixels
  // below the caption top, and ends 2 pixels inside the caption's right end. The max keeps size at
  // least 4 for tiny captions.
  const int size = std::max(4, static_cast<int>(cap.height()) - 4);
  const int right = cap.right - 2;
  const int top = cap.top + (cap.height() - size) / 2;
  return RECT{right - size - 2, top, right, top + size};
}

}  // namespace

int NonClientHitTest(const WndObject& w, POINT screen) {
  const POINT o = WindowScreenOrigin(w);
  // Converts screen coordinates to window coordinates, the space the client, caption and close-box
  // rectangles use.
  const POINT p{screen.x - o.x, screen.y - o.y};
  // The client area is tested first. The close box comes before the caption because the box lies
  // inside it. Any other point, even one outside the window, reports HTBORDER.
  if (Holds(ClientRectInWindow(w), p)) return HTCLIENT;
  if (HasCaption(w)) {
    if ((w.style & WS_SYSMENU) && Holds(CloseBox(w), p)) return HTCLOSE;
    if (Holds(CaptionRect(w), p)) return HTCAPTION;
  }
  return HTBORDER;
}

void PaintFrame(HWND hwnd) {
  WndObject* w = Find(hwnd);
  if (!w || hwnd == Desktop()) return;
  const RECT in = FrameInsets(w->style, w->exStyle);
  // A window with no insets has no non-client area to draw.
  if (!in.left && !in.top && !in.right && !in.bottom) return;
  const HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  RECT r{0, 0, w->rect.width(), w->rect.height()};

  if (w->style & (WS_THICKFRAME | WS_DLGFRAME)) {
    RECT face = r;
    gdi::DrawEdge(dc, &face, gdi::EDGE_RAISED, gdi::BF_RECT | gdi::BF_ADJUST);
    // The rest of the frame is button face.
    const int rest = in.left - ((w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0) - 2;
    // The raised edge takes 2 pixels. The rest of the frame width (client edge excluded) is filled
    // one ring at a time, each ring a pixel further in. Example: in.left 4 and no client edge
    // gives 2 rings of button face.
    for (int i = 0; i < rest; ++i) {
      gdi::FrameRect(dc, &face, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
      gdi::InflateRect(&face, -1, -1);
    }
  } else if (w->style & WS_BORDER) {
    gdi::FrameRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_WINDOWFRAME));
  }

  if (HasCaption(*w)) {
    // Caption colour follows whether this window's top-level window is active, so a captioned
    // child shares its top-level window's state.
    const bool active = GetActiveWindow() == TopLevelOf(hwnd);
    RECT cap = CaptionRect(*w);
    gdi::FillRect(dc, &cap, gdi::GetSysColorBrush(active ? gdi::COLOR_ACTIVECAPTION : gdi::COLOR_INACTIVECAPTION));
    // The font is created and deleted on every paint.
    const HFONT font = gdi::CreateFont(-11, 0, 0, 0, gdi::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    const HGDIOBJ oldFont = gdi::SelectObject(dc, font);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, gdi::GetSysColor(active ? gdi::COLOR_CAPTIONTEXT : gdi::COLOR_INACTIVECAPTIONTEXT));
    RECT text = cap;
    text.left += 4;
    // The title stops 2 pixels before the close box, so a long title is not drawn under it.
    // DT_NOPREFIX shows '&' as it stands.
    if (w->style & WS_SYSMENU) text.right = CloseBox(*w).left - 2;
    gdi::DrawText(dc, w->text, &text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT | gdi::DT_NOPREFIX);
    gdi::SelectObject(dc, oldFont);
    gdi::DeleteObject(font);
    if (w->style & WS_SYSMENU) {
      RECT box = CloseBox(*w);
      gdi::FillRect(dc, &box, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
      RECT edge = box;
      gdi::DrawEdge(dc, &edge, gdi::EDGE_RAISED, gdi::BF_RECT);
      const HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 2, gdi::GetSysColor(gdi::COLOR_BTNTEXT));
      const HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
      const int m = 4;
      // The cross is two 2-pixel-wide lines between points 4 pixels inside the box, each shifted
      // one pixel up and the second also one pixel left.
      gdi::MoveToEx(dc, box.left + m, box.top + m - 1, nullptr);
      gdi::LineTo(dc, box.right - m, box.bottom - m - 1);
      gdi::MoveToEx(dc, box.right - m - 1, box.top + m - 1, nullptr);
      gdi::LineTo(dc, box.left + m - 1, box.bottom - m - 1);
      gdi::SelectObject(dc, oldPen);
      gdi::DeleteObject(pen);
    }
  }

  if (w->exStyle & WS_EX_CLIENTEDGE) {
    const RECT c = ClientRectInWindow(*w);
    // The 2-pixel sunken edge lies just outside the client rectangle.
    RECT e{c.left - 2, c.top - 2, c.right + 2, c.bottom + 2};
    gdi::DrawEdge(dc, &e, gdi::EDGE_SUNKEN, gdi::BF_RECT);
  }
  // The DC from GetWindowDC is a new one each time, so it is deleted here.
  ReleaseDC(hwnd, dc);
}

}  // namespace detail

}  // namespace win
