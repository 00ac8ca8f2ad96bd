// Window classes: a name, a default window procedure, a cursor, a background
// brush and class styles (double clicks only for CS_DBLCLKS).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

using WNDPROC = std::function<LRESULT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)>;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc;      // null: DefWindowProc
  HCURSOR hCursor = 0;      // shown over the client area; 0 leaves the cursor alone
  // Fills the background on WM_ERASEBKGND. A gdi brush, or a system colour
  // index + 1 (COLOR_BTNFACE + 1) as the platform allows; 0 erases nothing.
  HBRUSH hbrBackground = 0;
  std::string lpszClassName;  // matched without regard to case
};

// Registers a class; 0 when the name is empty or already registered.
ATOM RegisterClass(const WNDCLASS& wc);
// FALSE when the class is unknown or windows of it still exist.
BOOL UnregisterClass(std::string_view className);
BOOL GetClassInfo(std::string_view className, WNDCLASS* out);

}  // namespace win
