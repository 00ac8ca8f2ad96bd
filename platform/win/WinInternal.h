// Internal records and cross-module calls of the window system. Not part of
// the public interface.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Window.h"
#include "platform/win/WindowClass.h"

namespace win::detail {

struct ClassRecord {
  WNDCLASS wc;
  LONG proc = 0;  // procedure value of wc.lpfnWndProc
  int windows = 0;
};

struct WndObject {
  HWND hwnd = 0;
  std::shared_ptr<ClassRecord> cls;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  LONG userData = 0;
  LONG proc = 0;
  std::string text;
  HWND parent = 0;  // the desktop for top-level windows
  HWND owner = 0;
  std::vector<HWND> children;  // top of the z-order first
  RECT rect;                   // parent client coordinates; screen for top-level windows
  std::vector<std::pair<std::string, uintptr_t>> props;
  // Invalid area in client coordinates.
  bool hasUpdate = false;
  bool updateErase = false;
  bool frameDirty = false;
  RECT update;
  std::shared_ptr<gdi::Surface> surface;  // window rectangle size, made on first use
  // SetWindowRgn: the parts of the window rectangle (window coordinates)
  // that are drawn and take the mouse; none: all of it.
  std::optional<std::vector<RECT>> shape;
  // The one DC of a CS_OWNDC window, with what it was made for.
  HDC ownDC = 0;
  std::shared_ptr<gdi::Surface> ownDCSurface;
  RECT ownDCClient;
  std::optional<CREATESTRUCT> creating;
  bool destroying = false;
};

// ---- window table (Window.cpp) ----
WndObject* Find(HWND hwnd);  // null for 0, unknown and destroyed handles
std::shared_ptr<WndObject> Ref(HWND hwnd);
HWND Desktop();
bool IsTopLevel(const WndObject& w);
HWND TopLevelOf(HWND hwnd);  // 0 for the desktop and unknown windows
// Every window below the desktop, parents before children, each sibling list
// from the bottom of the z-order up (the order they are drawn in).
std::vector<HWND> PaintOrder();
// Visible itself and all ancestors up to the desktop.
bool VisibleChain(HWND hwnd);
bool EnabledChain(HWND hwnd);
// hwnd is root or lies below root.
bool InSubtree(HWND root, HWND hwnd);
void ResetWindows();

// Anything that changes what is shown bumps this.
void BumpLayout();
uint64_t LayoutGeneration();
// Tells the display about a top-level window change.
void NotifyDisplay(HWND anyWindow);

// ---- geometry (WindowPos.cpp) ----
// Frame thickness on each side (caption included in top).
RECT FrameInsets(DWORD style, DWORD exStyle);
RECT ClientRectInWindow(const WndObject& w);  // client area in window coordinates
POINT WindowScreenOrigin(const WndObject& w);
POINT ClientScreenOrigin(const WndObject& w);
// A window rectangle from a position and size, kept in a range where no sum
// of coordinates can overflow (sizes from stored settings may be anything).
RECT SaneRect(int64_t x, int64_t y, int64_t width, int64_t height);
// Applies a new window rectangle: surfaces, WM_MOVE / WM_SIZE, invalidation.
void ApplyRect(HWND hwnd, const RECT& r, bool repaint);
// Moves hwnd within its siblings (insertAfter as SetWindowPos takes it).
void Restack(HWND hwnd, HWND insertAfter);
// Recomputes the client area after a style change.
void FrameChanged(HWND hwnd, SIZE oldClient);

// ---- classes and procedures ----
std::shared_ptr<ClassRecord> FindClass(std::string_view name);
// Class and property names compare without regard to (ASCII) case.
std::string FoldName(std::string_view name);
void ResetClasses();
LRESULT CallProc(LONG proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- queue (MessageQueue.cpp) ----
struct InputEvent {
  enum class Kind { Move, Button, Wheel, Key, Char } kind = Kind::Move;
  MouseButton button = MouseButton::Left;
  bool down = false;
  POINT pt;          // screen
  int wheel = 0;
  int vk = 0;
  char32_t ch = 0;
  DWORD time = 0;
  WPARAM mk = 0;     // buttons and shift keys as delivered (after this event)
};
void QueueInput(const InputEvent& e);
bool QueuePosted(const MSG& m);
bool QueueEmpty();
// Takes the first queued item that passes the filter (input translated to
// its message). remove=false leaves it queued and has no side effects.
bool TakeQueued(MSG* out, HWND filter, UINT minMsg, UINT maxMsg, bool remove);
// Takes the first raw mouse event from the queue, if the queue starts with
// one (the caption drag reads input so).
std::optional<InputEvent> TakeLeadingMouseInput();
void DropWindowMessages(HWND hwnd);
void ResetQueue();

// ---- input (Input.cpp) ----
// The message an input event becomes; nullopt when nobody gets it. commit
// applies the side effects (key states, double-click memory, WM_SETCURSOR,
// activation on a click).
std::optional<MSG> TranslateInput(const InputEvent& e, bool commit);
// Key states follow an event taken from the queue outside TranslateInput.
void SyncKeyState(const InputEvent& e);
// Capture, focus (and activation) leave a subtree that is destroyed, hidden or disabled.
void WindowGoing(HWND hwnd, bool deactivate = true);
void ResetInput();

// ---- focus (Focus.cpp) ----
void FocusLost(HWND subtreeRoot);  // the focus left a subtree that is going away
void ActiveLost(HWND topLevel);
void ResetFocus();

// ---- paint (Paint.cpp, Compositor.cpp) ----
void InvalidateWhole(HWND hwnd, bool erase, bool frame);
void InvalidateFrame(HWND hwnd);
bool NeedsPaint(const WndObject& w);
void ResizeSurface(WndObject& w);
// Frees the window's own DC (destruction, reset).
void DropOwnDC(WndObject& w);
std::shared_ptr<gdi::Surface> EnsureSurface(WndObject& w);
void ResetCompositor();

// ---- timers (Timers.cpp) ----
// Fires the timers due now, each once, earliest first. Returns how many ran.
int FireDueTimers();
bool TimerDue();
bool TakeDueTimer(MSG* out, HWND filter, bool remove);
bool DispatchTimer(const MSG& m);  // true when the timer had a callback
void KillWindowTimers(HWND hwnd);
void ResetTimers();

// ---- wait sources (WaitSources.cpp) ----
// Runs the callbacks of ready descriptors (poll with timeout 0).
bool PollWaitSources();
std::vector<struct pollfd> WaitSourceFds();
bool HaveWaitSources();
Duration FdGrace();
void ResetWaitSources();

// ---- non-client area (NonClient.cpp) ----
int NonClientHitTest(const WndObject& w, POINT screen);
void PaintFrame(HWND hwnd);

// ---- caption drag (MoveLoop.cpp) ----
void RunMoveLoop(HWND hwnd, POINT start);

// ---- menus, cursors, modal ----
void ResetMenus();
bool Selectable(HMENU menu, UINT id);
// The drawn pop-up of a menu for a person; the chosen id or 0.
// listWidth > 0: a drop-down list at least that wide, without check marks,
// with the item `current` (a command id) marked when it opens.
UINT RunPopupMenuWindow(HMENU menu, UINT flags, POINT screen, HWND owner, int listWidth = 0, UINT current = 0);
void ResetCursors();
void ResetModal();
std::string DescribeWindow(HWND hwnd);
void ResetSystem();
void ResetClipboard();
void ResetLoop();
// One pass without the queue: device input, wait sources, paints, due timers,
// presenting. True when it ran anything.
bool IdlePass();

}  // namespace win::detail
