// The samples of the window and drawing layers themselves: text, edges,
// system colours, a push button that hovers, and an input box that reports
// the mouse, double clicks and a pop-up menu.
#include <map>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"
#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

using namespace win;

// Registers a child-window class once and creates one window of it.
HWND Child(const char* cls, WNDPROC proc, HWND parent, const RECT& r, DWORD extraStyle = 0, UINT classStyle = 0,
           int cursor = IDC_ARROW) {
  WNDCLASS wc;
  if (!GetClassInfo(cls, &wc)) {
    wc.lpszClassName = cls;
    wc.lpfnWndProc = std::move(proc);
    wc.style = classStyle;
    wc.hCursor = LoadCursor(0, cursor);
    wc.hbrBackground = static_cast<HBRUSH>(gdi::COLOR_WINDOW + 1);
    RegisterClass(wc);
  }
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | extraStyle, r.left, r.top, r.width(), r.height(), parent);
}

HFONT Font(const char* face, double points, bool bold = false) {
  return gdi::CreateFont(gdi::FontHeightFromPoints(points), 0, 0, 0, bold ? gdi::FW_BOLD : gdi::FW_NORMAL, 0, 0, 0, 0,
                         0, 0, 0, 0, face);
}

void Line(HDC dc, int y, const char* face, double points, bool bold, const std::string& text) {
  const HFONT f = Font(face, points, bold);
  const HGDIOBJ old = gdi::SelectObject(dc, f);
  gdi::TextOut(dc, 6, y, text);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(f);
}

LRESULT TextProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(h, &ps);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  Line(dc, 4, "Arial", 8.25, false, "Arial 8.25: Üy Üg äöüß");
  Line(dc, 20, "Arial", 9, true, "Arial 9 bold: Farben");
  Line(dc, 38, "Times New Roman", 10, false, "Times New Roman 10");
  Line(dc, 56, "Courier New", 8, false, "Courier New 8: 0123456789");
  RECT para{6, 74, 214, 120};
  const HFONT f = Font("MS Sans Serif", 8);
  const HGDIOBJ old = gdi::SelectObject(dc, f);
  gdi::DrawText(dc, "Word-wrapped text in MS Sans Serif: &Mnemonic underlined, lines broken at the edge.", &para,
                gdi::DT_WORDBREAK);
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(f);
  EndPaint(h, &ps);
  return 0;
}

LRESULT EdgeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(h, &ps);
  RECT all;
  GetClientRect(h, &all);
  gdi::FillRect(dc, &all, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
  const UINT edges[] = {gdi::BDR_RAISEDINNER, gdi::BDR_SUNKENINNER, gdi::EDGE_RAISED,
                        gdi::EDGE_SUNKEN,     gdi::EDGE_ETCHED,     gdi::EDGE_BUMP};
  for (int i = 0; i < 6; ++i) {
    RECT r{8 + (i % 3) * 60, 10 + (i / 3) * 50, 8 + (i % 3) * 60 + 50, 10 + (i / 3) * 50 + 40};
    gdi::DrawEdge(dc, &r, edges[i], gdi::BF_RECT | (i == 1 ? gdi::BF_SOFT : 0));
  }
  EndPaint(h, &ps);
  return 0;
}

LRESULT ColourProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(h, &ps);
  const int colours[] = {gdi::COLOR_BTNFACE,  gdi::COLOR_BTNSHADOW, gdi::COLOR_BTNHIGHLIGHT, gdi::COLOR_3DDKSHADOW,
                         gdi::COLOR_HIGHLIGHT, gdi::COLOR_DESKTOP,  gdi::COLOR_INFOBK,       gdi::COLOR_ACTIVECAPTION};
  for (int i = 0; i < 8; ++i) {
    RECT r{6 + (i % 4) * 36, 8 + (i / 4) * 36, 6 + (i % 4) * 36 + 30, 8 + (i / 4) * 36 + 30};
    gdi::FillRect(dc, &r, gdi::GetSysColorBrush(colours[i]));
    gdi::FrameRect(dc, &r, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
  }
  EndPaint(h, &ps);
  return 0;
}

// A push button in the manner of the hover buttons: it holds the capture
// while the pointer is over it, so that leaving is noticed.
struct ButtonState {
  bool hover = false, down = false, pressed = false;
  int clicks = 0;
};

ButtonState& StateOf(HWND h) {
  static std::map<HWND, ButtonState> states;
  return states[h];
}

bool Inside(HWND h, LPARAM l) {
  RECT r;
  GetClientRect(h, &r);
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ButtonState& s = StateOf(h);
  switch (m) {
    case WM_MOUSEMOVE: {
      const bool in = Inside(h, l);
      if (s.down) {
        if (in != s.pressed) {
          s.pressed = in;
          InvalidateRect(h, nullptr, TRUE);
        }
      } else if (in && !s.hover) {
        s.hover = true;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
      } else if (!in && s.hover) {
        s.hover = false;
        ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      s.down = s.pressed = true;
      s.hover = false;
      SetCapture(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      if (s.down) {
        s.hover = s.pressed;
        s.down = s.pressed = false;
        if (s.hover) ++s.clicks;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
      RECT e = r;
      if (s.down && s.pressed) gdi::DrawEdge(dc, &e, gdi::BDR_SUNKENINNER, gdi::BF_RECT | gdi::BF_SOFT);
      else if (s.down || s.hover) gdi::DrawEdge(dc, &e, gdi::BDR_RAISEDINNER, gdi::BF_RECT);
      else gdi::FrameRect(dc, &e, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
      if (s.down && s.pressed) gdi::OffsetRect(&r, 1, 1);
      const HFONT f = Font("Arial", 8.25);
      const HGDIOBJ old = gdi::SelectObject(dc, f);
      gdi::SetBkMode(dc, gdi::TRANSPARENT);
      const std::string caption = s.clicks ? "Clicked " + std::to_string(s.clicks) + "x" : GetWindowText(h);
      gdi::DrawText(dc, caption, &r, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER);
      gdi::SelectObject(dc, old);
      gdi::DeleteObject(f);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProc(h, m, w, l);
  }
}

// Reports the pointer, counts double clicks and offers a pop-up menu.
LRESULT ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
    case WM_COMMAND: {
      std::string t = "x " + std::to_string(GET_X_LPARAM(l)) + ", y " + std::to_string(GET_Y_LPARAM(l));
      if (m == WM_LBUTTONDBLCLK) t = "double click at " + t;
      if (m == WM_COMMAND) t = "menu item " + std::to_string(LOWORD(w));
      SetWindowText(h, t);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_RBUTTONUP: {
      const HMENU menu = CreatePopupMenu();
      AppendMenu(menu, MF_STRING, 1, "First item");
      AppendMenu(menu, MF_STRING | MF_CHECKED, 2, "Checked item");
      AppendMenu(menu, MF_SEPARATOR, 0, "");
      AppendMenu(menu, MF_STRING | MF_GRAYED, 3, "Grayed item");
      POINT p;
      GetCursorPos(&p);
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, h, nullptr);
      DestroyMenu(menu);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_INFOBK));
      gdi::InflateRect(&r, -4, -4);
      const HFONT f = Font("Arial", 8);
      const HGDIOBJ old = gdi::SelectObject(dc, f);
      gdi::SetBkMode(dc, gdi::TRANSPARENT);
      const std::string t = GetWindowText(h);
      gdi::DrawText(dc, t.empty() ? "Move, double-click, right-click here" : t, &r, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
      gdi::SelectObject(dc, old);
      gdi::DeleteObject(f);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProc(h, m, w, l);
  }
}

const GalleryRegistration kText{Sample{"Text", 220, 124, [](HWND p, const RECT& r) { Child("GalleryText", TextProc, p, r); }}};
const GalleryRegistration kEdges{Sample{"Edges", 190, 104, [](HWND p, const RECT& r) { Child("GalleryEdges", EdgeProc, p, r); }}};
const GalleryRegistration kColours{
    Sample{"System colours", 150, 80, [](HWND p, const RECT& r) { Child("GalleryColours", ColourProc, p, r); }}};
const GalleryRegistration kButtons{Sample{"Buttons", 220, 44, [](HWND p, const RECT& r) {
                                            const RECT a{r.left + 6, r.top + 7, r.left + 106, r.top + 32};
                                            const RECT b{r.left + 114, r.top + 7, r.left + 214, r.top + 32};
                                            SetWindowText(Child("GalleryButton", ButtonProc, p, a), "OK");
                                            SetWindowText(Child("GalleryButton", ButtonProc, p, b), "Schließen");
                                          }}};
const GalleryRegistration kProbe{Sample{"Mouse", 220, 60, [](HWND p, const RECT& r) {
                                          Child("GalleryProbe", ProbeProc, p, r, WS_BORDER, CS_DBLCLKS, IDC_HAND);
                                        }}};

}  // namespace

}  // namespace gallery
