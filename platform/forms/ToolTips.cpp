/*
 * Keeps one process-wide tooltip state. TrackToolTip records the window under the pointer and its
 * text, then arms a delay timer. When that timer fires, Show places the popup under the pointer
 * and arms a second timer that hides it again; HideToolTip stops whichever timer runs and hides
 * the popup. A mouse press hides the tip and records the window without arming a timer, so the tip
 * does not come back until the pointer reaches another window or text. The popup window is created
 * on the first show and reused after that.
 */
#include "platform/forms/ToolTips.h"

#include <algorithm>

#include "platform/forms/WindowHost.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

namespace {

class TipWindow final : public MessageHandler {
 public:
  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == win::WM_PAINT) {
      win::PAINTSTRUCT ps;
      HDC dc = win::BeginPaint(hwnd, &ps);
      RECT rc;
      win::GetClientRect(hwnd, &rc);
      gdi::FillRect(dc, &rc, gdi::GetSysColorBrush(gdi::COLOR_INFOBK));
      gdi::SelectObject(dc, gdi::GetStockObject(gdi::DEFAULT_GUI_FONT));
      gdi::SetBkMode(dc, gdi::TRANSPARENT);
      gdi::SetTextColor(dc, gdi::GetSysColor(gdi::COLOR_INFOTEXT));
      gdi::TextOut(dc, 2, 1, text);
      win::EndPaint(hwnd, &ps);
      return 0;
    }
    if (msg == win::WM_NCDESTROY) hwnd_ = 0;
    return win::DefWindowProc(hwnd, msg, wParam, lParam);
  }
  HWND hwnd_ = 0;
  std::string text;
};

struct TipState {
  HWND over = 0;
  std::string text;
  UINT timer = 0;
  bool shown = false;
  TipWindow window;
};

TipState& T() {
  static TipState t;
  return t;
}

void StopTimer() {
  if (T().timer) win::KillTimer(0, T().timer);
  T().timer = 0;
}

bool PointerStillOver(HWND hwnd) {
  POINT p;
  win::GetCursorPos(&p);
  const HWND under = win::WindowFromPoint(p);
  return under && (under == hwnd || win::IsChild(hwnd, under));
}

// The window and its parents up to its top-level window are enabled: a
// disabled control, or a form under a modal dialog, shows no tooltip.
bool Enabled(HWND hwnd) {
  const HWND root = win::GetAncestor(hwnd, win::GA_ROOT);
  // w becomes null once the root has been checked, so the walk never goes past the top-level
  // window.
  for (HWND w = hwnd; w; w = w == root ? HWND{0} : win::GetParent(w))
    if (!win::IsWindowEnabled(w)) return false;
  return true;
}

void Show() {
  auto& t = T();
  StopTimer();
  // Nothing shows if the window is gone or the pointer left it during the delay.
  if (!win::IsWindow(t.over) || !PointerStillOver(t.over)) return;
  if (!Enabled(t.over)) {
    t.over = 0;  // the next rest over it starts again
    return;
  }
  POINT p;
  win::GetCursorPos(&p);
  HDC screen = win::GetDC(0);
  // s stays 0 by 0 when no screen DC is available, which gives a 6 by 4 pixel window.
  SIZE s{};
  if (screen) {
    gdi::SelectObject(screen, gdi::GetStockObject(gdi::DEFAULT_GUI_FONT));
    gdi::GetTextExtentPoint32(screen, t.text, &s);
    win::ReleaseDC(0, screen);
  }
  if (!win::IsWindow(t.window.hwnd_))
    t.window.hwnd_ = CreateHostedWindow("FormsToolTip", win::WS_POPUP | win::WS_BORDER,
                                        win::WS_EX_TOPMOST | win::WS_EX_TOOLWINDOW | win::WS_EX_NOACTIVATE, 0, 0, 1,
                                        1, 0, &t.window);
  t.window.text = t.text;
  // The tip sits 20 pixels below the pointer and is 6 pixels wider and 4 taller than the text,
  // leaving room for the text offset of 2,1 and the border.
  win::SetWindowPos(t.window.hwnd_, win::HWND_TOPMOST, p.x, p.y + 20, s.cx + 6, s.cy + 4,
                    win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
  win::InvalidateRect(t.window.hwnd_, nullptr, TRUE);
  t.shown = true;
  t.timer = win::SetTimer(0, 0, kToolTipShowMs, [](HWND, UINT, UINT, DWORD) { HideToolTip(); });
}

}  // namespace

void TrackToolTip(HWND hwnd, std::string_view text, bool press) {
  auto& t = T();
  if (press) {
    HideToolTip();
    t.over = hwnd;
    t.text = std::string(text);
    return;
  }
  if (hwnd == t.over && text == t.text) return;
  HideToolTip();
  t.over = hwnd;
  t.text = std::string(text);
  if (!t.text.empty()) t.timer = win::SetTimer(0, 0, kToolTipDelayMs, [](HWND, UINT, UINT, DWORD) { Show(); });
}

void HideToolTip() {
  auto& t = T();
  StopTimer();
  if (t.shown && win::IsWindow(t.window.hwnd_)) win::ShowWindow(t.window.hwnd_, win::SW_HIDE);
  t.shown = false;
}

std::string ShownToolTip() { return T().shown ? T().window.text : std::string(); }

HWND ToolTipWindow() { return T().window.hwnd_; }

// Only clears the fields: it kills no timer and destroys no window.
void ResetToolTips() {
  auto& t = T();
  t.timer = 0;
  t.over = 0;
  t.text.clear();
  t.shown = false;
  t.window.hwnd_ = 0;
  t.window.text.clear();
}

}  // namespace forms
