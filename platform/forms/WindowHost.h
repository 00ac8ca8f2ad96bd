// The one window procedure of the framework: it finds the object that owns a
// window and hands it the message. It also knows which windows are handling
// a message right now, so that unloading a form or a control from inside one
// of its own events destroys it only after that event has returned.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

namespace forms {

using namespace win32;

class MessageHandler {
 public:
  virtual ~MessageHandler();
  virtual LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// Creates a window of a framework class (registered on first use, with
// double clicks) whose messages go to `handler` until WM_NCDESTROY.
HWND CreateHostedWindow(std::string_view className, DWORD style, DWORD exStyle, int x, int y, int width,
                        int height, HWND parent, MessageHandler* handler);
MessageHandler* HandlerOf(HWND hwnd);
// Stops delivering messages to the handler (the window may live on briefly).
void ForgetHandler(HWND hwnd);

// True while a message to this window is being handled.
bool IsWindowBusy(HWND hwnd);
// Runs `destroy` at once when none of the windows is busy, else as soon as
// the last of their running messages returns.
void DestroyWhenIdle(std::vector<HWND> windows, std::function<void()> destroy);
// The window and all its descendants.
std::vector<HWND> WindowTree(HWND hwnd);

// Runs every pending destruction and forgets all windows (test fixtures).
void ResetWindowHost();

}  // namespace forms
