/*
 * Turns window procedures into LONG handles, calls them by handle, and gives the default answers
 * to messages. MakeWndProc stores each callable in one process-wide table and returns a handle
 * computed from its index. A plain function pointer is stored once, so it gets the same handle
 * every time; any other callable gets a new handle on each call. CallProc and CallWindowProc turn
 * a handle back into its callable and fall back to DefWindowProc when the handle is unknown or
 * holds nothing. DefWindowProc covers painting, background erasing with the class brush, closing,
 * the cursor, caption drags, activation focus and wheel forwarding.
 */
#include <map>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/WinInternal.h"
#include "platform/win/WindowPos.h"

namespace win {

namespace detail {

namespace {

// Values look like code addresses: non-zero, spaced, never reused.
constexpr LONG kFirstProc = 0x00401000;
constexpr LONG kProcStep = 0x10;

// procs is indexed by handle order and byFunction remembers the handle already given to each plain
// function; entries are never removed, so a handle stays valid for the rest of the process.
struct ProcTable {
  std::vector<WNDPROC> procs;
  std::map<WNDPROCFN, LONG> byFunction;
};

ProcTable& Procs() {
  static ProcTable& t = *new ProcTable;  // outlives the destructors run at exit
  return t;
}

LONG Add(WNDPROC fn) {
  auto& t = Procs();
  t.procs.push_back(std::move(fn));
  // The index is size - 1 after the push: the first entry gives kFirstProc, and the third gives
  // kFirstProc + 2 * kProcStep.
  return kFirstProc + static_cast<LONG>(t.procs.size() - 1) * kProcStep;
}

const WNDPROC* Lookup(LONG value) {
  const auto& t = Procs();
  // Anything below the first value or off a step boundary, such as kFirstProc + 8, is not a
  // handle; CallProc then uses DefWindowProc.
  if (value < kFirstProc || (value - kFirstProc) % kProcStep) return nullptr;
  const size_t i = static_cast<size_t>((value - kFirstProc) / kProcStep);
  // A value on the grid but past the last stored entry is rejected the same way.
  return i < t.procs.size() ? &t.procs[i] : nullptr;
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
  WndObject* w = Find(hwnd);
  // Without a window or class, 0 tells the sender that nothing was erased.
  if (!w || !w->cls) return 0;
  HBRUSH brush = w->cls->wc.hbrBackground;
  if (!brush) return 0;
  // A system colour index + 1 stands for that colour's brush.
  if (brush <= static_cast<HBRUSH>(gdi::COLOR_COUNT)) brush = gdi::GetSysColorBrush(static_cast<int>(brush) - 1);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // 1 is returned only when the fill succeeded.
  return gdi::FillRect(dc, &rc, brush) ? 1 : 0;
}

LRESULT SetCursorDefault(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  WndObject* w = Find(hwnd);
  if (!w) return FALSE;
  // A child first asks its parent, and a non-zero answer from the parent ends the handling.
  if (!IsTopLevel(*w) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // Looked up again because the parent's handler may have destroyed this window.
  w = Find(hwnd);
  if (!w) return FALSE;
  // The hit-test code is the sign-extended low word, so negative codes keep their sign.
  const int hit = static_cast<int16_t>(LOWORD(static_cast<uint32_t>(lParam)));
  // Over the client area only the class cursor is set; a class without one leaves the cursor
  // unchanged.
  if (hit == HTCLIENT) {
    if (w->cls && w->cls->wc.hCursor) SetCursor(w->cls->wc.hCursor);
    return FALSE;
  }
  SetCursor(LoadCursor(0, IDC_ARROW));
  return FALSE;
}

}  // namespace

LRESULT CallProc(LONG proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const WNDPROC* fn = Lookup(proc);
  if (!fn || !*fn) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Copy: the procedure may replace itself (subclassing) while it runs.
  WNDPROC call = *fn;
  return call(hwnd, msg, wParam, lParam);
}

}  // namespace detail

using namespace detail;

LONG MakeWndProc(WNDPROC fn) {
  if (!fn) return 0;
  // target yields non-null only when fn holds a plain WNDPROCFN; capturing lambdas take the path
  // that always gets a fresh handle.
  const WNDPROCFN* plain = fn.target<WNDPROCFN>();
  if (!plain) return Add(std::move(fn));
  auto& t = Procs();
  auto it = t.byFunction.find(*plain);
  if (it != t.byFunction.end()) return it->second;
  // The key is copied first because plain points into fn, which the next line moves from.
  const WNDPROCFN key = *plain;
  const LONG v = Add(std::move(fn));
  t.byFunction[key] = v;
  return v;
}

LRESULT CallWindowProc(LONG proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallProc(proc, hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      // TRUE lets window creation go on.
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return EraseBackground(hwnd, static_cast<HDC>(wParam));
    case WM_NCPAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETCURSOR:
      return SetCursorDefault(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN:
      // A press on the caption starts the move loop at the packed point; a press on the close box
      // posts WM_CLOSE, so closing waits until the current message is done.
      if (wParam == static_cast<WPARAM>(HTCAPTION)) {
        RunMoveLoop(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      } else if (wParam == static_cast<WPARAM>(HTCLOSE)) {
        PostMessage(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        const HWND focus = GetFocus();
        // Activation moves the focus to the window unless the focus is already on it or on one of
        // its descendants.
        if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel bubbles from child to parent until it reaches a top-level window, which answers
      // 0.
      if (WndObject* w = Find(hwnd); w && !IsTopLevel(*w)) return SendMessage(w->parent, msg, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

}  // namespace win
