// Painting. Every window keeps its own pixel surface (window rectangle size,
// frame included), so drawing in one window never damages another; the
// surfaces of a top-level window and its descendants are composed into one
// frame for the display (ComposeFrame). Invalid areas are kept per window as
// one bounding rectangle; the loop sends WM_PAINT to windows with an invalid
// area, parents before children, and BeginPaint sends WM_ERASEBKGND first
// when the area was invalidated with erase.
#pragma once

#include <memory>

#include "platform/base/WinTypes.h"
#include "platform/gdi/Surface.h"

namespace win {

using namespace win32;

struct PAINTSTRUCT {
  HDC hdc = 0;
  BOOL fErase = FALSE;  // TRUE when WM_ERASEBKGND was not handled (returned 0)
  RECT rcPaint;         // the invalid area, client coordinates
};

// rect null: the whole client area. Invalidating a hidden window does nothing
// until it is shown (showing invalidates it whole).
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The invalid area (empty when none); returns TRUE when not empty.
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
// Sends WM_PAINT at once when the window has an invalid area.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN unused, UINT flags);

// A DC clipped to the invalid area, after WM_ERASEBKGND when erase was asked
// for; EndPaint validates and frees it.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A DC on the client area (GetDC) or the whole window (GetWindowDC). Each call
// makes a new DC that ReleaseDC frees; it draws on the surface the window had
// when it was taken. A window of a CS_OWNDC class has one DC for GetDC and
// BeginPaint that keeps what is selected and set in it (ReleaseDC leaves it
// alone); when the window's size or frame changes, the next GetDC returns a
// new handle that carries over the selected objects, colours, modes and
// mapping. GetDC of the desktop window draws on, and reads from,
// a picture of the whole screen composed at that moment.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// The window's own surface (window rectangle size), null for no window.
std::shared_ptr<gdi::Surface> GetWindowSurface(HWND hwnd);
// The picture of a top-level window as shown: its surface with every visible
// descendant drawn over it in z-order, each clipped to its parents' client
// areas, as the surfaces hold them now (pending paints are not run). The
// surface is reused between calls for the same window. Null for a window too
// large to picture (a window that large draws on a 1 x 1 stand-in).
std::shared_ptr<gdi::Surface> ComposeFrame(HWND topLevel);
// The whole screen: the desktop colour with every visible top-level window
// composed over it, bottom to top.
std::shared_ptr<gdi::Surface> ComposeScreen();
// A number that changes whenever anything visible in the top-level window may
// have changed (drawing, moves, showing, hiding); presenters compare it.
uint64_t FrameGeneration(HWND topLevel);

}  // namespace win
