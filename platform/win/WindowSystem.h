// Everything of the window system in one include, and its reset for tests.
#pragma once

#include "platform/win/Clipboard.h"
#include "platform/win/Clock.h"
#include "platform/win/Cursor.h"
#include "platform/win/Display.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Messages.h"
#include "platform/win/Modal.h"
#include "platform/win/Paint.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/WindowClass.h"
#include "platform/win/WindowPos.h"

namespace win {

// Destroys every window, menu and custom cursor, empties the queue, kills
// all timers and wait sources, forgets classes, capture, focus, key states,
// the responder, the clipboard and the quit request, restores the screen size and the
// double-click time, and installs a fresh VirtualClock when `virtualClock`.
// The display stays installed. For test fixtures.
void ResetWindowSystem(bool virtualClock = true);

}  // namespace win
