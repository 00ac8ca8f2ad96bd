/*
 * Paints the command button raised or sunk and turns keys into Click. sunk_ only drives the look:
 * a left press sinks it. Moving with the left button held while the button has the capture sinks
 * it or raises it, depending on whether the pointer is inside. A left release or a lost capture
 * raises it.
 */
#include "platform/forms/CommandButton.h"

#include "platform/forms/Paint.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

void CommandButton::OnPaint(HDC dc) {
  RECT r{0, 0, PixelRect().width(), PixelRect().height()};
  FillOle(dc, r, backColor_);
  gdi::DrawEdge(dc, &r, sunk_ ? gdi::EDGE_SUNKEN : gdi::EDGE_RAISED, gdi::BF_RECT);
  // When sunk, the caption shifts one pixel right and down to look pressed.
  if (sunk_) gdi::OffsetRect(&r, 1, 1);
  DrawCaption(dc, r, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER);
  if (ShowsFocusMark()) {
    // The focus mark is inset 4 pixels from each edge.
    RECT mark{4, 4, PixelRect().width() - 4, PixelRect().height() - 4};
    gdi::DrawFocusRect(dc, &mark);
  }
}

bool CommandButton::AccessKey() {
  PressFromKeyboard();
  return true;
}

// The button looks pressed while the left button holds it and the pointer
// is on it.
void CommandButton::OnMouse(MouseInput& e) {
  e.ignore();
  const bool left = e.button == vbLeftButton;
  if ((e.kind == MouseKind::Press || e.kind == MouseKind::DoubleClick) && left) {
    sunk_ = true;
    Invalidate();
    // A double click on a button is a second click.
    e.kind = MouseKind::Press;
    // The message is rewritten along with the kind, so later handling sees a plain left
    // button-down.
    e.message = win::WM_LBUTTONDOWN;
  } else if (e.kind == MouseKind::Move && (e.held & vbLeftButton) && win::GetCapture() == hwnd_) {
    const POINT p = e.point;
    // The right and bottom edges count as outside.
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < PixelRect().width() && p.y < PixelRect().height();
    if (inside != sunk_) {
      sunk_ = inside;
      Invalidate();
    }
  } else if (e.kind == MouseKind::Release && left) {
    sunk_ = false;
    Invalidate();
  }
}

void CommandButton::OnCaptureLost(CaptureLostInput& e) {
  e.ignore();
  if (!sunk_) return;
  sunk_ = false;
  Invalidate();
}

void CommandButton::OnKey(KeyInput& e) {
  // Anything other than a press of space or enter is ignored.
  if (!e.down || (e.vk != win::VK_SPACE && e.vk != win::VK_RETURN)) return e.ignore();
  PassOn(hwnd_, e);  // KeyDown first
  Click();
}

}  // namespace forms
