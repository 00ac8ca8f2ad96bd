#include "platform/forms/HostTracking.h"

#include <vector>

#include "platform/forms/Extender.h"
#include "platform/forms/UserControl.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

namespace forms {

namespace {

UserControl* UserControlOf(HWND h) {
  auto* uc = dynamic_cast<UserControl*>(HandlerOf(h));
  return uc && uc->hWnd() == h ? uc : nullptr;
}

// Top-level windows end the walk: their GetParent is an owner, not a container.
bool IsChildWindow(HWND h) { return (static_cast<DWORD>(win::GetWindowLong(h, win::GWL_STYLE)) & win::WS_CHILD) != 0; }

bool Within(HWND root, HWND h) { return h && (h == root || win::IsChild(root, h)); }

// The windows of the user controls around hwnd that `other` is outside of,
// innermost first.
std::vector<HWND> CrossedUserControls(HWND hwnd, HWND other) {
  std::vector<HWND> out;
  for (HWND h = hwnd; h; h = IsChildWindow(h) ? win::GetParent(h) : 0)
    if (UserControlOf(h) && !Within(h, other)) out.push_back(h);
  return out;
}

// Looked up again for each window: an event handler may have removed it.
Extender* ExtenderOf(HWND h) {
  UserControl* uc = UserControlOf(h);
  return uc ? uc->GetExtender() : nullptr;
}

}  // namespace

void TrackHostFocus(HWND hwnd, bool gained, HWND other) {
  std::vector<HWND> crossed = CrossedUserControls(hwnd, other);
  if (gained) {
    // The outer control is entered first.
    for (auto it = crossed.rbegin(); it != crossed.rend(); ++it)
      if (Extender* e = ExtenderOf(*it)) e->GotFocus();
  } else {
    for (HWND h : crossed)
      if (Extender* e = ExtenderOf(h)) e->LostFocus();
  }
}

void TrackWindowMove(HWND hwnd) {
  Control* c = nullptr;
  if (UserControl* uc = UserControlOf(hwnd)) c = uc->GetExtender();
  else c = Control::FromHwnd(hwnd);
  if (c && c->hWnd() == hwnd) c->WindowMoved();
}

}  // namespace forms
