/*
 * Implements the base behaviour shared by all controls. Geometry is read and written in the
 * container's scale units, but only a pixel rectangle is stored; Move converts to pixels and hands
 * off to SetPixelRect. SetPixelRect either moves the window (resizing then reaches OnResized
 * through WindowSized) or, for windowless controls, repaints the container area. Site must run
 * before a window exists: it records the parent, name, index and placement order, settles the
 * font, then creates the window. The message procedure decodes window messages into the typed
 * default handlers, and AddCommonMembers publishes the shared properties and methods to late-bound
 * callers.
 */
#include "platform/forms/Control.h"

#include <algorithm>

#include "platform/forms/Container.h"
#include "platform/forms/DragDrop.h"
#include "platform/forms/Form.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Scale.h"
#include "platform/forms/ToolTips.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSystem.h"

namespace forms {

using automation::Args;

Control::Control() = default;

// The handler is forgotten before DestroyWindow here, whereas Unsite does the reverse, so this
// object is not looked up again while it is being destroyed.
Control::~Control() {
  if (hwnd_) {
    ForgetHandler(hwnd_);
    win::DestroyWindow(hwnd_);
  }
}

// An unsited control has no form, so form-dependent features such as key preview, keyboard cues
// and access keys do nothing until Site runs.
Form* Control::ParentForm() const { return parent_ ? parent_->OwningForm() : nullptr; }

// ---------------------------------------------------------------- geometry

double Control::Left() const { return parent_ ? PixelsToUnits(rect_.left, parent_->ContainerScaleMode()) : rect_.left; }
// Without a container there is no scale mode, so the pixel values are returned unconverted.
double Control::Top() const { return parent_ ? PixelsToUnits(rect_.top, parent_->ContainerScaleMode()) : rect_.top; }
double Control::Width() const {
  return parent_ ? PixelsToUnits(rect_.width(), parent_->ContainerScaleMode()) : rect_.width();
}
double Control::Height() const {
  return parent_ ? PixelsToUnits(rect_.height(), parent_->ContainerScaleMode()) : rect_.height();
}

// Each single-edge setter re-reads the other values in current units and goes through Move, so
// every change gets the same validation and clamping.
void Control::SetTop(double v) { Move(Left(), v); }
void Control::SetWidth(double v) { Move(Left(), Top(), v); }
void Control::SetHeight(double v) { Move(Left(), Top(), Width(), v); }

void Control::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
  // An unsited control is measured in pixels, matching what the getters return.
  const int16_t mode = parent_ ? parent_->ContainerScaleMode() : int16_t{vbPixels};
  RECT r = rect_;
  const int x = ToPixelInt(left, mode);
  const int y = top ? ToPixelInt(*top, mode) : r.top;
  const int w = width ? ToPixelInt(*width, mode) : r.width();
  const int h = height ? ToPixelInt(*height, mode) : r.height();
  // Only a negative size is rejected; a negative Left or Top is allowed and simply places the
  // control partly outside the container.
  if (w < 0 || h < 0) throw automation::Error(automation::kErrInvalidCall, TypeName());
  // Positions from stored settings may be anything: keep the rectangle within
  // the range the window system holds, so its edges cannot overflow.
  auto clamp = [](int v) { return std::clamp(v, -(1 << 20), 1 << 20); };
  // Example: a stored left of 3,000,000 pixels becomes 1,048,576. Because width is clamped
  // separately, the right edge can reach at most 2,097,152.
  SetPixelRect(RECT{clamp(x), clamp(y), clamp(x) + clamp(w), clamp(y) + clamp(h)});
}

void Control::SetPixelRect(const RECT& r) {
  // This is computed before rect_ is overwritten; a pure move therefore never calls OnResized.
  const bool sized = r.width() != rect_.width() || r.height() != rect_.height();
  const RECT old = rect_;
  rect_ = r;
  if (hwnd_) {
    win::MoveWindow(hwnd_, r.left, r.top, r.width(), r.height(), TRUE);
    // The window's own size message calls OnResized, so calling it here as well would run it
    // twice.
    return;  // WM_SIZE runs OnResized
  }
  if (IsWindowless() && parent_ && parent_->ContainerWindow()) {
    // Both the old area and the new one are invalidated, so the spot the control left is redrawn
    // as background and the new spot shows the control.
    win::InvalidateRect(parent_->ContainerWindow(), &old, TRUE);
    win::InvalidateRect(parent_->ContainerWindow(), &rect_, TRUE);
  }
  if (sized) OnResized();
}

void Control::WindowMoved() {
  RECT w{};
  // Only a child window has its place in the container.
  if (!hwnd_ || !(static_cast<DWORD>(win::GetWindowLong(hwnd_, win::GWL_STYLE)) & win::WS_CHILD)) return;
  if (!win::GetWindowRect(hwnd_, &w)) return;
  // The window rectangle is in screen coordinates; mapping from screen (window 0) to the parent's
  // client area gives the position stored in rect_.
  POINT p{w.left, w.top};
  win::MapWindowPoints(0, win::GetParent(hwnd_), &p, 1);
  rect_ = RECT{p.x, p.y, p.x + rect_.width(), p.y + rect_.height()};
}

// ---------------------------------------------------------------- state

void Control::SetVisible(bool v) {
  // SW_SHOWNA shows the window without activating it. A windowless control has no window, so its
  // area on the container is repainted instead.
  visible_ = v;
  if (hwnd_) win::ShowWindow(hwnd_, v ? win::SW_SHOWNA : win::SW_HIDE);
  else Invalidate();
}

void Control::SetEnabled(bool v) {
  enabled_ = v;
  if (hwnd_) win::EnableWindow(hwnd_, v ? TRUE : FALSE);
  OnEnabledChanged();
  Invalidate();
}

void Control::SetFont(FontRef f) {
  if (!f) return;
  font_ = std::move(f);
  Invalidate();
}

// Position 0 brings the control to the front and any other value sends it to the back. The
// container's list order decides drawing order for windowless children; the window system's order
// decides it for windowed ones.
void Control::ZOrder(int16_t position) {
  if (parent_) {
    if (position == 0) parent_->MoveToFront(*this);
    else parent_->MoveToBack(*this);
  }
  if (hwnd_)
    win::SetWindowPos(hwnd_, position == 0 ? win::HWND_TOP : win::HWND_BOTTOM, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
  else
    Invalidate();
}

bool Control::SetFocus() {
  if (!hwnd_) return false;
  win::SetFocus(hwnd_);
  // The result reports whether the focus actually landed, since the window system can refuse it.
  // Controls without a window always report false.
  return win::GetFocus() == hwnd_;
}

void Control::Drag(int16_t action) {
  // Any action other than vbBeginDrag ends the drag; only vbEndDrag passes true.
  if (action == vbBeginDrag) BeginDrag(*this);
  else EndDrag(*this, action == vbEndDrag);
}

void Control::Invalidate() {
  if (hwnd_) {
    win::InvalidateRect(hwnd_, nullptr, TRUE);
  } else if (IsWindowless() && parent_ && parent_->ContainerWindow()) {
    // Only the control's own rectangle of the container is repainted, not the whole container.
    win::InvalidateRect(parent_->ContainerWindow(), &rect_, TRUE);
  }
}

void Control::Refresh() {
  Invalidate();
  // A windowless control is painted by its container, so the update is forced on the container's
  // window instead.
  const HWND h = hwnd_ ? hwnd_ : (parent_ ? parent_->ContainerWindow() : 0);
  if (h) win::UpdateWindow(h);
}

std::string Control::EffectiveToolTip() const {
  if (!toolTip_.empty()) return toolTip_;
  return parent_ ? parent_->InheritedToolTip() : std::string();
}

// Name, index, visibility, tab settings and parent are left alone: those belong to the new
// element. The font is cloned rather than shared by pointer.
void Control::CopyDesign(const Control& from) {
  const RECT r = from.rect_;
  rect_ = r;
  enabled_ = from.enabled_;
  toolTip_ = from.toolTip_;
  mousePointer_ = from.mousePointer_;
  mouseIcon_ = from.mouseIcon_;
  dragIcon_ = from.dragIcon_;
  dragMode_ = from.dragMode_;
  tag_ = from.tag_;
  if (from.font_) font_ = from.font_->Clone();
}

// ---------------------------------------------------------------- window

void Control::Site(Container& parent, std::string name, int index) {
  // One counter serves all controls, so every Site call, including a repeated one, gets a later
  // number. That number breaks ties between equal TabIndex values.
  static uint64_t placements = 0;
  parent_ = &parent;
  name_ = std::move(name);
  index_ = index;
  placed_ = ++placements;
  // A font already set, for example by CopyDesign, is kept; otherwise the control takes a clone of
  // the container's font, or a new default font when the container has none.
  if (!font_) {
    FontRef f = parent.ContainerFont();
    font_ = f ? f->Clone() : Font::Create();
  }
  if (!IsWindowless()) CreateControlWindow();
  OnSited();
}

void Control::CreateControlWindow() {
  // If the container has no window yet, hwnd_ stays 0 and the control has no window.
  if (!parent_ || !parent_->ContainerWindow()) return;
  DWORD style = win::WS_CHILD | win::WS_CLIPSIBLINGS | WindowStyle();
  if (visible_) style |= win::WS_VISIBLE;
  if (!enabled_) style |= win::WS_DISABLED;
  // The control is passed as the handler, so messages sent during creation already reach
  // HandleMessage.
  hwnd_ = CreateHostedWindow(WindowClass(), style, WindowExStyle(), rect_.left, rect_.top, rect_.width(),
                             rect_.height(), parent_->ContainerWindow(), this);
}

void Control::Unsite() {
  if (hwnd_) {
    const HWND h = hwnd_;
    win::DestroyWindow(h);
    ForgetHandler(h);
    hwnd_ = 0;
  }
  parent_ = nullptr;
}

// This yields null for windows whose handler is not a control.
Control* Control::FromHwnd(HWND hwnd) { return dynamic_cast<Control*>(HandlerOf(hwnd)); }

int16_t Control::MouseScaleMode() const { return parent_ ? parent_->ContainerScaleMode() : int16_t{vbPixels}; }

float Control::ToMouseUnits(int px) const { return static_cast<float>(PixelsToUnits(px, MouseScaleMode())); }

HCURSOR Control::DefaultCursor() const { return win::LoadCursor(0, win::IDC_ARROW); }

bool Control::ShowsFocusMark() const {
  const Form* f = ParentForm();
  return hwnd_ && win::GetFocus() == hwnd_ && f && f->KeyboardCues();
}

bool Control::AccessKey() {
  Form* f = ParentForm();
  if (!f) return false;
  // The next stop in tab order after this control.
  for (Control* stop : f->TabStops())
    if (stop != this && (stop->TabIndex() > TabIndex() ||
                         (stop->TabIndex() == TabIndex() && stop->PlacementOrder() > PlacementOrder())))
      return stop->SetFocus();
  return false;
}

void Control::TakeFocusOnPress() {
  if (CanGetFocus() && hwnd_ && win::GetFocus() != hwnd_) win::SetFocus(hwnd_);
}

bool Control::StartsAutomaticDrag() {
  // Only automatic drag mode (1) starts a drag when the mouse is pressed.
  if (dragMode_ != 1) return false;
  Drag(vbBeginDrag);
  return true;
}

LRESULT Control::HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages arrive before CreateHostedWindow returns and assigns hwnd_.
  if (!hwnd_) hwnd_ = hwnd;  // messages during creation
  return WndProc(msg, wParam, lParam);
}

LRESULT Control::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) { return Decode(hwnd_, msg, wParam, lParam); }

LRESULT Control::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The same decoder is used, with handlers turned off, so only the default handling runs.
  return Decode(hwnd_, msg, wParam, lParam, /*handlers=*/false);
}

void Control::PaintWindow(HWND hwnd) {
  win::PAINTSTRUCT ps;
  HDC dc = win::BeginPaint(hwnd, &ps);
  // The font is selected before OnPaint so text drawing uses it; windowless children are painted
  // after the control's own drawing and so appear on top.
  if (font_) gdi::SelectObject(dc, font_->Handle());
  OnPaint(dc);
  if (Container* container = AsContainer()) container->PaintWindowless(dc);
  win::EndPaint(hwnd, &ps);
}

LRESULT Control::DefaultCursorQuery(HWND hwnd, CursorQueryInput& e) {
  return HandleSetCursor(hwnd, e.wParam, e.lParam, mousePointer_, mouseIcon_, DefaultCursor(), EffectiveToolTip());
}

LRESULT Control::DefaultFocus(HWND hwnd, FocusInput& e) {
  // The focus mark changes, so the control is repainted before the event is raised.
  if (DrawsFocusMark()) Invalidate();
  if (e.gained) GotFocus();
  else LostFocus();
  return 0;
}

LRESULT Control::DefaultKey(HWND hwnd, KeyInput& e) {
  // When the form's key preview consumes the key, the control raises no key event for it.
  if (Form* f = ParentForm(); f && f->PreviewKey(e.message, e.wParam)) return 0;
  int16_t key = static_cast<int16_t>(e.vk), shift = CurrentShiftState();
  if (e.down) KeyDown(key, shift);
  else KeyUp(key, shift);
  return 0;
}

LRESULT Control::DefaultChar(HWND hwnd, CharInput& e) {
  if (Form* f = ParentForm(); f && f->PreviewKey(e.message, e.wParam)) return 0;
  // The character code is truncated to 16 bits to fit the KeyPress argument.
  int16_t ch = static_cast<int16_t>(e.wParam);
  KeyPress(ch);
  return 0;
}

LRESULT Control::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCDESTROY is the last message a window receives; clearing hwnd_ keeps the destructor and
  // Unsite from destroying the window again.
  if (msg == win::WM_NCDESTROY) hwnd_ = 0;
  return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- members

void Control::AddCommonMembers(automation::TypeInfo& t) {
  // Name and Index are read-only here; all other properties have setters.
  automation::Members<Control>(t)
      .prop(kDispExtName, "Name", [](Control& c, Args&) { return Variant(c.Name()); })
      .prop(kDispExtVisible, "Visible", [](Control& c, Args&) { return Variant::boolean(c.Visible()); },
            [](Control& c, Args&, const Variant& v) { c.SetVisible(v.toBool()); })
      .prop(kDispExtEnabled, "Enabled", [](Control& c, Args&) { return Variant::boolean(c.Enabled()); },
            [](Control& c, Args&, const Variant& v) { c.SetEnabled(v.toBool()); })
      .prop(kDispExtLeft, "Left", [](Control& c, Args&) { return Variant(c.Left()); },
            [](Control& c, Args&, const Variant& v) { c.SetLeft(v.toR8()); })
      .prop(kDispExtTop, "Top", [](Control& c, Args&) { return Variant(c.Top()); },
            [](Control& c, Args&, const Variant& v) { c.SetTop(v.toR8()); })
      .prop(kDispExtWidth, "Width", [](Control& c, Args&) { return Variant(c.Width()); },
            [](Control& c, Args&, const Variant& v) { c.SetWidth(v.toR8()); })
      .prop(kDispExtHeight, "Height", [](Control& c, Args&) { return Variant(c.Height()); },
            [](Control& c, Args&, const Variant& v) { c.SetHeight(v.toR8()); })
      .prop(kDispExtTag, "Tag", [](Control& c, Args&) { return c.Tag(); },
            [](Control& c, Args&, const Variant& v) { c.SetTag(v); })
      .prop(kDispExtIndex, "Index", [](Control& c, Args&) { return Variant(static_cast<int16_t>(c.Index())); })
      .prop(kDispExtToolTipText, "ToolTipText", [](Control& c, Args&) { return Variant(c.ToolTipText()); },
            [](Control& c, Args&, const Variant& v) { c.SetToolTipText(v.toString()); })
      .propRef(kDispExtDragIcon, "DragIcon", [](Control& c, Args&) { return Variant(automation::ObjectRef(c.DragIcon())); },
               [](Control& c, Args&, const Variant& v) {
                 // A non-picture object yields a null icon through dynamic_pointer_cast.
                 c.SetDragIcon(std::dynamic_pointer_cast<pictures::Picture>(v.toObject()));
               })
      .prop(kDispExtDragMode, "DragMode", [](Control& c, Args&) { return Variant(c.DragMode()); },
            [](Control& c, Args&, const Variant& v) { c.SetDragMode(v.toI2()); })
      .method(kDispExtMove, "Move",
              [](Control& c, Args& a) {
                // Omitted arguments stay empty, so Move keeps the current top, width or height.
                auto opt = [&](size_t i) { return a.has(i) ? std::optional<double>(a.r8(i)) : std::nullopt; };
                c.Move(a.required(0).toR8(), opt(1), opt(2), opt(3));
                return Variant();
              })
      .method(kDispExtZOrder, "ZOrder", [](Control& c, Args& a) { c.ZOrder(a.i2(0, 0)); return Variant(); })
      .method(kDispExtSetFocus, "SetFocus", [](Control& c, Args&) { c.SetFocus(); return Variant(); })
      .method(kDispExtDrag, "Drag", [](Control& c, Args& a) { c.Drag(a.i2(0, vbBeginDrag)); return Variant(); });
}

const automation::TypeInfo& Control::typeInfo() const {
  // The member table is built once per process, on first use, and shared by every control.
  static automation::TypeInfo info = [] {
    automation::TypeInfo t("Control");
    AddCommonMembers(t);
    return t;
  }();
  return info;
}

}  // namespace forms
