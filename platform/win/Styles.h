// Window styles, class styles and the option words of the window calls.
// Numeric values are the platform's.
#pragma once

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

// ---- window styles ----
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// With WS_CHILD also set, CreateWindowEx makes the window top-level: WS_POPUP wins.
inline constexpr DWORD WS_POPUP = 0x80000000;
// Needs an existing parent other than the desktop at creation; SetParent to the desktop clears it.
inline constexpr DWORD WS_CHILD = 0x40000000;
// ShowWindow sets and clears this on top-level windows only, and IsIconic reads it.
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
// CreateWindowEx strips this bit and then calls ShowWindow, so the window hears WM_SHOWWINDOW;
// IsWindowVisible requires it on every ancestor, the desktop included.
inline constexpr DWORD WS_VISIBLE = 0x10000000;
// IsWindowEnabled tests only the window's own bit.
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_BORDER = 0x00800000;     // one-pixel frame
inline constexpr DWORD WS_DLGFRAME = 0x00400000;   // fixed dialog frame
// SetWindowText redraws the frame only when both bits are set, so WS_BORDER alone is no caption.
inline constexpr DWORD WS_CAPTION = 0x00C00000;    // WS_BORDER | WS_DLGFRAME: title bar
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;  // sizing frame
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Same bit as WS_MAXIMIZEBOX: a style word alone cannot tell the two apart.
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// WS_OVERLAPPED is zero and adds nothing to the mask.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
// Creation and SetWindowLong(GWL_EXSTYLE) restack a top-level window into or out of the topmost
// band by this bit.
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;  // not in the task bar
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;  // two-pixel sunken edge
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// Never activated by a click or by being shown; never takes the keyboard
// focus (tooltips, pop-up menus, drop-down lists).
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// ---- class styles ----
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;  // only such classes receive double-click messages
inline constexpr UINT CS_OWNDC = 0x0020;    // one device context that keeps its state (see GetDC)
inline constexpr UINT CS_SAVEBITS = 0x0800;

// ---- GetWindowLong / SetWindowLong ----
inline constexpr int GWL_WNDPROC = -4;
// Reading gives GetParent, the owner of a top-level window; writing sets that owner and refuses
// owner cycles.
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
// Writing replaces the whole word and then recomputes the client area from the old client size.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
// One below GWL_EXSTYLE: these indexes are switch selectors, not offsets.
inline constexpr int GWL_USERDATA = -21;

// ---- GetWindow ----
inline constexpr UINT GW_HWNDFIRST = 0;
// Sibling lists are kept top first, so the first and last sibling are the top and bottom of the
// z-order.
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;  // the next window below in the z-order
inline constexpr UINT GW_HWNDPREV = 3;  // the next window above
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;     // the top-most child

// ---- ShowWindow ----
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// Same value as SW_SHOWNORMAL; ShowWindow treats both as restore and activate.
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
// ShowWindow keeps no maximised state: this restores and activates like SW_SHOWNORMAL.
inline constexpr int SW_SHOWMAXIMIZED = 3;
// Shows without activating, as SW_SHOWNA does; SW_SHOWMINNOACTIVE also minimises.
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
// Any command but SW_HIDE makes the window visible, this one included.
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// ---- SetWindowPos ----
inline constexpr HWND HWND_TOP = 0;
inline constexpr HWND HWND_BOTTOM = 1;
inline constexpr HWND HWND_TOPMOST = 0xFFFFFFFFu;     // (HWND)-1
inline constexpr HWND HWND_NOTOPMOST = 0xFFFFFFFEu;   // (HWND)-2

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;  // style changed: recompute the client area
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// ---- RedrawWindow / invalidation ----
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;

// ---- system metrics ----
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
// GetSystemMetrics answers 18, the amount it also takes off the screen height for SM_CYFULLSCREEN.
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
// An alias: both names reach the same case in GetSystemMetrics, which answers 3.
inline constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
inline constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
// GetSystemMetrics answers the plain screen size for the virtual screen as well.
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;

// ---- stock cursors (LoadCursor with no module) ----
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_UPARROW = 32516;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;
inline constexpr int IDC_APPSTARTING = 32650;
inline constexpr int IDC_HELP = 32651;

// ---- menus ----
inline constexpr UINT MF_STRING = 0x0000;
// These flags are zero: they name the default, add nothing when or-ed in, and cannot be tested
// with &.
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;

// Zero again: the left button and left and top alignment are what the absence of a flag means.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;  // no WM_COMMAND
inline constexpr UINT TPM_RETURNCMD = 0x0100; // the chosen id is the result

// ---- MessageBeep ----
inline constexpr UINT MB_OK = 0x00000000;
// MessageBeep ignores its argument and only counts calls, so the sound types differ in name only.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;

}  // namespace win
