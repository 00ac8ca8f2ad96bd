// Mouse and keyboard: the capture, the cursor position, key states, the
// focus and the active window, and the one path by which raw input enters
// the loop. Display backends and tests deliver input through the Inject*
// calls in screen coordinates; the target window is found when the message
// is taken from the queue (capture first, else the window under the point),
// so input queued before a capture change goes where the platform sends it.
// Mouse messages carry the client point in lParam (low word x, high word y,
// 16 bits each) and the MK_ flags of buttons and shift keys in wParam.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

// ---- capture ----
// The window receives all mouse input until released, wherever the pointer
// is. The previous owner gets WM_CAPTURECHANGED. Returns the previous owner.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- cursor position ----
// Where the pointer was at the latest mouse input taken from the queue (so
// a handler sees the position of the press it handles even when later input
// is already queued).
BOOL GetCursorPos(POINT* out);
// Moves the pointer; like a real move it queues a mouse move.
BOOL SetCursorPos(int x, int y);

// ---- keys ----
// High bit (value < 0) while the key is down; low bit toggles with each
// press. GetKeyState follows the messages taken from the queue,
// GetAsyncKeyState the input as delivered. Mouse buttons are VK_LBUTTON,
// VK_RBUTTON, VK_MBUTTON.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);

// ---- double clicks ----
// A press becomes a double click when its window's class has CS_DBLCLKS, the
// previous press was of the same button on the same window, at most
// GetDoubleClickTime() ms earlier, and no more than SM_CXDOUBLECLK / 2
// pixels away horizontally and SM_CYDOUBLECLK / 2 vertically. The press after
// a double click starts a new pair.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);  // 0 restores 500

// ---- focus and activation ----
// Fails (returns 0, focus unchanged) when the window is hidden or disabled
// (itself or an ancestor). Sends WM_KILLFOCUS to the old and WM_SETFOCUS to
// the new window and activates its top-level window. hwnd 0 removes the focus.
// Returns the previous focus window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The active top-level window gets WM_ACTIVATE and moves to the top.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);  // activates hwnd's top-level window
HWND GetForegroundWindow();

// ---- raw input ----
enum class MouseButton { Left, Right, Middle };
void InjectMouseMove(POINT screen);
void InjectMouseButton(MouseButton button, bool down, POINT screen);
// delta in 120ths of a notch, positive away from the user.
void InjectMouseWheel(int delta, POINT screen);
// A virtual key going down or up (WM_KEYDOWN/WM_KEYUP to the focus window,
// or the active window when nothing has the focus).
void InjectKey(int vk, bool down);
// A typed character (WM_CHAR with its code point); key presses do not make
// characters by themselves.
void InjectChar(char32_t ch);

// Drop-down lists that close when the person looks elsewhere: `dismiss`
// runs once at the next press of a mouse button outside the window tree of
// `hwnd` (the press goes on to its window), or at the next Escape (which
// goes no further). Returns an id for CancelDismissWatch.
int WatchForDismiss(HWND hwnd, std::function<void()> dismiss);
void CancelDismissWatch(int id);
// Long work that a person may stop: `stop` runs once at the next Escape
// while `hwnd` exists (which goes no further); clicks do not run it.
// Cancelled with CancelDismissWatch.
int WatchForEscape(HWND hwnd, std::function<void()> stop);

}  // namespace win
