#include "platform/present/SdlX11.h"

#include <SDL2/SDL_syswm.h>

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

}  // namespace present
