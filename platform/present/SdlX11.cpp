#include "platform/present/SdlX11.h"

#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <cstdio>

namespace present {

bool X11RootPoint(const SDL_Event& e, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& xe = e.syswm.msg->msg.x11.event;
  if (xe.type == MotionNotify) {
    *x = xe.xmotion.x_root;
    *y = xe.xmotion.y_root;
    return true;
  }
  if (xe.type == ButtonPress || xe.type == ButtonRelease) {
    *x = xe.xbutton.x_root;
    *y = xe.xbutton.y_root;
    return true;
  }
#else
  (void)e;
  (void)x;
  (void)y;
#endif
  return false;
}

int X11ConnectionFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

namespace {
std::atomic<int> gXErrors{0};
}  // namespace

int X11ErrorsLogged() { return gXErrors.load(); }

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A request about a window that went away in the meantime (a pop-up closed
// while events for it were still on their way) fails on the server; the
// default handler would end the program. It is logged and the program goes on.
int LogXError(::Display* display, XErrorEvent* e) {
  ++gXErrors;
  char text[160] = {};
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "X error ignored: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
               e->minor_code, static_cast<unsigned long>(e->resourceid));
  return 0;
}

}  // namespace

void InstallX11ErrorHandler() { XSetErrorHandler(LogXError); }
#else
void InstallX11ErrorHandler() {}
#endif

}  // namespace present
