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
  // GetClassInfo makes only the first call for a class name register it, so the proc, class style
  // and cursor passed by any later call with the same name are ignored; the two "GalleryButton"
  // windows share the class the first one registered.
  WNDCLASS wc;
  if (!GetClassInfo(cls, &wc)) {
    wc.lpszClassName = cls;
    wc.lpfnWndProc = std::move(proc);
    wc.style = classStyle;
    wc.hCursor = LoadCursor(0, cursor);
    // A system colour index plus one is the Win32 convention for naming a system colour as a class
    // background brush.
    wc.hbrBackground = static_cast<HBRUSH>(gdi::COLOR_WINDOW + 1);
    RegisterClass(wc);
  }
  // The window is placed in the parent's client coordinates at r's corner, with r's width and
  // height.
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | extraStyle, r.left, r.top, r.width(), r.height(), parent);
}

// A font selected into a DC for the life of the object.
class ScopedFont {
 public:
  // The initialisers run in the order the fields are declared (dc_, font_, old_), not in the order
  // written, so the font exists before it is selected; reordering the fields would select an empty
  // handle.
  ScopedFont(HDC dc, const char* face, double points, bool bold = false)
      : dc_(dc),
        font_(gdi::CreateFont(gdi::FontHeightFromPoints(points), 0, 0, 0, bold ? gdi::FW_BOLD : gdi::FW_NORMAL, 0, 0,
                              0, 0, 0, 0, 0, 0, face)),
        old_(gdi::SelectObject(dc, font_)) {
    // The destructor does not restore the background mode, so the DC stays transparent after the
    // object is gone.
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
  }
  ~ScopedFont() {
    // The old font goes back into the DC before the new one is deleted, because GDI must not
    // delete an object that is still selected.
    gdi::SelectObject(dc_, old_);
    gdi::DeleteObject(font_);
  }
  // Copying is deleted so that two objects can never both reselect and delete the same font.
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// The font lives only for this one TextOut call, at a fixed x of 6.
void Line(HDC dc, int y, const char* face, double points, bool bold, const std::string& text) {
  ScopedFont f(dc, face, points, bold);
  gdi::TextOut(dc, 6, y, text);
}

// Answers WM_PAINT with `paint`.
LRESULT PaintWith(HWND h, void (*paint)(HWND, HDC)) {
  PAINTSTRUCT ps;
  // Pairing BeginPaint with EndPaint validates the update region; without it, Windows keeps
  // sending WM_PAINT for the same area.
  const HDC dc = BeginPaint(h, &ps);
  paint(h, dc);
  EndPaint(h, &ps);
  return 0;
}

// A window procedure that only paints.
WNDPROC Painter(void (*paint)(HWND, HDC)) {
  // The lambda captures paint, so the WNDPROC of this window layer has to hold callables, not only
  // plain function pointers.
  return [paint](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_PAINT ? PaintWith(h, paint) : DefWindowProc(h, m, w, l);
  };
}

void PaintText(HWND, HDC dc) {
  Line(dc, 4, "Arial", 8.25, false, "Arial 8.25: Üy Üg äöüß");
  Line(dc, 20, "Arial", 9, true, "Arial 9 bold: Farben");
  Line(dc, 38, "Times New Roman", 10, false, "Times New Roman 10");
  Line(dc, 56, "Courier New", 8, false, "Courier New 8: 0123456789");
  // The paragraph wraps inside 208 pixels (6 to 214) and is clipped to 46 pixels of height.
  RECT para{6, 74, 214, 120};
  {
    ScopedFont f(dc, "MS Sans Serif", 8);
    // Without DT_NOPREFIX, DrawText hides the ampersand and underlines the letter that follows it,
    // here the M.
    gdi::DrawText(dc, "Word-wrapped text in MS Sans Serif: &Mnemonic underlined, lines broken at the edge.", &para,
                  gdi::DT_WORDBREAK);
  }
}

void PaintEdges(HWND h, HDC dc) {
  RECT all;
  GetClientRect(h, &all);
  // The button-face fill gives the light and dark lines of the edges a background they can stand
  // out against.
  gdi::FillRect(dc, &all, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
  const UINT edges[] = {gdi::BDR_RAISEDINNER, gdi::BDR_SUNKENINNER, gdi::EDGE_RAISED,
                        gdi::EDGE_SUNKEN,     gdi::EDGE_ETCHED,     gdi::EDGE_BUMP};
  // Three columns 60 pixels apart and two rows 50 pixels apart; for i = 4 (column 1, row 1) the
  // rectangle is {68, 60, 118, 100}.
  for (int i = 0; i < 6; ++i) {
    RECT r{8 + (i % 3) * 60, 10 + (i / 3) * 50, 8 + (i % 3) * 60 + 50, 10 + (i / 3) * 50 + 40};
    // BF_SOFT is added only to the second sample, BDR_SUNKENINNER.
    gdi::DrawEdge(dc, &r, edges[i], gdi::BF_RECT | (i == 1 ? gdi::BF_SOFT : 0));
  }
}

void PaintColours(HWND, HDC dc) {
  const int colours[] = {gdi::COLOR_BTNFACE,  gdi::COLOR_BTNSHADOW, gdi::COLOR_BTNHIGHLIGHT, gdi::COLOR_3DDKSHADOW,
                         gdi::COLOR_HIGHLIGHT, gdi::COLOR_DESKTOP,  gdi::COLOR_INFOBK,       gdi::COLOR_ACTIVECAPTION};
  // Four 30-pixel squares per row, 36 pixels apart; for i = 5 (column 1, row 1) the square is {42,
  // 44, 72, 74}.
  for (int i = 0; i < 8; ++i) {
    RECT r{6 + (i % 4) * 36, 8 + (i / 4) * 36, 6 + (i % 4) * 36 + 30, 8 + (i / 4) * 36 + 30};
    gdi::FillRect(dc, &r, gdi::GetSysColorBrush(colours[i]));
    gdi::FrameRect(dc, &r, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
  }
}

// A push button in the manner of the hover buttons: it holds the capture
// while the pointer is over it, so that leaving is noticed.
struct ButtonState {
  // hover means the pointer is over the button while no click is in progress, down means the left
  // button went down here and has not yet been released, and pressed means that, during such a
  // click, the pointer is inside.
  bool hover = false, down = false, pressed = false;
  int clicks = 0;
};

ButtonState& StateOf(HWND h) {
  // operator[] creates a zeroed entry on the first lookup, so every handler can call StateOf
  // without a separate setup step.
  static std::map<HWND, ButtonState> states;
  return states[h];
}

bool Inside(HWND h, LPARAM l) {
  RECT r;
  GetClientRect(h, &r);
  // While the capture is held, moves arrive even outside the window, so the signed coordinates can
  // be negative, which the x >= 0 and y >= 0 tests reject.
  const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
  // right and bottom are exclusive: in a client area 100 pixels wide, x = 100 is already outside.
  return x >= 0 && y >= 0 && x < r.right && y < r.bottom;
}

void PaintButton(HWND h, HDC dc) {
  const ButtonState& s = StateOf(h);
  RECT r;
  GetClientRect(h, &r);
  gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_BTNFACE));
  RECT e = r;
  // There are three looks: sunken while held with the pointer inside, raised while held outside or
  // while hovered, and a plain black frame otherwise.
  if (s.down && s.pressed) gdi::DrawEdge(dc, &e, gdi::BDR_SUNKENINNER, gdi::BF_RECT | gdi::BF_SOFT);
  else if (s.down || s.hover) gdi::DrawEdge(dc, &e, gdi::BDR_RAISEDINNER, gdi::BF_RECT);
  else gdi::FrameRect(dc, &e, static_cast<HBRUSH>(gdi::GetStockObject(gdi::BLACK_BRUSH)));
  // Shifting the caption one pixel down and right makes the face look pushed in.
  if (s.down && s.pressed) gdi::OffsetRect(&r, 1, 1);
  ScopedFont f(dc, "Arial", 8.25);
  // After the first completed click the caption shows the count, for example "Clicked 2x"; until
  // then it shows the window text.
  const std::string caption = s.clicks ? "Clicked " + std::to_string(s.clicks) + "x" : GetWindowText(h);
  gdi::DrawText(dc, caption, &r, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER);
}

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  ButtonState& s = StateOf(h);
  switch (m) {
    case WM_MOUSEMOVE: {
      const bool in = Inside(h, l);
      // During a click only pressed changes, and the window is redrawn just when the pointer
      // crosses the edge.
      if (s.down) {
        if (in != s.pressed) {
          s.pressed = in;
          InvalidateRect(h, nullptr, TRUE);
        }
      } else if (in && !s.hover) {
        s.hover = true;
        // Taking the capture on entering makes sure the move that leaves the button still arrives
        // here, so hover can be cleared.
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
      // The capture makes moves outside the button keep arriving while the button is held, so
      // pressed can follow the pointer.
      s.down = s.pressed = true;
      s.hover = false;
      SetCapture(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      if (s.down) {
        // A click counts only when the button is released inside it; pressing, dragging out and
        // releasing leaves pressed false, so nothing is counted.
        s.hover = s.pressed;
        s.down = s.pressed = false;
        if (s.hover) ++s.clicks;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_PAINT:
      return PaintWith(h, PaintButton);
    default:
      return DefWindowProc(h, m, w, l);
  }
}

void PaintProbe(HWND h, HDC dc) {
  RECT r;
  GetClientRect(h, &r);
  gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_INFOBK));
  // InflateRect with -4 keeps the text 4 pixels away from every edge.
  gdi::InflateRect(&r, -4, -4);
  ScopedFont f(dc, "Arial", 8);
  const std::string t = GetWindowText(h);
  // DT_NOPREFIX draws an ampersand in a report as it is; while the window text is still empty, a
  // hint is shown instead.
  gdi::DrawText(dc, t.empty() ? "Move, double-click, right-click here" : t, &r, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
}

// Reports the pointer, counts double clicks and offers a pop-up menu.
LRESULT ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_MOUSEMOVE:
    // Double clicks arrive only because the class is registered with CS_DBLCLKS when the probe is
    // created.
    case WM_LBUTTONDBLCLK:
    case WM_COMMAND: {
      // WM_COMMAND does not carry a point, so the coordinates built here are replaced: a move at
      // (12, 30) gives "x 12, y 30", a double click gives "double click at x 12, y 30", and
      // choosing item 2 gives "menu item 2".
      std::string t = "x " + std::to_string(GET_X_LPARAM(l)) + ", y " + std::to_string(GET_Y_LPARAM(l));
      if (m == WM_LBUTTONDBLCLK) t = "double click at " + t;
      if (m == WM_COMMAND) t = "menu item " + std::to_string(LOWORD(w));
      // The window text holds the latest report, and PaintProbe reads it back when it redraws.
      SetWindowText(h, t);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_RBUTTONUP: {
      // A fresh menu is built on every right-button release and destroyed once TrackPopupMenu
      // returns.
      const HMENU menu = CreatePopupMenu();
      AppendMenu(menu, MF_STRING, 1, "First item");
      AppendMenu(menu, MF_STRING | MF_CHECKED, 2, "Checked item");
      AppendMenu(menu, MF_SEPARATOR, 0, "");
      AppendMenu(menu, MF_STRING | MF_GRAYED, 3, "Grayed item");
      POINT p;
      // TrackPopupMenu takes screen coordinates, which GetCursorPos supplies.
      GetCursorPos(&p);
      // The chosen item comes back to h as WM_COMMAND with its id in LOWORD(w); the grayed item 3
      // cannot be chosen.
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, h, nullptr);
      DestroyMenu(menu);
      return 0;
    }
    case WM_PAINT:
      return PaintWith(h, PaintProbe);
    default:
      return DefWindowProc(h, m, w, l);
  }
}

// Each sample gives a title, the width and height of its area, a callback that fills that area
// with a child window, and a page; all five samples here name kPageDrawing.
const GalleryRegistration kText{Sample{"Text", 220, 124, [](HWND p, const RECT& r) { Child("GalleryText", Painter(PaintText), p, r); }, kPageDrawing}};
const GalleryRegistration kEdges{Sample{"Edges", 190, 104, [](HWND p, const RECT& r) { Child("GalleryEdges", Painter(PaintEdges), p, r); }, kPageDrawing}};
const GalleryRegistration kColours{
    Sample{"System colours", 150, 80, [](HWND p, const RECT& r) { Child("GalleryColours", Painter(PaintColours), p, r); }, kPageDrawing}};
const GalleryRegistration kButtons{Sample{"Buttons", 220, 44, [](HWND p, const RECT& r) {
                                            // Two buttons 100 by 25 pixels, 8 pixels apart, which
                                            // fit inside the 220-pixel width of the sample.
                                            const RECT a{r.left + 6, r.top + 7, r.left + 106, r.top + 32};
                                            const RECT b{r.left + 114, r.top + 7, r.left + 214, r.top + 32};
                                            SetWindowText(Child("GalleryButton", ButtonProc, p, a), "OK");
                                            SetWindowText(Child("GalleryButton", ButtonProc, p, b), "Schließen");
                                          }, kPageDrawing}};
const GalleryRegistration kProbe{Sample{"Mouse", 220, 60, [](HWND p, const RECT& r) {
                                          // The probe asks for a border, double clicks and the
                                          // hand cursor.
                                          Child("GalleryProbe", ProbeProc, p, r, WS_BORDER, CS_DBLCLKS, IDC_HAND);
                                        }, kPageDrawing}};

}  // namespace

}  // namespace gallery
