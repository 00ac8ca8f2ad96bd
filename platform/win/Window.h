// Windows: creation and destruction, the parent/child tree, visibility and
// enabled state, texts, the 32-bit values of GetWindowLong, replaceable and
// chainable window procedures, and window properties.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/WindowClass.h"

namespace win {

using namespace win32;

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// What WM_NCCREATE and WM_CREATE describe; GetCreateStruct(hwnd) gives it
// while they run (lParam is 0, since a 32-bit parameter cannot hold it).
struct CREATESTRUCT {
  uintptr_t lpCreateParams = 0;
  HWND hwndParent = 0;
  UINT id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  DWORD dwExStyle = 0;
  std::string lpszName;
  std::string lpszClass;
};

// Creates a window of a registered class. Child windows (WS_CHILD) need a
// parent and take coordinates in its client area; other windows take screen
// coordinates (CW_USEDEFAULT places them at 0, 0 with a default size) and
// `parent` becomes their owner. Sends WM_NCCREATE, WM_CREATE (a -1 result
// destroys the window and returns 0), WM_SIZE, WM_MOVE, and shows the window
// when WS_VISIBLE is set. Returns 0 on failure.
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, UINT id = 0,
                    uintptr_t createParam = 0);
const CREATESTRUCT* GetCreateStruct(HWND hwnd);

// Hides the window, destroys the windows it owns, sends WM_DESTROY to it and
// then its children (parent first), WM_NCDESTROY to the children and then to
// it (children first), releases capture, focus and timers, and frees the
// handle. Safe from inside the window's own procedure.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The root of all top-level windows; its client area is the screen.
HWND GetDesktopWindow();

// ---- tree ----
HWND GetParent(HWND hwnd);  // the parent of a child; the owner of a top-level window
HWND SetParent(HWND hwnd, HWND newParent);  // previous parent; 0 on failure
BOOL IsChild(HWND parent, HWND hwnd);       // any depth
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND parent);  // the top-most child; parent 0: the top-most top-level window
// Direct children, top of the z-order first (parent 0: top-level windows).
std::vector<HWND> GetChildWindows(HWND parent);

// ---- state ----
// Returns TRUE when the window was visible before. Sends WM_SHOWWINDOW.
BOOL ShowWindow(HWND hwnd, int cmd);
// Visible when it and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
// Returns TRUE when the window was disabled before. Disabling takes the
// focus and the capture away from it and its children. Sends WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// ---- text ----
BOOL SetWindowText(HWND hwnd, std::string_view text);  // sends WM_SETTEXT afterwards
std::string GetWindowText(HWND hwnd);
int GetWindowTextLength(HWND hwnd);  // in bytes of UTF-8
std::string GetClassName(HWND hwnd);

// ---- window procedures ----
// Procedure values are 32-bit numbers, as SetWindowLong(GWL_WNDPROC) needs.
// A plain function gets the same value every time, so values compare like
// addresses; each call with any other callable makes a new value. Values
// stay valid for the life of the process.
using WNDPROCFN = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
LONG MakeWndProc(WNDPROC fn);
// Calls the procedure of a value (0 or unknown: DefWindowProc).
LRESULT CallWindowProc(LONG proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default handling: erasing with the class brush, validating on WM_PAINT,
// the caption drag of WM_NCLBUTTONDOWN with HTCAPTION, WM_CLOSE destroys,
// WM_SETCURSOR asks the parent, then shows the class cursor.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- window longs ----
// GWL_WNDPROC (procedure value), GWL_STYLE, GWL_EXSTYLE, GWL_ID, GWL_USERDATA,
// GWL_HWNDPARENT (a top-level window's owner; set refuses a loop of
// owners). Set returns the previous value; 0 on failure.
// Changing WS_BORDER, WS_CAPTION, WS_DLGFRAME, WS_THICKFRAME or
// WS_EX_CLIENTEDGE changes the client area at once (the window rectangle
// stays) and sends WM_SIZE when the client size changed.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);

// ---- window properties: named values, names matched without regard to case ----
// The value is pointer-sized, so an object's address fits.
BOOL SetProp(HWND hwnd, std::string_view name, uintptr_t data);
uintptr_t GetProp(HWND hwnd, std::string_view name);      // 0 when absent
uintptr_t RemoveProp(HWND hwnd, std::string_view name);   // the removed value, 0 when absent

}  // namespace win
