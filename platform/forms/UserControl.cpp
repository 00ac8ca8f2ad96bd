/*
 * Carries the user control through its life with the extender. CreateWindowIn makes its hosted
 * child window. Start runs Design, Initialize, the property load and Resize once, then raises Show
 * if the control is visible. ShowChanged turns visibility changes into Show and Hide, and End
 * raises Hide and Terminate and destroys the window. Enabled lives only in the window, and the
 * border is kept in the window style as well as in the field.
 */
#include "platform/forms/UserControl.h"

#include "platform/forms/Extender.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/ToolTips.h"
#include "platform/win/WindowSystem.h"

namespace forms {

UserControl::UserControl() { surface_.SetFont(Font::Create("MS Sans Serif", 8.25)); }

UserControl::~UserControl() { DestroyWithChildren(hwnd_, surface_); }

AmbientProperties UserControl::Ambient() const {
  AmbientProperties a;
  Container* host = extender_ ? extender_->Parent() : nullptr;
  a.Font = host ? host->ContainerFont() : Font::Create();
  a.DisplayName = extender_ ? extender_->Name() : std::string();
  return a;
}

void UserControl::PropertyChanged(std::string_view name) { changed_.emplace_back(name); }

// Without a window the control reports itself enabled, and SetEnabled then stores nothing.
bool UserControl::Enabled() const { return hwnd_ ? win::IsWindowEnabled(hwnd_) != 0 : true; }

void UserControl::SetEnabled(bool v) {
  if (hwnd_) win::EnableWindow(hwnd_, v ? TRUE : FALSE);
}

void UserControl::SetBorderStyle(int16_t s) {
  // Any nonzero style becomes 1, so 2 is kept as a single-line border.
  borderStyle_ = s ? 1 : 0;
  if (!hwnd_) return;
  const LONG style = win::GetWindowLong(hwnd_, win::GWL_STYLE);
  win::SetWindowLong(hwnd_, win::GWL_STYLE,
                     static_cast<LONG>(borderStyle_ ? (static_cast<DWORD>(style) | win::WS_BORDER)
                                                    : (static_cast<DWORD>(style) & ~win::WS_BORDER)));
  win::InvalidateRect(hwnd_, nullptr, TRUE);
}

void UserControl::SetMousePointer(int16_t p) {
  const bool changed = p != mousePointer_;
  mousePointer_ = p;
  if (changed) ShowPointerNow();
}

void UserControl::SetMouseIcon(PictureRef p) {
  const bool changed = p != mouseIcon_;
  mouseIcon_ = std::move(p);
  if (changed && mousePointer_ == vbCustom) ShowPointerNow();
}

// The window system asks for the pointer only when the mouse moves without a
// capture; a change made by a handler shows now, as the next move would.
void UserControl::ShowPointerNow() {
  POINT p{};
  if (!hwnd_ || !win::GetCursorPos(&p)) return;
  const HWND capture = win::GetCapture();
  // With a capture, only the capturing window may set the pointer; without one, only the window
  // under the pointer may.
  if (capture ? capture != hwnd_ : win::WindowFromPoint(p) != hwnd_) return;
  const HCURSOR c = CursorForPointer(mousePointer_, mouseIcon_);
  win::SetCursor(c ? c : win::LoadCursor(0, win::IDC_ARROW));
}

Form* UserControl::OwningForm() const { return extender_ ? extender_->ParentForm() : nullptr; }

std::string UserControl::InheritedToolTip() const { return extender_ ? extender_->EffectiveToolTip() : std::string(); }

SIZE UserControl::MouseArea() const {
  RECT rc{};
  if (hwnd_) win::GetClientRect(hwnd_, &rc);
  return SIZE{rc.width(), rc.height()};
}

HWND UserControl::CreateWindowIn(HWND parent, const RECT& r, bool visible) {
  DWORD style = win::WS_CHILD | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
  if (visible) style |= win::WS_VISIBLE;
  if (borderStyle_) style |= win::WS_BORDER;
  hwnd_ = CreateHostedWindow("FormsUserControl", style, 0, r.left, r.top, r.width(), r.height(), parent, this);
  surface_.Attach(hwnd_);
  return hwnd_;
}

void UserControl::Start(const automation::PropertyBag* bag) {
  if (started_) return;
  started_ = true;
  Design();
  Initialize();
  if (bag) ReadProperties(*bag);
  else InitProperties();
  Resize();
  // PropertyChanged calls made by the starting handlers are dropped, so loading alone leaves
  // ChangedProperties empty.
  changed_.clear();
  // A control whose window is still hidden shows anyway when the extender reports it visible.
  if (hwnd_ && win::IsWindowVisible(hwnd_)) ShowChanged(true);
  else if (extender_ && extender_->Visible()) ShowChanged(true);
}

void UserControl::ShowChanged(bool visible) {
  // Repeated values and calls made before Start or after End are ignored, so Show and Hide always
  // alternate.
  if (visible == shown_ || !started_) return;
  shown_ = visible;
  if (visible) Show();
  else Hide();
}

void UserControl::End() {
  if (!started_) return;
  if (shown_) ShowChanged(false);
  Terminate();
  started_ = false;
  DestroyWithChildren(hwnd_, surface_);
}

LRESULT UserControl::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages for any other window handed to this handler get default processing only.
  if (hwnd != hwnd_) return win::DefWindowProc(hwnd, msg, wParam, lParam);
  return Decode(hwnd, msg, wParam, lParam);
}

void UserControl::OnMouse(MouseInput& e) {
  if (e.kind == MouseKind::Wheel)
    for (const ControlRef& c : Controls())
      if (auto* bar = dynamic_cast<ScrollBar*>(c.get());
          bar && bar->Vertical() && bar->hWnd() && win::IsWindowVisible(bar->hWnd()) && bar->Enabled()) {
        // The first matching bar gets the wheel message unchanged, and its result becomes the
        // control's; with no such bar the input is ignored.
        e.result = win::SendMessage(bar->hWnd(), e.message, e.wParam, e.lParam);
        return;
      }
  e.ignore();
}

}  // namespace forms
