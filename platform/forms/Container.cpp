/*
 * Holds a container's child controls in controls_, ordered back to front and shared through
 * ControlRef. Windowless children have no window of their own. The container paints them over its
 * own content and hit-tests them front to back. It routes mouse input to them in their own
 * coordinates, with mouseOwner_ keeping the control that took a press so that later moves and the
 * release still reach it. Several loops copy the list or hold a ControlRef, because a handler may
 * remove a control partway through.
 */
#include "platform/forms/Container.h"

#include <algorithm>

#include "platform/automation/Dispatch.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

namespace forms {

Container::~Container() = default;

void Container::addControl(const ControlRef& c, std::string name, int index) {
  if (!c) return;
  controls_.push_back(c);
  c->Site(*this, std::move(name), index);
  // A windowless child draws on the container's window, so that window is repainted.
  if (c->IsWindowless() && ContainerWindow()) win::InvalidateRect(ContainerWindow(), nullptr, TRUE);
}

void Container::Remove(Control& control) {
  auto it = std::find_if(controls_.begin(), controls_.end(), [&](const ControlRef& p) { return p.get() == &control; });
  if (it == controls_.end()) return;
  // keep holds the control past the erase until the deferred Unsite runs, since the lambda
  // captures it.
  ControlRef keep = *it;
  controls_.erase(it);
  // Dropping the ownership stops routed mouse input from reaching the removed control.
  if (mouseOwner_ == &control) mouseOwner_ = nullptr;
  // The window tree destroyed later is the child's own window, or the container's window for a
  // windowless child.
  const HWND own = keep->hWnd() ? keep->hWnd() : ContainerWindow();
  if (keep->IsWindowless() && ContainerWindow()) win::InvalidateRect(ContainerWindow(), nullptr, TRUE);
  // The child's window is hidden at once, even though destruction waits.
  if (keep->hWnd()) win::ShowWindow(keep->hWnd(), 0);
  DestroyWhenIdle(WindowTree(own), [keep] { keep->Unsite(); });
}

Control* Container::FindControl(std::string_view name, int index) const {
  const std::string folded = automation::foldName(name);
  for (const auto& c : controls_)
    if (automation::foldName(c->Name()) == folded && c->Index() == index) return c.get();
  return nullptr;
}

void Container::PaintWindowless(HDC dc) {
  // Painting works on a copy of the list, which a control may change meanwhile.
  auto copy = controls_;
  for (const auto& c : copy)
    if (c->IsWindowless() && c->Visible()) c->PaintWindowless(dc);
}

Control* Container::WindowlessAt(POINT p) const {
  // Searching back to front lets the front-most control win where controls overlap; hidden and
  // disabled ones are skipped, and right and bottom edges are exclusive.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* c = it->get();
    if (!c->IsWindowless() || !c->Visible() || !c->Enabled()) continue;
    const RECT& r = c->PixelRect();
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return c;
  }
  return nullptr;
}

bool Container::RouteToWindowless(const MouseInput& e) {
  if (e.kind == MouseKind::Wheel) return false;
  // The owner gets the input even off its rectangle, so a drag stays with the control that was
  // pressed.
  Control* target = mouseOwner_ ? mouseOwner_ : WindowlessAt(e.point);
  if (!target) return false;
  if (e.kind == MouseKind::Press) mouseOwner_ = target;
  const RECT r = target->PixelRect();
  // Keep the control alive: its handler may remove it.
  ControlRef keep;
  for (const auto& c : controls_)
    if (c.get() == target) keep = c;
  MouseInput there = e;
  // For example, a control at (10, 20) receives the point (15, 25) as (5, 5).
  there.point = POINT{e.point.x - r.left, e.point.y - r.top};
  target->RouteMouse(there);
  // Ownership ends only when the release leaves no button held.
  if (e.kind == MouseKind::Release && !e.held) mouseOwner_ = nullptr;
  return true;
}

void Container::AlignControls() {
  const HWND h = ContainerWindow();
  // aligning_ stops a nested call while boxes are being moved.
  if (!h || aligning_) return;
  aligning_ = true;
  RECT free{};
  win::GetClientRect(h, &free);
  // Children are placed one by one and may be removed meanwhile.
  const std::vector<ControlRef> children = controls_;
  for (const ControlRef& c : children) {
    auto* box = dynamic_cast<PictureBox*>(c.get());
    if (!box || box->Align() == vbAlignNone || !box->Visible()) continue;
    const RECT own = box->PixelRect();
    RECT to = free;
    switch (box->Align()) {
      // For example, with a client area of 0,0,200,100, a top box 30 high gets 0 to 30 and
      // free.top becomes 30; a bottom box 20 high then gets 80 to 100. The min and max clamps keep
      // free from turning inside out.
      case vbAlignTop: to.bottom = free.top + own.height(); free.top = std::min(to.bottom, free.bottom); break;
      case vbAlignBottom: to.top = free.bottom - own.height(); free.bottom = std::max(to.top, free.top); break;
      case vbAlignLeft: to.right = free.left + own.width(); free.left = std::min(to.right, free.right); break;
      case vbAlignRight: to.left = free.right - own.width(); free.right = std::max(to.left, free.left); break;
      default: continue;
    }
    box->SetPixelRect(to);
  }
  aligning_ = false;
}

void Container::OptionSelected(Control& chosen) {
  for (const auto& c : controls_) {
    if (c.get() == &chosen) continue;
    // Only option buttons directly in this container are cleared; the chosen one is left alone.
    if (auto* option = dynamic_cast<OptionButton*>(c.get())) option->SetValue(false);
  }
}

std::vector<ControlRef> Container::TakeControls() {
  // mouseOwner_ may point at a control being taken, so it is cleared first.
  mouseOwner_ = nullptr;
  return std::move(controls_);
}

void Container::MoveToBack(Control& c) {
  auto it = std::find_if(controls_.begin(), controls_.end(), [&](const ControlRef& p) { return p.get() == &c; });
  if (it == controls_.end()) return;
  ControlRef keep = *it;
  controls_.erase(it);
  controls_.insert(controls_.begin(), keep);
}

void Container::MoveToFront(Control& c) {
  auto it = std::find_if(controls_.begin(), controls_.end(), [&](const ControlRef& p) { return p.get() == &c; });
  if (it == controls_.end()) return;
  ControlRef keep = *it;
  controls_.erase(it);
  controls_.push_back(keep);
}

void Container::PaintContainer(HWND hwnd, DrawSurface& surface, const std::function<void()>& paintEvent) {
  win::PAINTSTRUCT ps;
  HDC dc = win::BeginPaint(hwnd, &ps);
  // The paint event runs only when the surface did not paint the window itself; windowless
  // children are painted over either result.
  if (!surface.PaintWindow(dc) && paintEvent) paintEvent();
  PaintWindowless(dc);
  win::EndPaint(hwnd, &ps);
}

void Container::DestroyWithChildren(HWND& hwnd, DrawSurface& surface) {
  if (!hwnd) return;
  const HWND h = hwnd;
  // hwnd is zeroed first so a nested call returns early at the null check.
  hwnd = 0;
  ForgetHandler(h);
  auto controls = TakeControls();
  // Children are unsited before the window goes away.
  for (auto& c : controls) c->Unsite();
  surface.Detach();
  win::DestroyWindow(h);
}

}  // namespace forms
