/*
 * Keeps the drawing surface and aligned controls in step with the window's size, and answers
 * cursor queries with the window's pointer settings.
 */
#include "platform/forms/SurfaceWindow.h"

#include "platform/forms/MousePointer.h"

namespace forms {

void SurfaceWindow::WindowSized() {
  surface_.ClientResized();
  AlignControls();
  SurfaceResized();
}

void SurfaceWindow::OnCursorQuery(CursorQueryInput& e) {
  e.result = HandleSetCursor(hwnd_, e.wParam, e.lParam, mousePointer_, mouseIcon_, 0, InheritedToolTip());
}

}  // namespace forms
