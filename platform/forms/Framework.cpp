/*
 * Resets the framework's global state: window host first, then tooltips, drags, screen pointer,
 * input kind, window system.
 */
#include "platform/forms/Framework.h"
#include "platform/forms/Form.h"

#include "platform/forms/WindowHost.h"
#include "platform/win/WindowSystem.h"

namespace forms {

void ResetFramework() {
  ResetWindowHost();
  ResetToolTips();
  ResetDrag();
  SetScreenMousePointer(0);
  ForgetInputKind();
  win::ResetWindowSystem(true);
}

}  // namespace forms
