#include "platform/win/WindowSystem.h"
#include "platform/win/WinInternal.h"

namespace win {

void ResetWindowSystem(bool virtualClock) {
  using namespace detail;
  SetModalResponder(nullptr);
  // Destruction must not be answered by a stale handler or abort on a menu.
  ResetModal();
  ResetWindows();
  ResetQueue();
  ResetTimers();
  ResetWaitSources();
  ResetInput();
  ResetFocus();
  ResetMenus();
  ResetCursors();
  ResetCompositor();
  ResetClasses();
  ResetSystem();
  ResetClipboard();
  ResetLoop();
  if (virtualClock) UseVirtualClock();
  else SetClock(nullptr);
}

}  // namespace win
