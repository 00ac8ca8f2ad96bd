/*
 * Runs a pop-up menu or drop-down list as a top-most, non-activating window with its own message
 * loop, and returns the chosen item id or 0. RunPopupMenuWindow measures the items, lays out one
 * row per item and places the window on screen. It then publishes its Popup through CurrentRef so
 * that Proc and HandleKey can reach it, and loops until done is set. Mouse messages reach Proc
 * through DispatchMessage, while key messages are taken off the queue and given to HandleKey, so
 * no other window receives them. CurrentRef holds a single pointer, so only one pop-up runs at a
 * time.
 */
#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Display.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"

namespace win {

namespace detail {

namespace {

constexpr const char* kClass = "#32768";
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kListItemHeight = 15;

struct Popup {
  HMENU menu = 0;
  std::vector<MenuItem> items;
  std::vector<RECT> rows;  // client coordinates
  // -1 means no row is highlighted; rows index items and rows alike.
  int hot = -1;
  bool list = false;  // a drop-down list: no check-mark column
  // done ends the loop; choice stays 0 when the pop-up is dismissed.
  bool done = false;
  UINT choice = 0;
  HFONT font = 0;
};

// Points to the Popup on RunPopupMenuWindow's stack while it runs, and is null otherwise.
Popup*& CurrentRef() {
  static Popup* p = nullptr;
  return p;
}

// Items that open a submenu (MF_POPUP) can be hovered but never chosen.
bool Choosable(const MenuItem& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)); }

// Row rectangles are half-open. Separators have rows too, so a separator can be returned here, and
// choosing rejects it.
int RowAt(const Popup& p, POINT client) {
  for (size_t i = 0; i < p.rows.size(); ++i) {
    const RECT& r = p.rows[i];
    if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void Paint(HWND hwnd, Popup& p) {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT all;
  GetClientRect(hwnd, &all);
  gdi::FillRect(dc, &all, gdi::GetSysColorBrush(gdi::COLOR_MENU));
  const HGDIOBJ oldFont = gdi::SelectObject(dc, p.font);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  for (size_t i = 0; i < p.items.size(); ++i) {
    const MenuItem& it = p.items[i];
    RECT r = p.rows[i];
    if (it.flags & MF_SEPARATOR) {
      // An etched line across the middle of the 8-pixel separator row, its top 3 pixels below the
      // row top.
      RECT line{r.left + 1, r.top + kSeparatorHeight / 2 - 1, r.right - 1, r.top + kSeparatorHeight / 2 + 1};
      gdi::DrawEdge(dc, &line, gdi::EDGE_ETCHED, gdi::BF_TOP);
      continue;
    }
    // Hovering a grayed, separator or submenu item highlights nothing.
    const bool hot = static_cast<int>(i) == p.hot && Choosable(it);
    if (hot) gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_HIGHLIGHT));
    const bool grayed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    gdi::SetTextColor(dc, gdi::GetSysColor(grayed ? gdi::COLOR_GRAYTEXT
                                                  : hot ? gdi::COLOR_HIGHLIGHTTEXT : gdi::COLOR_MENUTEXT));
    if ((it.flags & MF_CHECKED) && !p.list) {
      // The check mark is a 6x6 square inside the 18-pixel left column that only menus have.
      RECT mark{r.left + 5, r.top + 6, r.left + 11, r.top + 12};
      gdi::FillRect(dc, &mark, gdi::GetSysColorBrush(hot ? gdi::COLOR_HIGHLIGHTTEXT : gdi::COLOR_MENUTEXT));
    }
    // 14 pixels at the right are kept for the submenu arrow. A list has only a 3-pixel left
    // margin.
    RECT text{r.left + (p.list ? 3 : 18), r.top, r.right - 14, r.bottom};
    gdi::DrawText(dc, it.text, &text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT);
    if (it.subMenu) {
      RECT arrow{r.right - 12, r.top, r.right - 2, r.bottom};
      gdi::DrawText(dc, ">", &arrow, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_LEFT | gdi::DT_NOPREFIX);
    }
  }
  gdi::SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void SetHot(HWND hwnd, Popup& p, int row) {
  if (row == p.hot) return;
  p.hot = row;
  // Redraws without erase; Paint fills the background itself.
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A menu wraps round at its ends; a drop-down list stops there.
void Step(HWND hwnd, Popup& p, int dir) {
  // Tries at most n rows, so with nothing choosable the highlight stays. Example: 3 choosable
  // items, hot 2, dir +1: a menu wraps to row 0, while a list returns at row 3 and keeps hot at 2.
  const int n = static_cast<int>(p.items.size());
  int row = p.hot;
  for (int k = 0; k < n; ++k) {
    row += dir;
    if (p.list && (row < 0 || row >= n)) return;
    row = (row + n) % n;
    if (Choosable(p.items[static_cast<size_t>(row)])) {
      SetHot(hwnd, p, row);
      return;
    }
  }
}

void Choose(Popup& p) {
  // With no choosable row highlighted, done stays false, so Enter keeps the menu open.
  if (p.hot >= 0 && Choosable(p.items[static_cast<size_t>(p.hot)])) {
    p.choice = p.items[static_cast<size_t>(p.hot)].id;
    p.done = true;
  }
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Popup* p = CurrentRef();
  // With no pop-up running, the window acts as a plain window.
  if (!p) return DefWindowProc(hwnd, msg, wParam, lParam);
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *p);
      return 0;
    case WM_MOUSEMOVE:
      SetHot(hwnd, *p, RowAt(*p, pt));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press on a row or on the padding does nothing. Capture delivers presses outside the
      // window here, and only those dismiss the pop-up without a choice.
      if (RowAt(*p, pt) < 0) {
        RECT c;
        GetClientRect(hwnd, &c);
        if (pt.x < 0 || pt.y < 0 || pt.x >= c.right || pt.y >= c.bottom) p->done = true;
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      // The choice is made on release, so pressing, dragging and releasing picks the item under
      // the release point.
      const int row = RowAt(*p, pt);
      if (row >= 0 && Choosable(p->items[static_cast<size_t>(row)])) {
        p->choice = p->items[static_cast<size_t>(row)].id;
        p->done = true;
      }
      return 0;
    }
    // Losing capture to another window dismisses the pop-up.
    case WM_CAPTURECHANGED:
      p->done = true;
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Keys of an open menu; a drop-down list also takes Home and End, and
// closes with its highlighted entry on F4, Alt+Up or Alt+Down.
void HandleKey(HWND hwnd, Popup& p, const MSG& m) {
  if (m.message != WM_KEYDOWN) return;
  const int vk = static_cast<int>(m.wParam);
  // A negative key state means the high bit is set, that is, Alt is held down.
  const bool alt = GetKeyState(VK_MENU) < 0;
  // The list closes even when no choosable entry is highlighted; it then returns 0.
  if (p.list && (vk == VK_F1 + 3 || (alt && (vk == VK_UP || vk == VK_DOWN)))) {
    Choose(p);
    p.done = true;
    return;
  }
  switch (vk) {
    case VK_ESCAPE: p.done = true; break;
    case VK_UP: Step(hwnd, p, -1); break;
    case VK_DOWN: Step(hwnd, p, 1); break;
    case VK_HOME:
    case VK_END: {
      // Menus ignore Home and End.
      if (!p.list) break;
      const int was = p.hot;
      // Starting one step past an end makes Step land on the first or last choosable entry. If
      // there is none, the old highlight comes back. The repaint is explicit because SetHot may
      // not run.
      p.hot = vk == VK_HOME ? -1 : static_cast<int>(p.items.size());
      Step(hwnd, p, vk == VK_HOME ? 1 : -1);
      if (p.hot < 0 || p.hot >= static_cast<int>(p.items.size())) p.hot = was;
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    }
    case VK_RETURN: Choose(p); break;
    default: break;
  }
}

}  // namespace

UINT RunPopupMenuWindow(HMENU menu, UINT flags, POINT screen, HWND owner, int listWidth, UINT current) {
  // A call made while a pop-up is open returns 0 at once.
  if (CurrentRef()) return 0;  // one pop-up at a time
  WNDCLASS wc;
  // The window class is registered on first use only.
  if (!GetClassInfo(kClass, &wc)) {
    wc.lpszClassName = kClass;
    wc.lpfnWndProc = Proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(wc);
  }
  Popup p;
  p.menu = menu;
  p.items = GetMenuItems(menu);
  p.font = gdi::CreateFont(-11, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");

  // A positive listWidth selects list mode, and current highlights the last choosable item with
  // that id; menus open with nothing highlighted.
  p.list = listWidth > 0;
  for (size_t i = 0; p.list && i < p.items.size(); ++i)
    if (p.items[i].id == current && Choosable(p.items[i])) p.hot = static_cast<int>(i);
  // Measure the items.
  int width = p.list ? listWidth - 2 : 80;
  {
    // A screen DC is used only to measure text with the pop-up's font.
    const HDC dc = GetDC(0);
    const HGDIOBJ old = gdi::SelectObject(dc, p.font);
    for (const auto& it : p.items) {
      SIZE s{};
      gdi::GetTextExtentPoint32(dc, it.text, &s);
      // Each item may widen the pop-up by its text width plus 17 in a list or 42 in a menu.
      // Example: a menu item 70 pixels wide gives 112.
      width = std::max<int>(width, s.cx + (p.list ? 3 + 14 : 18 + 24));
    }
    gdi::SelectObject(dc, old);
    ReleaseDC(0, dc);
  }
  // Menus have 2 pixels of padding inside the border; lists have none. Example: item, separator,
  // item gives menu rows 2..20, 20..28 and 28..46, and a client height of 48.
  const int pad = p.list ? 0 : 2;
  int y = pad;
  for (const auto& it : p.items) {
    const int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : p.list ? kListItemHeight : kItemHeight;
    p.rows.push_back(RECT{pad, y, width - pad, y + h});
    y += h;
  }
  RECT r{0, 0, width, y + pad};
  // Grows the client size to the window size, border included.
  AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, 0);
  int x = screen.x, top = screen.y;
  if (flags & TPM_RIGHTALIGN) x -= r.width();
  else if (flags & TPM_CENTERALIGN) x -= r.width() / 2;
  if (flags & TPM_BOTTOMALIGN) top -= r.height();
  else if (flags & TPM_VCENTERALIGN) top -= r.height() / 2;
  // The window is kept on screen; one larger than the screen is pinned at 0.
  x = std::clamp<int>(x, 0, std::max<int>(0, GetSystemMetrics(SM_CXSCREEN) - r.width()));
  top = std::clamp<int>(top, 0, std::max<int>(0, GetSystemMetrics(SM_CYSCREEN) - r.height()));

  // Published before the window exists, so every message Proc gets for it finds the state.
  CurrentRef() = &p;
  const HWND hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClass, "", WS_POPUP | WS_BORDER, x, top,
                                   r.width(), r.height(), owner);
  if (hwnd) {
    // SW_SHOWNA together with WS_EX_NOACTIVATE leaves activation with the owner.
    ShowWindow(hwnd, SW_SHOWNA);
    // Capture sends all mouse input here, including the presses outside the window that Proc uses
    // to dismiss.
    SetCapture(hwnd);
    // Ends when a choice or dismissal sets done, when the window is destroyed elsewhere, or when a
    // quit is requested.
    while (!p.done && IsWindow(hwnd) && !QuitRequested()) {
      PollWaitSources();
      MSG m;
      if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        // Key messages are never dispatched. WM_QUIT is not dispatched either; QuitRequested ends
        // the loop.
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR) HandleKey(hwnd, p, m);
        else if (m.message != WM_QUIT) DispatchMessage(&m);
        continue;
      }
      // When the queue is empty the display is presented and the loop waits; a starved wait ends
      // the pop-up with its choice as it stands.
      if (Display* d = GetDisplay()) d->present();
      if (WaitForWork() == Wake::Starved) break;
    }
    // Capture is released before the window is destroyed.
    if (GetCapture() == hwnd) ReleaseCapture();
    DestroyWindow(hwnd);
  }
  // Cleared only after DestroyWindow, so messages sent during destruction still find the popup.
  CurrentRef() = nullptr;
  gdi::DeleteObject(p.font);
  // 0 when dismissed, escaped or when the window could not be created.
  return p.choice;
}

}  // namespace detail

}  // namespace win
