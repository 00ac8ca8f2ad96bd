// The one-method interface through which a subclassed window's messages
// reach an object.
#pragma once

#include "platform/base/WinTypes.h"

namespace btns {

using namespace win32;

class IMessageTarget {
 public:
  virtual ~IMessageTarget();
  virtual LRESULT Message(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

}  // namespace btns
