/*
 * Installs and removes the per-window routing and supplies the procedure that hands each message
 * to the window's target. Subclass must run first, because Unsubclass and CallOldWindowProc both
 * read the original procedure back from the window's OrgWndProc property.
 */
#include "buttons/modCBSubclass.h"

#include "platform/automation/Settings.h"
#include "platform/win/WindowSystem.h"

namespace btns {

namespace {
constexpr const char* kMsgTarget = "MsgTarget";
constexpr const char* kOrgWndProc = "OrgWndProc";
}  // namespace

IMessageTarget::~IMessageTarget() = default;
LRESULT IMessageTarget::Message(HWND, UINT, WPARAM, LPARAM) { return 0; }

void Subclass(HWND hWnd, IMessageTarget* target) {
  // SetWindowLong returns the procedure it replaced, and that value is kept so the window's own
  // handling can still be reached or put back.
  const LONG old = win::SetWindowLong(hWnd, win::GWL_WNDPROC, win::MakeWndProc(&SubclassWindowProc));
  win::SetProp(hWnd, kMsgTarget, reinterpret_cast<uintptr_t>(target));
  win::SetProp(hWnd, kOrgWndProc, static_cast<uintptr_t>(static_cast<uint32_t>(old)));
}

void Unsubclass(HWND hWnd) {
  win::SetWindowLong(hWnd, win::GWL_WNDPROC, static_cast<LONG>(win::GetProp(hWnd, kOrgWndProc)));
  win::RemoveProp(hWnd, kMsgTarget);
  win::RemoveProp(hWnd, kOrgWndProc);
}

LRESULT CallOldWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return win::CallWindowProc(static_cast<LONG>(win::GetProp(hWnd, kOrgWndProc)), hWnd, msg, wParam, lParam);
}

LRESULT SubclassWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* target = reinterpret_cast<IMessageTarget*>(win::GetProp(hWnd, kMsgTarget));
  // Without a target the window still gets its own handling.
  if (!target) return CallOldWindowProc(hWnd, msg, wParam, lParam);
  LRESULT result = 0;
  // The target's Message runs inside automation::CarryOn, and result stays 0 unless that call
  // assigns it.
  automation::CarryOn([&] { result = target->Message(hWnd, msg, wParam, lParam); });
  return result;
}

}  // namespace btns
