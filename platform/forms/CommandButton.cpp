#include "platform/forms/CommandButton.h"

#include "platform/forms/Paint.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

void CommandButton::OnPaint(HDC dc) {
  RECT r{0, 0, PixelRect().width(), PixelRect().height()};
  FillOle(dc, r, backColor_);
  gdi::DrawEdge(dc, &r, sunk_ ? gdi::EDGE_SUNKEN : gdi::EDGE_RAISED, gdi::BF_RECT);
  if (sunk_) gdi::OffsetRect(&r, 1, 1);
  DrawCaption(dc, r, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER);
  if (ShowsFocusMark()) {
    RECT mark{4, 4, PixelRect().width() - 4, PixelRect().height() - 4};
    gdi::DrawFocusRect(dc, &mark);
  }
}

bool CommandButton::AccessKey() {
  PressFromKeyboard();
  return true;
}

LRESULT CommandButton::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      sunk_ = true;
      Invalidate();
      break;
    case win::WM_MOUSEMOVE:
      if (wParam & win::MK_LBUTTON) {
        const POINT p = win::PointFromLParam(lParam);
        const bool inside = p.x >= 0 && p.y >= 0 && p.x < PixelRect().width() && p.y < PixelRect().height();
        if (inside != sunk_) {
          sunk_ = inside;
          Invalidate();
        }
      }
      break;
    case win::WM_LBUTTONUP:
      sunk_ = false;
      Invalidate();
      break;
    case win::WM_KEYDOWN:
      if (wParam == static_cast<WPARAM>(win::VK_SPACE) || wParam == static_cast<WPARAM>(win::VK_RETURN)) {
        LRESULT r = DefaultProc(msg, wParam, lParam);
        Click();
        return r;
      }
      break;
    default:
      break;
  }
  // A double click on a button is a second click.
  if (msg == win::WM_LBUTTONDBLCLK) return DefaultProc(win::WM_LBUTTONDOWN, wParam, lParam);
  return DefaultProc(msg, wParam, lParam);
}

}  // namespace forms
